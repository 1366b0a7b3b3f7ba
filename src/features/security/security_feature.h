#pragma once

class Registry;

// Plugs the security feature in: the users page and the role permissions
// page in the menu.
void registerSecurity(Registry& registry);

#pragma once

class Registry;

// Plugs the sign-in feature in: the password change that the home shell
// opens.
void registerAuth(Registry& registry);

#pragma once

class MenuRegistry;

// Puts the users page and the role permissions page into the menu.
void registerSecurityPages(MenuRegistry& menu);

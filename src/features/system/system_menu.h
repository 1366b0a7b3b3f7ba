#pragma once

class MenuRegistry;

// Puts the "Backup & Server" page into the menu.
void registerSystemPages(MenuRegistry& menu);

#pragma once

class MenuRegistry;

// Registers "POS Counter" and "Till / Cash Closing" in the home menu.
void registerPosPages(MenuRegistry& menu);

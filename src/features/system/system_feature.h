#pragma once

class Registry;

// Plugs the system feature in: the "Backup & Server" page in the menu and
// the restore of a backup that the setup page opens.
void registerSystem(Registry& registry);

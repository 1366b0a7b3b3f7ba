#pragma once

class Registry;

// Plugs the home feature in: the dashboard in the home menu.
void registerHome(Registry& registry);

#pragma once

class Registry;

// Plugs the masters feature in: the twelve master lists in the home menu.
void registerMasters(Registry& registry);

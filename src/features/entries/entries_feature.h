#pragma once

class Registry;

// Plugs the entries feature in: the fifteen document lists in the home
// menu, the entry forms they open (one factory per form class) and the
// payment dialog that the balances pages open.
void registerEntries(Registry& registry);

#pragma once

class Registry;

// Plugs the counter feature in: "POS Counter" and "Till / Cash Closing"
// in the home menu.
void registerPos(Registry& registry);

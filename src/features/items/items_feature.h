#pragma once

class Registry;

// Plugs the items feature in: the items master list opens its rows on the
// item form instead of the plain master dialog; the form is laid over the
// list's whole window and removed when it closes, and the list learns
// whether it saved.
void registerItems(Registry& registry);

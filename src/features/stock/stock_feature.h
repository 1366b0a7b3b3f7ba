#pragma once

class Registry;

// Plugs the stock feature in: "Stock in Hand" and the customer, worker
// and supplier balances in the home menu.
void registerStock(Registry& registry);

#pragma once

class MenuRegistry;

// Registers "Stock in Hand" and the customer, worker and supplier
// balances in the home menu.
void registerStockPages(MenuRegistry& menu);

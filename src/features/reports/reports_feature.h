#pragma once

class Registry;

// Plugs the reports feature in: "Daybook", "All Reports" and the three
// statements (trial balance, profit and loss, balance sheet) in the home
// menu.
void registerReports(Registry& registry);

#pragma once

class MenuRegistry;

// Registers "Daybook", "All Reports" and the three statements (trial
// balance, profit and loss, balance sheet) in the home menu.
void registerReportPages(MenuRegistry& menu);

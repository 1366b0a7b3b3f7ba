#pragma once
class AppDb;

namespace balances {

// Fills the empty balance tables from the live rows of history (inside the
// caller's transaction): each table then holds exactly the GROUP BY of the
// rows that count, as its triggers would have kept it. The stock moves are
// read once for both stock tables, and the sales, their lines and payments
// once for both sale tables.
void fillFromHistory(AppDb& db);

}  // namespace balances

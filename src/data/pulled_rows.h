#pragma once
#include "app_db.h"
#include "schema.h"

#include <QString>

// The check every row from the sync server passes before it is applied:
// each value held to the bounds the posting engine holds its own input to
// (the amount and quantity ceilings, finite numbers, real dates and
// months), time stamps of the store's own form and never more than a day
// ahead of this PC's clock, each column's and the table's own CHECK rules,
// and the row of this PC's unit. A row that fails is refused with a
// sentence naming its table and column, before SQLite sees it.
class PulledRowCheck {
public:
    // Reads the store's clock once: the stamps of one page are held to the
    // same latest time.
    PulledRowCheck(AppDb& db, QString unit);

    // The parameters of the row's upsert, one per column of Tbl::allCols,
    // each as the column stores it (5.0 in an integer column is 5).
    Args values(const Tbl& t, const Row& row);

private:
    AppDb& db_;
    QString unit_;
    QString latest_;  // the latest created_at and updated_at taken
};

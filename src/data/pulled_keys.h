#pragma once
#include "app_db.h"
#include "schema.h"

#include <QString>
#include <functional>

// The unique keys a row from the sync server is held to before it is
// applied, as the store holds its own writes to them (AppDb::checkUnique):
// a pulled row that would be written (its id is new here, or its
// updated_at is later than the local row's) and that takes a key another
// row of this PC already holds is refused with a sentence that names the
// kind of row, the values of the key and what the shop can do about it.
// Nothing is merged: the shop renames (or voids, or changes) one of the two
// rows and the next sync goes on.
class PulledKeyCheck {
public:
    explicit PulledKeyCheck(AppDb& db) : db_(db) {}

    // True for an id the server sent earlier in the same page (or join):
    // then the other row came from the server too, not from this PC.
    using SentBefore = std::function<bool(const QString& id)>;

    // `values` are the row's upsert parameters, one per column of
    // Tbl::allCols. Throws the AppError of the first key the row clashes on.
    void check(const Tbl& t, const Args& values, const SentBefore& sentBefore);

private:
    AppDb& db_;
};

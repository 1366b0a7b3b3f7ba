#pragma once
#include "app_db.h"
#include "schema.h"

#include <QString>
#include <optional>
#include <stdexcept>

// The unique keys a row from the sync server is held to before it is
// applied, as the store holds its own writes to them (AppDb::checkUnique):
// a pulled row that would be written (its id is new here, or its
// updated_at is later than the local row's) and that takes a key another
// row already holds is refused with a sentence that names the kind of row,
// the values of the key and what the shop can do about it. Nothing is
// merged: the shop renames (or voids, closes or removes) one of the two
// rows and the next sync goes on.
//
// A key that no screen can free (an account's code, a role's right to a
// module, a variant's item, size and colour, a barcode) is not held against
// a pulled row: refusing it would stop that PC's pulls for good, so such a
// row is stored as it came.

// A pulled row that clashed with another row. It is thrown inside the
// page's transaction; which sentence fits is told once that has been
// rolled back (sentence()).
class PulledKeyClash : public std::runtime_error {
public:
    PulledKeyClash(QString table, QString otherId, QString here, QString fromServer);

    // `here` when the other row was on this PC before the page: the shop
    // renames it here. Otherwise both rows came from the server (a join, or
    // a PC that held neither), and one of them is renamed on the PC that
    // added it. Reads the database, so runs after the rollback.
    QString sentence(AppDb& db) const;

private:
    QString table_;
    QString otherId_;
    QString here_;
    QString fromServer_;
};

class PulledKeyCheck {
public:
    explicit PulledKeyCheck(AppDb& db) : db_(db) {}

    // `values` are the row's upsert parameters, one per column of
    // Tbl::allCols. True when the upsert would write the row and one of its
    // keys is held by another row.
    bool clashes(const Tbl& t, const Args& values);
    // Throws the PulledKeyClash of the first key the row clashes on.
    [[noreturn]] void refuse(const Tbl& t, const Args& values);

private:
    std::optional<QString> otherOf(const Tbl& t, const Args& values, int& key);

    AppDb& db_;
};

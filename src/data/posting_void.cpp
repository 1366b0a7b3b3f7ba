// Voiding saved documents, and editing them as a void and a new posting
// under the same number.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "schema.h"

// The kind is looked up from the table and the row together, so the row must be loaded before the
// permission can be checked.
QString Factory::_moduleOf(const QString& table, const Row& row) {
    const DocKind* kind = docKindOf(table, row);
    if (!kind || !kind->voidable) throw AppError(QStringLiteral("This document cannot be voided."));
    return kind->module;
}

namespace {

// The saved row of a document table named by the caller. A name that is not
// in the table catalogue never reaches SQL.
Row documentRow(AppDb& db, const QString& table, const QString& id) {
    if (!findTable(table)) throw AppError(QStringLiteral("This document cannot be voided."));
    return db.get(table, id);
}

}  // namespace

// Marks the document and its effects void first and then tests the balances that remain. The tests
// can throw after these writes, so callers run it inside db_.tx, as voidDoc and edit do.
void Factory::_void(const QString& table, const QString& id, const Row& row) {
    if (row.integer(QStringLiteral("is_void")) == 1) throw AppError(QStringLiteral("This is already void."));
    // Only some document tables have shift_id, hence the test for the column before its value.
    // closeTill has already booked the difference of a closed shift against its sales, so they
    // must stay as they are.
    if (row.contains(QStringLiteral("shift_id")) && !row.isNull(QStringLiteral("shift_id"))) {
        const Row shift = db_.get(QStringLiteral("pos_shifts"), row.text(QStringLiteral("shift_id")));
        if (!shift.isNull(QStringLiteral("closed_at")))
            throw AppError(QStringLiteral("The till of this sale is closed. Make a return on POS instead."));
    }
    db_.update(table, id, Row{{QStringLiteral("is_void"), qint64(1)}});
    const QString now = nowTs();
    // Moves and journal lines are matched by source_id alone, without the table, so an id must not
    // be shared by two documents.
    db_.exec(QStringLiteral("UPDATE stock_moves SET is_void = 1, updated_at = ? WHERE source_id = ?"), {now, id});
    db_.exec(QStringLiteral("UPDATE journal_lines SET is_void = 1, updated_at = ? WHERE source_id = ?"), {now, id});

    // What the document put into stock must still be there.
    for (const Row& move : db_.query(QStringLiteral("SELECT stock, location_id, material_id, color_id, variant_id "
                                                    "FROM stock_moves WHERE source_id = ? ORDER BY rowid"),
                                     {id})) {
        const StockKey key = _keyOf(move);
        const auto [qty, value] = stockOf(key);
        // Purchase of 10, 4 used since: without the purchase the bucket stands at -4, and the void
        // is refused. Value left over on zero quantity is refused too, as no stock would carry it.
        if (qty < 0 || value < 0 || (qty == 0 && value != 0))
            throw AppError(QStringLiteral("This stock is already used: ") + _label(key) +
                           QStringLiteral(". Void the later entry first."));
    }

    // Wages it owed must not be paid yet, an advance it gave not yet taken back.
    for (const Row& pair : db_.query(QStringLiteral("SELECT DISTINCT account_code, party_id FROM journal_lines "
                                                    "WHERE source_id = ? AND account_code IN (?, ?) "
                                                    "AND party_id IS NOT NULL"),
                                     {id, QString(account::kAdvances), QString(account::kWagesDue)})) {
        const QString account = pair.text(QStringLiteral("account_code"));
        const qint64 balance = partyBalance(account, pair.text(QStringLiteral("party_id")));
        // Debits are positive. Wages of 500 owed and then paid leave 0; voiding the work leaves
        // +500, so it is refused. An advance of 300 already taken back would leave -300 in the
        // same way.
        if ((account == account::kAdvances && balance < 0) || (account == account::kWagesDue && balance > 0))
            throw AppError(QStringLiteral("These wages or this advance are already settled. Void that payment first."));
    }
}

void Factory::voidDoc(const QString& table, const QString& id) {
    db_.tx([&] {
        const Row row = documentRow(db_, table, id);
        db_.require(_moduleOf(table, row), QStringLiteral("delete"));
        _void(table, id, row);
    });
}

// The old row stays behind as void and the new posting gets its own id, which is returned; callers
// must go on with that one.
QString Factory::edit(const QString& table, const QString& id, const Repost& post) {
    return db_.tx([&] {
        const Row row = documentRow(db_, table, id);
        db_.require(_moduleOf(table, row), QStringLiteral("edit"));
        _void(table, id, row);
        // The new posting runs after the void, so it works on stock and balances without the old
        // document. The callback must pass the number on as docNo, or a fresh one would be drawn.
        const QString newId = post(row.text(QStringLiteral("doc_no")));
        const QVariant createdAt = row.value(QStringLiteral("created_at"));
        db_.update(table, newId, Row{{QStringLiteral("created_at"), createdAt}});
        const QString now = nowTs();
        // The new moves and lines take over the old creation time, so the edited document keeps
        // its place in time, while updated_at shows the change.
        db_.exec(QStringLiteral("UPDATE stock_moves SET created_at = ?, updated_at = ? WHERE source_id = ?"),
                 {createdAt, now, newId});
        db_.exec(QStringLiteral("UPDATE journal_lines SET created_at = ?, updated_at = ? WHERE source_id = ?"),
                 {createdAt, now, newId});
        return newId;
    });
}

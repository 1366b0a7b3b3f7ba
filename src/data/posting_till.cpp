// Till shifts of this PC's counter and the counter's held bills.
#include "factory.h"

#include "balances.h"
#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "validation.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }
}  // namespace

// The open shift belongs to the device and not to the user. A PC without a device_id has none, and
// a closed or voided shift no longer counts.
OptRow Factory::currentShift() {
    const auto device = db_.setting(QStringLiteral("device_id"));
    if (!device) return std::nullopt;
    return db_.first(QStringLiteral("SELECT * FROM pos_shifts WHERE device_id = ? AND closed_at IS NULL "
                                    "AND is_void = 0"),
                     {*device});
}

// Opening cash plus the signed cash payments of the shift's sales that are not void. Opening 5000
// with payments of 1200 and -200 gives 6000. The brackets around the balances::counted condition
// keep it one term, so an OR inside it could not loosen the other filters.
qint64 Factory::expectedCash(const Row& shift) {
    return shift.integer(QStringLiteral("opening_cash")) +
           db_.intOf(QStringLiteral("SELECT SUM(p.amount) FROM sale_payments p JOIN sales s ON s.id = p.doc_id "
                                    "WHERE s.shift_id = ? AND s.is_void = 0 AND p.method = 'cash' AND (") +
                         balances::counted(QStringLiteral("sale_payments"), QStringLiteral("p")) + QLatin1Char(')'),
                     {shift.text(QStringLiteral("id"))});
}

QString Factory::openTill(const QString& date, qint64 openingCash) {
    return db_.tx([&] {
        const DocKind& kind = docKindFor(QStringLiteral("pos_shifts"));
        db_.require(kind.module, QStringLiteral("add"));
        // Checked in the same transaction as the insert, which keeps a device to one open shift.
        if (currentShift()) throw AppError(QStringLiteral("The till is already open."));
        limits::checkDate(date);
        limits::checkAmount(openingCash, QStringLiteral("Opening cash is not valid."));
        // Without a device, currentShift gives none and the check above passes, so the missing id
        // has to be caught here.
        const auto device = db_.setting(QStringLiteral("device_id"));
        if (!device) throw AppError(QStringLiteral("Please set up the unit first."));
        const QString docNo = db_.nextDocNo(kind.prefix);
        // closed_at and the closing figures are left out. They are filled in by closeTill, and
        // until then currentShift finds this row.
        return db_.insert(QStringLiteral("pos_shifts"), Row{{QStringLiteral("doc_no"), docNo},
                                                            {QStringLiteral("doc_date"), date},
                                                            {QStringLiteral("device_id"), *device},
                                                            {QStringLiteral("user_id"), opt(db_.userId())},
                                                            {QStringLiteral("opened_at"), nowTs()},
                                                            {QStringLiteral("opening_cash"), openingCash}});
    });
}

// Returns counted minus expected: above zero is cash over, below zero is cash short, and 0 means
// the till agrees.
qint64 Factory::closeTill(const QString& date, qint64 counted, const std::optional<QString>& notes) {
    return db_.tx([&] {
        db_.require(QStringLiteral("POS"), QStringLiteral("add"));
        const OptRow shift = currentShift();
        if (!shift) throw AppError(QStringLiteral("The till is not open."));
        limits::checkDate(date);
        limits::checkAmount(counted, QStringLiteral("Counted cash is not valid."));
        const qint64 expected = expectedCash(*shift);
        const QString id = shift->text(QStringLiteral("id"));
        // Once closed_at is set, currentShift no longer returns the shift and _void refuses its
        // sales, so the expected cash stored here is not changed by a later void.
        db_.update(QStringLiteral("pos_shifts"), id, Row{{QStringLiteral("closed_at"), nowTs()},
                                                         {QStringLiteral("expected_cash"), expected},
                                                         {QStringLiteral("closing_cash"), counted},
                                                         {QStringLiteral("notes"), opt(notes)}});
        // Brings the cash account to what was counted. With 6000 expected and 5900 counted, cash
        // is credited 100, the till difference account is debited 100, and -100 is returned.
        _journal(date, QStringLiteral("pos_shifts"), id, shift->text(QStringLiteral("doc_no")),
                 {PostingLine{account::kCash, counted - expected, std::nullopt},
                  PostingLine{account::kTillShort, expected - counted, std::nullopt}});
        return counted - expected;
    });
}

// The INSERT names no columns, so the four values must stay in the column order of held_bills.
// Nothing is posted to stock or the journal, and the bill is not tied to a shift.
void Factory::holdBill(const QString& title, const QVariantMap& data) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
    db_.exec(QStringLiteral("INSERT INTO held_bills VALUES (?, ?, ?, ?)"),
             {newId(), title, QString::fromUtf8(json), nowTs()});
}

Rows Factory::heldBills() {
    // Bills held within the same clock tick: the later one first.
    return db_.query(QStringLiteral("SELECT * FROM held_bills ORDER BY created_at DESC, rowid DESC"));
}

// An id that is not in the table deletes nothing and raises no error here.
void Factory::removeHeldBill(const QString& id) {
    db_.exec(QStringLiteral("DELETE FROM held_bills WHERE id = ?"), {id});
}

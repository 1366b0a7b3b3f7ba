/*
 * Keeps one table of the kinds of business document and answers lookups in it. A saved row is
 * matched by its table and the value in its kind column, a posting by table and value, and a
 * document number by the prefix before its dash. The list of type names is derived from the same
 * table, so a kind is added in build() alone. Both lists are built on first use and kept, which
 * keeps the returned pointers and references valid.
 */
#include "document_kinds.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::optional<QString> party(const char* column) { return QString::fromLatin1(column); }
const std::optional<QString> kNoParty = std::nullopt;

// The order here is the order of the type names. Entries that share a table need separate values,
// since the lookups stop at the first match.
QList<DocKind> build() {
    const QString kind = QStringLiteral("kind");
    const QString stage = QStringLiteral("stage");
    const QString reason = QStringLiteral("reason");
    const QString payments = QStringLiteral("payments");
    return {
        {payments, "EXP", "Expense", "PAYMENT", party("expense_head_id"), kind, {"expense"}},
        {payments, "CAP", "Owner Cash In", "PAYMENT", kNoParty, kind, {"owner_capital"}},
        {payments, "DRW", "Owner Withdrawal", "PAYMENT", kNoParty, kind, {"owner_drawing"}},
        {"pos_shifts", "TIL", "Till Closing", "POS", kNoParty, {}, {}, false},
        {"production_docs", "CUT", "Cutting", "CUTTING", party("staff_id"), stage, {"cutting"}},
        {"production_docs", "STC", "Stitching", "STITCHING", party("staff_id"), stage, {"stitching"}},
        {payments, "ADV", "Advance", "WAGES", party("staff_id"), kind, {"staff_advance"}},
        {payments, "WGP", "Wages Payment", "WAGES", party("staff_id"), kind, {"wages_payment"}},
        {"salaries", "SLR", "Salary", "WAGES", party("staff_id")},
        {"opening_balances", "OPN", "Opening Balance", "OPENING", party("party_id")},
        {"purchases", "PUR", "Material Purchase", "PURCHASE", party("supplier_id"), kind, {"credit", "cash"}},
        {"purchases", "PRT", "Purchase Return", "PURCHASE", party("supplier_id"), kind, {"return"}},
        {payments, "SPY", "Supplier Payment", "PAYMENT", party("supplier_id"), kind, {"supplier_payment"}},
        {"sales", "SAL", "Credit Sale", "SALE", party("customer_id"), kind, {"credit"}},
        {"sales", "SRT", "Sale Return", "SALE", party("customer_id"), kind, {"return"}},
        {payments, "REC", "Recovery", "RECOVERY", party("customer_id"), kind, {"customer_receipt"}},
        {"sales", "POS", "POS Sale", "POS", party("customer_id"), kind, {"pos"}},
        // Adjustments and opening stock share their numbers and type name;
        // the rights of opening stock are those of the opening figures.
        {"adjustments", "ADJ", "Adjustment / Opening", "STOCK", kNoParty, reason, {"damage", "count", "other"}},
        {"adjustments", "ADJ", "Adjustment / Opening", "OPENING", kNoParty, reason, {"opening"}},
        {"transfers", "STR", "Stock Transfer", "STOCK", kNoParty},
    };
}

}  // namespace

const QList<DocKind>& docKinds() {
    static const QList<DocKind> kinds = build();
    return kinds;
}

// An adjustments row with reason "opening" gives the second ADJ entry and so the OPENING module,
// not STOCK. A table that is not listed, or a value no entry holds, gives nullptr, which the
// caller must check.
const DocKind* docKindOf(const QString& table, const Row& row) {
    for (const DocKind& k : docKinds())
        if (k.table == table && (k.column.isEmpty() || k.values.contains(row.text(k.column)))) return &k;
    return nullptr;
}

// Here the value must fit the table: "purchases" with "cash" finds PUR, while "payments" without a
// value, or "salaries" with one, throws.
const DocKind& docKindFor(const QString& table, const QString& value) {
    for (const DocKind& k : docKinds())
        if (k.table == table && (k.column.isEmpty() ? value.isEmpty() : k.values.contains(value))) return k;
    throw std::logic_error("docKindFor: no document kind " + table.toStdString() + " " + value.toStdString());
}

const QList<QPair<QString, QString>>& docTypeLabels() {
    // ADJ stands in the table twice, so a prefix already taken is passed over and the first label
    // counts.
    static const QList<QPair<QString, QString>> list = [] {
        QList<QPair<QString, QString>> out;
        for (const DocKind& k : docKinds())
            if (std::none_of(out.cbegin(), out.cend(), [&k](const auto& e) { return e.first == k.prefix; }))
                out.append({k.prefix, k.label});
        return out;
    }();
    return list;
}

QString docPrefix(const QString& docNo) {
    // "PUR-12" gives "PUR"; only the first dash counts, so later ones do not matter.
    const qsizetype dash = docNo.indexOf(u'-');
    return dash < 0 ? docNo : docNo.left(dash);
}

std::optional<QString> docTypeLabel(const QString& docNo) {
    const QString prefix = docPrefix(docNo);
    for (const auto& [p, label] : docTypeLabels())
        if (p == prefix) return label;
    return std::nullopt;
}

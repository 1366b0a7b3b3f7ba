// The balance tables, their triggers and indexes, and the cutting of a
// period into day and month rows.
#include "balances.h"

#include "validation.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <optional>

namespace balances {

namespace {

// ---- tables

// A day's rows of every account lie together (the postings of the day write
// one page); a month's rows lie with the account's other months (a period
// reads each account's months as one range).
const QString kJournalDaysTable = QStringLiteral(
    "CREATE TABLE journal_day_totals (unit_id TEXT NOT NULL, account_code TEXT NOT NULL, doc_date TEXT NOT NULL, "
    "debit INTEGER NOT NULL, credit INTEGER NOT NULL, lines INTEGER NOT NULL, "
    "PRIMARY KEY (unit_id, doc_date, account_code)) WITHOUT ROWID");
const QString kJournalMonthsTable = QStringLiteral(
    "CREATE TABLE journal_month_totals (unit_id TEXT NOT NULL, account_code TEXT NOT NULL, month TEXT NOT NULL, "
    "debit INTEGER NOT NULL, credit INTEGER NOT NULL, lines INTEGER NOT NULL, "
    "PRIMARY KEY (unit_id, account_code, month)) WITHOUT ROWID");
// A missing material, colour or variant is '' in the key (NULLs never meet
// in a key). The variant comes before the location so that a variant's
// buckets at every location are one range of the key.
const QString kStockTable = QStringLiteral(
    "CREATE TABLE stock_totals (unit_id TEXT NOT NULL, stock TEXT NOT NULL, variant_id TEXT NOT NULL, "
    "location_id TEXT NOT NULL, material_id TEXT NOT NULL, color_id TEXT NOT NULL, "
    "qty_milli INTEGER NOT NULL, value INTEGER NOT NULL, moves INTEGER NOT NULL, "
    "PRIMARY KEY (unit_id, stock, variant_id, location_id, material_id, color_id)) WITHOUT ROWID");
// Per kind of stock, month and material, colour or variant (every location
// together): the thousandths that came in and went out through moves that
// are not transfers (a transfer only moves stock from one location to
// another), and the number of such moves. The rows under month '' hold the
// same sums over every month, so that what came before a day is also what
// there is less what came from that day on. A kind's months are one range
// of the key, its buckets within a month another.
const QString kStockMonthsTable = QStringLiteral(
    "CREATE TABLE stock_month_totals (unit_id TEXT NOT NULL, stock TEXT NOT NULL, month TEXT NOT NULL, "
    "material_id TEXT NOT NULL, color_id TEXT NOT NULL, variant_id TEXT NOT NULL, "
    "in_milli INTEGER NOT NULL, out_milli INTEGER NOT NULL, moves INTEGER NOT NULL, "
    "PRIMARY KEY (unit_id, stock, month, material_id, color_id, variant_id)) WITHOUT ROWID");
const QString kStockByDateIndex =
    QStringLiteral("CREATE INDEX stock_moves_by_date ON stock_moves (unit_id, stock, doc_date)");
const QList<std::pair<QString, QString>> kNameIndexes{
    {kVariantNames, QStringLiteral("CREATE INDEX names_of_variants ON variants (id, item_id, color_id, size_id)")},
    {kItemNames, QStringLiteral("CREATE INDEX names_of_items ON items (id, name)")}};

// Per sale: its lines and pieces, its payments and what was paid in cash
// and otherwise, over every line and payment row of the sale (lines and
// payments are never voided; the sale's own is_void decides what counts).
// Keyed by the sale's unit and date, so a period's sales are one range of
// it; lines or payments whose sale is not there (yet: pulled rows come in
// any order) sit under '' and '' until it comes.
const QString kSaleTable = QStringLiteral(
    "CREATE TABLE sale_totals (unit_id TEXT NOT NULL, doc_date TEXT NOT NULL, doc_id TEXT NOT NULL, "
    "lines INTEGER NOT NULL, qty INTEGER NOT NULL, payments INTEGER NOT NULL, cash INTEGER NOT NULL, "
    "other INTEGER NOT NULL, PRIMARY KEY (unit_id, doc_date, doc_id)) WITHOUT ROWID");

// Per unit, month, kind of sale, variant and rate after the line discount:
// the pieces, amounts and costs of the lines of live sales and how many
// lines there are (a month's rows are one range of the key). A line whose
// sale is not there (yet) or is voided counts nowhere; a sale that comes,
// goes, is voided or moves to another month or kind takes its lines along.
const QString kSaleItemsTable = QStringLiteral(
    "CREATE TABLE sale_item_months (unit_id TEXT NOT NULL, month TEXT NOT NULL, kind TEXT NOT NULL, "
    "variant_id TEXT NOT NULL, rate INTEGER NOT NULL, qty INTEGER NOT NULL, amount INTEGER NOT NULL, "
    "cost INTEGER NOT NULL, lines INTEGER NOT NULL, PRIMARY KEY (unit_id, month, kind, variant_id, rate)) "
    "WITHOUT ROWID");

// ---- the rows that count

// The largest amount a counted row may hold: a worked-out cost's bound.
constexpr qint64 kMaxCounted = limits::kMaxWorkedOut;

// row.column holds an integer of at most `ceiling` in size.
QString integerWithin(const QString& r, const char* column, qint64 ceiling) {
    const QString c = r + QLatin1String(column);
    const QString n = QString::number(ceiling);
    return QStringLiteral("typeof(") + c + QStringLiteral(") = 'integer' AND ") + c + QStringLiteral(" BETWEEN -") + n +
           QStringLiteral(" AND ") + n;
}

// ---- triggers
// Each adds one row's amounts to its buckets (sign 1) or takes them away
// (sign -1). Taking away is an upsert too, so the tables always hold the
// sum of what was added and taken, whatever order the events come in.

// An upsert's update of a bucket that already holds a row: each column
// plus what the new row brings.
QString added(std::initializer_list<const char*> columns) {
    QStringList sets;
    for (const char* c : columns) {
        const QString column = QString::fromLatin1(c);
        sets << column + QStringLiteral(" = ") + column + QStringLiteral(" + excluded.") + column;
    }
    return sets.join(QStringLiteral(", "));
}

QString journalAdd(const QString& row, const QString& sign) {
    const QString m = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    auto values = [&](const QString& day) {
        return row + QStringLiteral(".unit_id, ") + row + QStringLiteral(".account_code, ") + day + QStringLiteral(", ") +
               m + row + QStringLiteral(".debit, ") + m + row + QStringLiteral(".credit, ") + m + QStringLiteral("1");
    };
    auto upsert = [](const QString& key) {
        return QStringLiteral(" ON CONFLICT (") + key + QStringLiteral(") DO UPDATE SET ") +
               added({"debit", "credit", "lines"}) + QLatin1Char(';');
    };
    return QStringLiteral("INSERT INTO journal_day_totals VALUES (") + values(row + QStringLiteral(".doc_date")) +
           QStringLiteral(")") + upsert(QStringLiteral("unit_id, doc_date, account_code")) +
           QStringLiteral(" INSERT INTO journal_month_totals VALUES (") +
           values(QStringLiteral("substr(") + row + QStringLiteral(".doc_date, 1, 7)")) + QStringLiteral(")") +
           upsert(QStringLiteral("unit_id, account_code, month"));
}

// A move that is not a transfer, into its month's row (or the row of every
// month): what came in or went out, in thousandths.
QString stockMonthAdd(const QString& row, const QString& m, const QString& month) {
    const QString r = row + QLatin1Char('.');
    const QString milli = QStringLiteral("CAST(round(") + r + QStringLiteral("qty * 1000) AS INTEGER)");
    return QStringLiteral(" INSERT INTO stock_month_totals SELECT ") + r + QStringLiteral("unit_id, ") + r +
           QStringLiteral("stock, ") + month + QStringLiteral(", coalesce(") + r +
           QStringLiteral("material_id, ''), coalesce(") + r + QStringLiteral("color_id, ''), coalesce(") + r +
           QStringLiteral("variant_id, ''), ") + m + QStringLiteral("max(") + milli + QStringLiteral(", 0), ") + m +
           QStringLiteral("max(-") + milli + QStringLiteral(", 0), ") + m + QStringLiteral("1 WHERE ") + r +
           QStringLiteral("source <> 'transfers' ON CONFLICT (unit_id, stock, month, material_id, color_id, "
                          "variant_id) DO UPDATE SET ") +
           added({"in_milli", "out_milli", "moves"}) + QLatin1Char(';');
}

QString stockAdd(const QString& row, const QString& sign) {
    const QString m = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    const QString r = row + QLatin1Char('.');
    return QStringLiteral("INSERT INTO stock_totals VALUES (") + r + QStringLiteral("unit_id, ") + r +
           QStringLiteral("stock, coalesce(") + r + QStringLiteral("variant_id, ''), ") + r +
           QStringLiteral("location_id, coalesce(") + r + QStringLiteral("material_id, ''), coalesce(") + r +
           QStringLiteral("color_id, ''), ") + m + QStringLiteral("CAST(round(") + r +
           QStringLiteral("qty * 1000) AS INTEGER), ") + m + r + QStringLiteral("value, ") + m +
           QStringLiteral("1) ON CONFLICT (unit_id, stock, variant_id, location_id, material_id, color_id) "
                          "DO UPDATE SET ") +
           added({"qty_milli", "value", "moves"}) + QLatin1Char(';') +
           stockMonthAdd(row, m, QStringLiteral("substr(") + r + QStringLiteral("doc_date, 1, 7)")) +
           stockMonthAdd(row, m, QStringLiteral("''"));
}

const QString kSaleKey = QStringLiteral("unit_id, doc_date, doc_id");

// A line's or payment's amounts under its sale's key: the sale's unit and
// date, '' and '' while the sale is not there (one look-up of the sale).
QString saleAdd(const QString& row, const QString& amounts, const QString& update) {
    return QStringLiteral("INSERT INTO sale_totals SELECT coalesce(h.unit_id, ''), coalesce(h.doc_date, ''), "
                          "n.doc_id, ") +
           amounts + QStringLiteral(" FROM (SELECT ") + row +
           QStringLiteral(".doc_id AS doc_id) n LEFT JOIN sales h ON h.id = n.doc_id WHERE true ON CONFLICT (") +
           kSaleKey + QStringLiteral(") DO UPDATE SET ") + update + QLatin1Char(';');
}

const QString kSaleItemKey = QStringLiteral("unit_id, month, kind, variant_id, rate");
const QString kSaleItemSums = added({"qty", "amount", "cost", "lines"});

// A line into its sale's item row while the sale is there and live.
QString saleItemAdd(const QString& row, const QString& m) {
    const QString r = row + QLatin1Char('.');
    return QStringLiteral(" INSERT INTO sale_item_months SELECT h.unit_id, substr(h.doc_date, 1, 7), h.kind, ") + r +
           QStringLiteral("variant_id, ") + r + QStringLiteral("rate - ") + r + QStringLiteral("discount, ") + m + r +
           QStringLiteral("qty, ") + m + r + QStringLiteral("amount, ") + m + r + QStringLiteral("cost, ") + m +
           QStringLiteral("1 FROM sales h WHERE h.id = ") + r +
           QStringLiteral("doc_id AND h.is_void = 0 ON CONFLICT (") + kSaleItemKey +
           QStringLiteral(") DO UPDATE SET ") + kSaleItemSums + QLatin1Char(';');
}

QString saleLineAdd(const QString& row, const QString& sign) {
    const QString m = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    return saleAdd(row, m + QStringLiteral("1, ") + m + row + QStringLiteral(".qty, 0, 0, 0"), added({"lines", "qty"})) +
           saleItemAdd(row, m);
}

// Every counted line of the sale under `row` into its item rows (sign 1) or
// out of them (-1), when the sale is live.
QString saleItemsOf(const QString& row, const QString& sign) {
    const QString m = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    const QString r = row + QLatin1Char('.');
    return QStringLiteral("INSERT INTO sale_item_months SELECT ") + r + QStringLiteral("unit_id, substr(") + r +
           QStringLiteral("doc_date, 1, 7), ") + r +
           QStringLiteral("kind, l.variant_id, l.rate - l.discount, ") + m + QStringLiteral("SUM(l.qty), ") + m +
           QStringLiteral("SUM(l.amount), ") + m + QStringLiteral("SUM(l.cost), ") + m +
           QStringLiteral("COUNT(*) FROM sale_lines l WHERE l.doc_id = ") + r + QStringLiteral("id AND ") + r +
           QStringLiteral("is_void = 0 AND (") + counted(QStringLiteral("sale_lines"), QStringLiteral("l")) +
           QStringLiteral(") GROUP BY l.variant_id, l.rate - l.discount ON CONFLICT (") + kSaleItemKey +
           QStringLiteral(") DO UPDATE SET ") + kSaleItemSums + QLatin1Char(';');
}

QString salePaymentAdd(const QString& row, const QString& sign) {
    const QString m = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    const QString r = row + QLatin1Char('.');
    return saleAdd(row,
                   QStringLiteral("0, 0, ") + m + QStringLiteral("1, CASE WHEN ") + r +
                       QStringLiteral("method = 'cash' THEN ") + m + r + QStringLiteral("amount ELSE 0 END, CASE WHEN ") +
                       r + QStringLiteral("method <> 'cash' THEN ") + m + r + QStringLiteral("amount ELSE 0 END"),
                   added({"payments", "cash", "other"}));
}

// Moves a sale's totals from one key to another, adding them to what may
// already sit there.
QString saleMove(const QString& fromUnit, const QString& fromDate, const QString& toUnit, const QString& toDate,
                 const QString& id) {
    const QString where = QStringLiteral(" WHERE unit_id = ") + fromUnit + QStringLiteral(" AND doc_date = ") +
                          fromDate + QStringLiteral(" AND doc_id = ") + id;
    return QStringLiteral("INSERT INTO sale_totals SELECT ") + toUnit + QStringLiteral(", ") + toDate +
           QStringLiteral(", doc_id, lines, qty, payments, cash, other FROM sale_totals") + where +
           QStringLiteral(" ON CONFLICT (") + kSaleKey +
           QStringLiteral(") DO UPDATE SET ") + added({"lines", "qty", "payments", "cash", "other"}) +
           QStringLiteral("; DELETE FROM sale_totals") + where + QLatin1Char(';');
}

struct TriggerDef {
    QString name;
    QString sql;
};

// After insert: the new row when live. After delete: the old row when it
// was live. After an update of a column that decides the buckets or the
// amounts: the old row out when it was live, the new row in when it is.
// Rows of a table without is_void always count.
QList<TriggerDef> triggersOf(const QString& table, const QString& columns,
                             QString (*add)(const QString&, const QString&), bool voidable = true) {
    auto make = [&](const QString& suffix, const QString& event, const QString& row, const QString& sign) {
        const QString name = QStringLiteral("totals_") + table + QLatin1Char('_') + suffix;
        const QString live = voidable ? row + QStringLiteral(".is_void = 0 AND ") : QString();
        const QString when = QStringLiteral(" WHEN ") + live + QLatin1Char('(') + counted(table, row) + QLatin1Char(')');
        return TriggerDef{name, QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" AFTER ") + event +
                                    QStringLiteral(" ON ") + table + when + QStringLiteral(" BEGIN ") +
                                    add(row, sign) + QStringLiteral(" END")};
    };
    const QString update = QStringLiteral("UPDATE OF ") + columns;
    return {make(QStringLiteral("insert"), QStringLiteral("INSERT"), QStringLiteral("NEW"), QStringLiteral("+")),
            make(QStringLiteral("update_old"), update, QStringLiteral("OLD"), QStringLiteral("-")),
            make(QStringLiteral("update_new"), update, QStringLiteral("NEW"), QStringLiteral("+")),
            make(QStringLiteral("delete"), QStringLiteral("DELETE"), QStringLiteral("OLD"), QStringLiteral("-"))};
}

// A sale that comes takes its lines' and payments' totals under its key; a
// sale that changes unit or date takes them along (only when either
// changes: a sync upsert sets every column); a sale that goes leaves them
// under '' and ''. An id never changes.
QList<TriggerDef> saleTriggers() {
    auto make = [](const QString& suffix, const QString& event, const QString& when, const QString& body) {
        const QString name = QStringLiteral("totals_sales_") + suffix;
        return TriggerDef{name, QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" AFTER ") + event +
                                    QStringLiteral(" ON sales") + when + QStringLiteral(" BEGIN ") + body +
                                    QStringLiteral(" END")};
    };
    const QString none = QStringLiteral("''");
    return {make(QStringLiteral("insert"), QStringLiteral("INSERT"), QString(),
                 saleMove(none, none, QStringLiteral("NEW.unit_id"), QStringLiteral("NEW.doc_date"),
                          QStringLiteral("NEW.id"))),
            make(QStringLiteral("update"), QStringLiteral("UPDATE OF unit_id, doc_date"),
                 QStringLiteral(" WHEN OLD.unit_id IS NOT NEW.unit_id OR OLD.doc_date IS NOT NEW.doc_date"),
                 saleMove(QStringLiteral("OLD.unit_id"), QStringLiteral("OLD.doc_date"), QStringLiteral("NEW.unit_id"),
                          QStringLiteral("NEW.doc_date"), QStringLiteral("OLD.id"))),
            make(QStringLiteral("delete"), QStringLiteral("DELETE"), QString(),
                 saleMove(QStringLiteral("OLD.unit_id"), QStringLiteral("OLD.doc_date"), none, none,
                          QStringLiteral("OLD.id"))),
            make(QStringLiteral("items_insert"), QStringLiteral("INSERT"), QStringLiteral(" WHEN NEW.is_void = 0"),
                 saleItemsOf(QStringLiteral("NEW"), QStringLiteral("+"))),
            make(QStringLiteral("items_update"), QStringLiteral("UPDATE OF unit_id, doc_date, kind, is_void"),
                 QStringLiteral(" WHEN OLD.unit_id IS NOT NEW.unit_id OR substr(OLD.doc_date, 1, 7) IS NOT "
                                "substr(NEW.doc_date, 1, 7) OR OLD.kind IS NOT NEW.kind OR OLD.is_void IS NOT "
                                "NEW.is_void"),
                 saleItemsOf(QStringLiteral("OLD"), QStringLiteral("-")) + QLatin1Char(' ') +
                     saleItemsOf(QStringLiteral("NEW"), QStringLiteral("+"))),
            make(QStringLiteral("items_delete"), QStringLiteral("DELETE"), QStringLiteral(" WHEN OLD.is_void = 0"),
                 saleItemsOf(QStringLiteral("OLD"), QStringLiteral("-")))};
}

QList<TriggerDef> allTriggers() {
    return triggersOf(QStringLiteral("journal_lines"),
                      QStringLiteral("unit_id, account_code, doc_date, debit, credit, is_void"), journalAdd) +
           triggersOf(QStringLiteral("stock_moves"),
                      QStringLiteral("unit_id, stock, location_id, material_id, color_id, variant_id, qty, value, "
                                     "doc_date, source, is_void"),
                      stockAdd) +
           triggersOf(QStringLiteral("sale_lines"),
                      QStringLiteral("doc_id, variant_id, qty, rate, discount, amount, cost"), saleLineAdd, false) +
           triggersOf(QStringLiteral("sale_payments"), QStringLiteral("doc_id, method, amount"), salePaymentAdd, false) +
           saleTriggers();
}

// ---- shapes of dates

// The shape of a doc_date: digits, except the dashes at 4 and 7.
constexpr int kLength = 10;
bool isDash(int i) { return i == 4 || i == 7; }
QChar lowest(int i) { return isDash(i) ? QLatin1Char('-') : QLatin1Char('0'); }
QChar highest(int i) { return isDash(i) ? QLatin1Char('-') : QLatin1Char('9'); }

qint64 numberOf(const QString& shaped) {
    qint64 n = 0;
    for (int i = 0; i < kLength; ++i)
        if (!isDash(i)) n = n * 10 + (shaped[i].unicode() - '0');
    return n;
}

QString completed(QString head, QChar (*fill)(int)) {
    for (int i = int(head.size()); i < kLength; ++i) head += fill(i);
    return head;
}

// The smallest shaped text of x's first `at` characters with one digit
// before `at` raised (step 1) or the greatest with one lowered (step -1),
// or none.
std::optional<qint64> stepped(const QString& x, int at, int step) {
    for (int j = at - 1; j >= 0; --j) {
        if (isDash(j)) continue;
        const QChar c = x[j];
        if (step > 0 ? c < QLatin1Char('9') : c > QLatin1Char('0'))
            return numberOf(completed(x.left(j) + QChar(c.unicode() + step), step > 0 ? lowest : highest));
    }
    return std::nullopt;
}

// The smallest shaped date text that is >= x (as texts compare), as a number.
std::optional<qint64> ceilShaped(const QString& x) {
    for (int i = 0; i < kLength; ++i) {
        if (i == x.size()) return numberOf(completed(x, lowest));
        const QChar c = x[i];
        if (c >= lowest(i) && c <= highest(i)) continue;
        if (c < lowest(i)) return numberOf(completed(x.left(i) + lowest(i), lowest));
        return stepped(x, i, 1);
    }
    if (x.size() == kLength) return numberOf(x);
    return stepped(x, kLength, 1);
}

// The greatest shaped date text that is <= x, as a number.
std::optional<qint64> floorShaped(const QString& x) {
    for (int i = 0; i < kLength; ++i) {
        if (i == x.size()) return stepped(x, i, -1);
        const QChar c = x[i];
        if (c >= lowest(i) && c <= highest(i)) continue;
        if (c > highest(i)) return numberOf(completed(x.left(i) + highest(i), highest));
        return stepped(x, i, -1);
    }
    return numberOf(x.left(kLength));
}

QString dateText(qint64 n) {
    const QString d = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2);
}

QString monthText(qint64 m) {
    const QString d = QStringLiteral("%1").arg(m, 6, 10, QLatin1Char('0'));
    return d.left(4) + QLatin1Char('-') + d.mid(4, 2);
}

const QString kNoneFrom = QStringLiteral("1");
const QString kNoneTo = QStringLiteral("0");

// The calendar days (1 to 31) among the day numbers from..to of one month:
// what reading those day rows costs. The others never hold a real date.
qint64 realDays(qint64 from, qint64 to) {
    const qint64 lo = std::max<qint64>(from % 100, 1), hi = std::min<qint64>(to % 100, 31);
    return from > to ? 0 : std::max<qint64>(hi - lo + 1, 0);
}

void setDays(QString& from, QString& to, qint64 first, qint64 last) {
    if (first > last) return;
    from = dateText(first);
    to = dateText(last);
}

// Dates first..last as numbers yyyymmdd (both included).
Period split(qint64 first, qint64 last) {
    Period p{kNoneFrom, kNoneTo, 1, kNoneFrom, kNoneTo, kNoneFrom, kNoneTo, 1};
    if (first > last) return p;
    const qint64 firstMonth = first / 100, lastMonth = last / 100;
    const qint64 monthStart = firstMonth * 100, monthEnd = lastMonth * 100 + 99;
    if (firstMonth == lastMonth) {
        // The days themselves, or the month less the days around them.
        if (realDays(first, last) <= 1 + realDays(monthStart, first - 1) + realDays(last + 1, monthEnd)) {
            setDays(p.firstFrom, p.firstTo, first, last);
        } else {
            p.monthsFrom = p.monthsTo = monthText(firstMonth);
            setDays(p.firstFrom, p.firstTo, monthStart, first - 1);
            setDays(p.lastFrom, p.lastTo, last + 1, monthEnd);
            p.firstSign = p.lastSign = -1;
        }
        return p;
    }
    qint64 fromMonth = firstMonth, toMonth = lastMonth;
    if (realDays(first, monthStart + 99) < realDays(monthStart, first - 1)) {
        setDays(p.firstFrom, p.firstTo, first, monthStart + 99);
        ++fromMonth;
    } else {
        setDays(p.firstFrom, p.firstTo, monthStart, first - 1);
        p.firstSign = -1;
    }
    if (realDays(lastMonth * 100, last) < realDays(last + 1, monthEnd)) {
        setDays(p.lastFrom, p.lastTo, lastMonth * 100, last);
        --toMonth;
    } else {
        setDays(p.lastFrom, p.lastTo, last + 1, monthEnd);
        p.lastSign = -1;
    }
    if (fromMonth <= toMonth) {
        p.monthsFrom = monthText(fromMonth);
        p.monthsTo = monthText(toMonth);
    }
    return p;
}

}  // namespace

QString saleItemsGrouped() {
    return QStringLiteral("SELECT d.unit_id, substr(d.doc_date, 1, 7), d.kind, l.variant_id, l.rate - l.discount, "
                          "SUM(l.qty), SUM(l.amount), SUM(l.cost), COUNT(*) FROM sales d JOIN sale_lines l "
                          "ON l.doc_id = d.id WHERE d.is_void = 0 AND (") +
           counted(QStringLiteral("sale_lines"), QStringLiteral("l")) + QStringLiteral(") GROUP BY 1, 2, 3, 4, 5");
}

QString counted(const QString& source, const QString& row) {
    const QString r = row.isEmpty() ? QString() : row + QLatin1Char('.');
    if (source == QLatin1String("journal_lines"))
        return integerWithin(r, "debit", kMaxCounted) + QStringLiteral(" AND ") +
               integerWithin(r, "credit", kMaxCounted);
    if (source == QLatin1String("stock_moves")) {
        // A quantity column holds reals: an infinite one is never between.
        const QString n = QString::number(limits::kMaxQty);
        return QStringLiteral("typeof(") + r + QStringLiteral("qty) = 'real' AND ") + r + QStringLiteral("qty BETWEEN -") +
               n + QStringLiteral(" AND ") + n + QStringLiteral(" AND ") + integerWithin(r, "value", kMaxCounted);
    }
    if (source == QLatin1String("sale_lines"))
        return integerWithin(r, "qty", limits::kMaxQty) + QStringLiteral(" AND ") +
               integerWithin(r, "rate", kMaxCounted) + QStringLiteral(" AND ") +
               integerWithin(r, "discount", kMaxCounted) + QStringLiteral(" AND ") +
               integerWithin(r, "amount", kMaxCounted) + QStringLiteral(" AND ") +
               integerWithin(r, "cost", kMaxCounted);
    if (source == QLatin1String("sale_payments")) return integerWithin(r, "amount", kMaxCounted);
    return QStringLiteral("1");
}

const QList<KeptOutIndex>& keptOutIndexes() {
    static const QList<KeptOutIndex> all = [] {
        QList<KeptOutIndex> l;
        for (const auto& [table, column, voidable] :
             {std::tuple{"journal_lines", "source_id", true}, std::tuple{"stock_moves", "source_id", true},
              std::tuple{"sale_lines", "doc_id", false}, std::tuple{"sale_payments", "doc_id", false}}) {
            KeptOutIndex i;
            i.table = QString::fromLatin1(table);
            i.name = QStringLiteral("kept_out_") + i.table;
            i.where = (voidable ? QStringLiteral("is_void = 0 AND ") : QString()) + QStringLiteral("NOT (") +
                      counted(i.table, QString()) + QLatin1Char(')');
            i.sql = QStringLiteral("CREATE INDEX ") + i.name + QStringLiteral(" ON ") + i.table + QStringLiteral(" (") +
                    QString::fromLatin1(column) + QStringLiteral(") WHERE ") + i.where;
            l << i;
        }
        return l;
    }();
    return all;
}

const QStringList& ddl() {
    static const QStringList all = [] {
        QStringList s{kJournalDaysTable, kJournalMonthsTable, kStockTable, kStockMonthsTable, kSaleTable,
                      kSaleItemsTable};
        for (const TriggerDef& t : allTriggers()) s << t.sql;
        for (const KeptOutIndex& i : keptOutIndexes()) s << i.sql;
        s << kStockByDateIndex;
        for (const auto& [name, sql] : kNameIndexes) s << sql;
        return s;
    }();
    return all;
}

const QStringList& sources() {
    static const QStringList all{QStringLiteral("journal_lines"), QStringLiteral("stock_moves"),
                                 QStringLiteral("sale_lines"), QStringLiteral("sale_payments"),
                                 QStringLiteral("sales")};
    return all;
}

const QList<Object>& objects() {
    static const QList<Object> all = [] {
        QList<Object> o{{QStringLiteral("table"), kJournalDays, kJournalDaysTable},
                        {QStringLiteral("table"), kJournalMonths, kJournalMonthsTable},
                        {QStringLiteral("table"), kStock, kStockTable},
                        {QStringLiteral("table"), kStockMonths, kStockMonthsTable},
                        {QStringLiteral("table"), kSales, kSaleTable},
                        {QStringLiteral("table"), kSaleItems, kSaleItemsTable}};
        for (const TriggerDef& t : allTriggers()) o << Object{QStringLiteral("trigger"), t.name, t.sql};
        for (const KeptOutIndex& i : keptOutIndexes()) o << Object{QStringLiteral("index"), i.name, i.sql};
        o << Object{QStringLiteral("index"), kStockByDate, kStockByDateIndex};
        for (const auto& [name, sql] : kNameIndexes) o << Object{QStringLiteral("index"), name, sql};
        return o;
    }();
    return all;
}

Period period(const QString& from, const QString& to) {
    const auto first = ceilShaped(from);
    const auto last = floorShaped(to);
    if (!first || !last) return split(1, 0);
    return split(*first, *last);
}

Period before(const QString& day) {
    const auto last = floorShaped(day);
    if (!last) return split(1, 0);
    // A shaped day is itself the floor; the day before it is the last one.
    const bool shaped = ceilShaped(day) == last;
    return split(0, shaped ? *last - 1 : *last);
}

}  // namespace balances

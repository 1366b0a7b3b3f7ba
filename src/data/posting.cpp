// Building blocks shared by every document posting: stock buckets, stock in
// and out at moving average cost, the stock and balance reads, bucket labels,
// the quantity text, the journal writer and the posting right.
#include "factory.h"

#include "balances.h"
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// A missing id becomes a null QVariant, so it is stored as NULL and can be compared with IS in
// stockOf.
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

std::optional<QString> optText(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

// Quantities are compared in whole thousandths, the precision they are kept in.
qint64 milli(double q) { return std::llround(q3(q) * 1000.0); }

// Any stock other than material and wip is worded as ready stock.
QString kindWord(const QString& stock) {
    if (stock == QLatin1String("material")) return QStringLiteral("material");
    if (stock == QLatin1String("wip")) return QStringLiteral("cut goods");
    return QStringLiteral("ready stock");
}

}  // namespace

QString Factory::unitOrThrow() {
    auto unit = db_.setting(QStringLiteral("unit_id"));
    if (!unit) throw AppError(QStringLiteral("Please set up the unit first."));
    return *unit;
}

// A document number means an existing document is being saved again, which needs the edit right;
// without one it is a new document and needs add.
void Factory::_allow(const QString& module, const std::optional<QString>& docNo) {
    db_.require(module, docNo ? QStringLiteral("edit") : QStringLiteral("add"));
}

// Returns quantity and value of one bucket. With `without` set, that document's own moves are
// taken off, giving the stock as if it had not been posted, which is what an edit has to be
// measured against.
std::pair<double, qint64> Factory::stockOf(const StockKey& key,
                                           const std::optional<QString>& without) {
    const QString unit = unitOrThrow();
    // The bucket's totals are one row, found by its whole key ('' for a
    // missing id).
    qint64 milli = 0, value = 0;
    if (auto row = db_.first(QStringLiteral("SELECT qty_milli, value FROM stock_totals WHERE unit_id = ? "
                                            "AND stock = ? AND variant_id = ? AND location_id = ? "
                                            "AND material_id = ? AND color_id = ?"),
                             {unit, key.stock, key.variant.value_or(QString()), key.location,
                              key.material.value_or(QString()), key.color.value_or(QString())})) {
        milli = row->integer(QStringLiteral("qty_milli"));
        value = row->integer(QStringLiteral("value"));
    }
    // The total is kept in whole thousandths: 12345 is 12.345.
    double qty = double(milli) / 1000.0;
    // The unary plus keeps SQLite from using an index on those columns, which leaves source_id to
    // drive the search. Missing ids are NULL in stock_moves, so they are matched with IS, unlike
    // the '' of stock_totals.
    if (without) {
        // The moves of that one document, found by their source.
        if (auto row = db_.first(
                QStringLiteral("SELECT COALESCE(SUM(qty), 0) AS qty, COALESCE(SUM(value), 0) AS value "
                               "FROM stock_moves WHERE +unit_id = ? AND +stock = ? AND +location_id = ? "
                               "AND +material_id IS ? AND +color_id IS ? AND +variant_id IS ? "
                               "AND source_id = ? AND is_void = 0 AND (") +
                    balances::counted(QStringLiteral("stock_moves"), QString()) + QLatin1Char(')'),
                {unit, key.stock, key.location, opt(key.material), opt(key.color), opt(key.variant), *without})) {
            qty -= row->real(QStringLiteral("qty"));
            value -= row->integer(QStringLiteral("value"));
        }
    }
    // Rounding clears what the subtraction leaves in double precision: 0.3 less 0.1 is
    // 0.19999999999999998 and comes back as 0.2.
    return {q3(qty), value};
}

qint64 Factory::partyBalance(const QString& accountCode, const QString& partyId) {
    const QString unit = unitOrThrow();
    return db_.intOf(QStringLiteral("SELECT balance FROM v_party_balance WHERE unit_id = ? AND "
                                    "account_code = ? AND party_id = ?"),
                     {unit, accountCode, partyId});
}

// Writes a single move with the signs as given and returns what insert gives back. It does no
// stock check of its own; _out does that and then calls it with negative figures.
QString Factory::_in(const StockKey& key, double qty, qint64 value, const QString& date,
                     const QString& source, const QString& sourceId) {
    return db_.tx([&] {
        return db_.insert(QStringLiteral("stock_moves"),
                          Row{{QStringLiteral("doc_date"), date},
                              {QStringLiteral("stock"), key.stock},
                              {QStringLiteral("location_id"), key.location},
                              {QStringLiteral("material_id"), opt(key.material)},
                              {QStringLiteral("color_id"), opt(key.color)},
                              {QStringLiteral("variant_id"), opt(key.variant)},
                              {QStringLiteral("qty"), qty},
                              {QStringLiteral("value"), value},
                              {QStringLiteral("source"), source},
                              {QStringLiteral("source_id"), sourceId}});
    });
}

// Takes stock out at the bucket's average cost and returns the value taken, as a positive figure
// for stock in hand of positive value. Three pieces worth 100, taken one by one, give 33, then 34
// (half of 67, rounded up), then the last 33, so the three add up to exactly 100.
qint64 Factory::_out(const StockKey& key, double qty, const QString& date, const QString& source,
                     const QString& sourceId) {
    // The stock is read and the move written in the same transaction, so the check and the cost
    // belong to the state the move is added to.
    return db_.tx([&] {
        const auto [have, value] = stockOf(key);
        // Compared as integers, a quantity of 0.1 + 0.2 equals a stock of 0.3, where doubles would
        // call it short.
        const qint64 want = milli(qty), inHand = milli(have);
        if (want > inHand)
            throw AppError(_label(key) + QStringLiteral(": not enough ") + kindWord(key.stock) +
                           QStringLiteral(". Available ") + _n(have) +
                           QStringLiteral(", needed ") + _n(qty) + QStringLiteral("."));
        // Emptying the bucket takes its whole value, so nothing stays behind.
        const qint64 taken =
            want == inHand ? value
                           : static_cast<qint64>(std::llround(double(value) * qty / have));
        _in(key, -qty, -taken, date, source, sourceId);
        return taken;
    });
}

// Gives the value per unit of quantity, unrounded, from the first source that has one: the average
// of the ready stock in hand, else the latest incoming move that is not void, else 0.
double Factory::_unitCost(const QString& variantId) {
    const QString unit = unitOrThrow();
    // The variant's ready buckets at every location are one range of the
    // totals' key; each bucket's quantity is taken to 3 decimals and added
    // in the key's order, as the view's rows would be.
    if (auto row = db_.first(QStringLiteral("SELECT SUM(ROUND(qty_milli / 1000.0, 3)) AS qty, SUM(value) AS value "
                                            "FROM stock_totals WHERE unit_id = ? AND stock = 'ready' "
                                            "AND variant_id = ? AND moves > 0"),
                             {unit, variantId})) {
        const double qty = row->real(QStringLiteral("qty"));
        // A total of zero or less has no usable average, so the search goes on to the last
        // incoming move.
        if (qty > 0) return double(row->integer(QStringLiteral("value"))) / qty;
    }
    // An edit gives every move of the document its first creation time, so
    // moves can share one: the later row is the newer, whatever plan the
    // statement gets.
    if (auto row = db_.first(QStringLiteral("SELECT qty, value FROM stock_moves WHERE unit_id = ? AND "
                                            "stock = 'ready' AND variant_id = ? AND is_void = 0 AND "
                                            "qty > 0 ORDER BY created_at DESC, rowid DESC LIMIT 1"),
                             {unit, variantId}))
        return 1.0 * double(row->integer(QStringLiteral("value"))) / row->real(QStringLiteral("qty"));
    return 0;
}

QString Factory::_label(const StockKey& key) {
    if (key.stock == QLatin1String("material")) {
        QString text = db_.scalar(QStringLiteral("SELECT name FROM materials WHERE id = ?"),
                                  {opt(key.material)})
                           .toString();
        // A material without a colour is labelled by its name alone.
        if (key.color)
            text += QLatin1Char(' ') +
                    db_.scalar(QStringLiteral("SELECT name FROM colors WHERE id = ?"), {*key.color})
                        .toString();
        return text;
    }
    auto row = db_.first(QStringLiteral("SELECT i.name AS item, s.name AS size, c.name AS color "
                                        "FROM variants v JOIN items i ON i.id = v.item_id "
                                        "JOIN sizes s ON s.id = v.size_id "
                                        "JOIN colors c ON c.id = v.color_id WHERE v.id = ?"),
                         {opt(key.variant)});
    // The joins are inner ones, so a variant that lacks its item, size or colour row finds nothing
    // and is shown by its id.
    if (!row) return key.variant.value_or(QString());
    return row->text(QStringLiteral("item")) + QLatin1Char(' ') + row->text(QStringLiteral("size")) +
           QLatin1Char(' ') + row->text(QStringLiteral("color"));
}

// With no precision given, std::to_chars writes the shortest digits that read back as the same
// double: 2.50 becomes 2.5 and 0.1 stays 0.1.
QString Factory::_n(double x) {
    if (std::isnan(x)) return QStringLiteral("NaN");
    if (std::isinf(x)) return x < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (x == 0) return QStringLiteral("0");  // also -0.0
    // Fixed notation of the largest double takes 309 digits and a sign, so the result fits.
    char buf[400];
    if (std::trunc(x) == x || std::fabs(x) >= 1e-6) {
        auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    // Tiny numbers in exponent form: 1e-7, -2.5e-8.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // std::to_chars writes at least two exponent digits. 1e-07 is split into 1 and -07, and the
    // sign and leading zero are dropped to give 1e-7.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e), exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+'))) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + (negative ? QStringLiteral("-") : QStringLiteral("+")) +
           exponent;
}

// Turns a stored move back into its bucket, with NULL ids as nullopt, the reverse of what _in
// writes. Designated initialisers must follow the order in which StockKey declares its fields.
StockKey Factory::_keyOf(const Row& move) {
    return StockKey{.color = optText(move.value(QStringLiteral("color_id"))),
                    .location = move.text(QStringLiteral("location_id")),
                    .material = optText(move.value(QStringLiteral("material_id"))),
                    .stock = move.text(QStringLiteral("stock")),
                    .variant = optText(move.value(QStringLiteral("variant_id")))};
}

// Amounts are signed: positive is a debit, negative a credit, and together they must come to zero.
// Lines of +500 and -500 become one row with debit 500 and one with credit 500. The check comes
// before the transaction, so an unbalanced document writes no journal row.
void Factory::_journal(const QString& date, const QString& source, const QString& sourceId,
                       const QString& docNo, const QList<PostingLine>& lines) {
    qint64 sum = 0;
    bool overflow = false;
    // An overflowed sum wraps and could land on zero, so one overflow is remembered to the end and
    // refuses the journal by itself.
    for (const auto& l : lines) overflow = __builtin_add_overflow(sum, l.amount, &sum) || overflow;
    if (overflow || sum != 0) {
        QStringList parts;
        for (const auto& l : lines)
            parts << l.account + QLatin1Char(' ') + QString::number(l.amount) + QLatin1Char(' ') +
                         l.party.value_or(QStringLiteral("-"));
        throw std::logic_error(
            (QStringLiteral("Journal not balanced: ") + source + QLatin1Char(' ') +
             QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']'))
                .toStdString());
    }
    db_.tx([&] {
        for (const auto& l : lines) {
            // Zero lines leave no row, so callers may pass parts of a document that came to
            // nothing.
            if (l.amount == 0) continue;
            db_.insert(QStringLiteral("journal_lines"),
                       Row{{QStringLiteral("doc_date"), date},
                           {QStringLiteral("account_code"), l.account},
                           {QStringLiteral("party_id"), opt(l.party)},
                           {QStringLiteral("debit"), l.amount > 0 ? l.amount : qint64(0)},
                           {QStringLiteral("credit"), l.amount < 0 ? -l.amount : qint64(0)},
                           {QStringLiteral("source"), source},
                           {QStringLiteral("source_id"), sourceId},
                           {QStringLiteral("doc_no"), docNo}});
        }
    });
}

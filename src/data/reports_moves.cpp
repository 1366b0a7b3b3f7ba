// Stock In / Out: per bucket of one kind of stock (every location together,
// transfers left out) what there was before the period, what came in and
// went out in it, and what there was at its end.
#include "reports.h"

#include "balances.h"

#include <QRegularExpression>

namespace {

// The names of the buckets, their order and the rows shown: the sums are
// grouped before any name is looked up, and the groups drive the look-ups
// (CROSS JOIN keeps that order whatever the planner's statistics say),
// the variants and items through the covering indexes of their names.
QString named(const QString& stock, const QString& grouped) {
    const QString shown = QStringLiteral(" WHERE x.opening <> 0 OR x.q_in <> 0 OR x.q_out <> 0 "
                                         "ORDER BY lower(item), lower(color), sort");
    if (stock == QLatin1String("material"))
        return QStringLiteral("SELECT m.uom, m.name AS item, c.name AS color, 0 AS sort, x.opening, x.q_in, "
                              "x.q_out, x.closing FROM (") +
               grouped +
               QStringLiteral(") x CROSS JOIN materials m ON m.id = x.material_id "
                              "LEFT JOIN colors c ON c.id = x.color_id") +
               shown;
    return QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, s.sort_order AS sort, x.opening, "
                          "x.q_in, x.q_out, x.closing FROM (") +
           grouped +
           QStringLiteral(") x CROSS JOIN variants v INDEXED BY names_of_variants ON v.id = x.variant_id "
                          "CROSS JOIN items i INDEXED BY names_of_items ON i.id = v.item_id "
                          "CROSS JOIN colors c ON c.id = v.color_id "
                          "CROSS JOIN sizes s ON s.id = v.size_id") +
           shown;
}

// The moves of one kind dated in [?a, ?b) that count, in whole thousandths,
// as the month rows hold them. ?1 the unit, ?2 the kind.
QString liveMoves(const QString& a, const QString& b) {
    return QStringLiteral("SELECT coalesce(material_id, '') AS material_id, coalesce(color_id, '') AS color_id, "
                          "coalesce(variant_id, '') AS variant_id, doc_date, CAST(round(qty * 1000) AS INTEGER) AS q "
                          "FROM stock_moves INDEXED BY stock_moves_by_date WHERE unit_id = ?1 AND stock = ?2 "
                          "AND doc_date >= ") +
           a + QStringLiteral(" AND doc_date < ") + b +
           QStringLiteral(" AND is_void = 0 AND source <> 'transfers' AND (") +
           balances::counted(QStringLiteral("stock_moves"), QString()) + QLatin1Char(')');
}

// From the month rows and the moves of the months at the ends. ?4 is the
// period's last day; ?5 is 1 when the opening is every month less what came
// from the first day on, 0 when it is the months before the first plus its
// month's days before it. The months of the opening lie strictly between ?6
// and ?7, its days in [?9, ?10) with the sign ?8; the whole months of the
// period strictly between ?11 and ?12, its days in [?13, ?14) and [?15, ?16).
//
// The rows of every month together list each bucket that ever moved, once
// and in key order: they drive the statement, and what the other parts give
// (a few months and days) is grouped on its own and found per bucket, so the
// whole list is never sorted to be grouped.
const QString& keptSql() {
    static const QString sql = [] {
        const QString months = QStringLiteral(" FROM stock_month_totals WHERE unit_id = ?1 AND stock = ?2 AND ");
        const QString buckets = QStringLiteral("SELECT material_id, color_id, variant_id, ");
        const QString parts =
            buckets +
            QStringLiteral("CASE ?5 WHEN 1 THEN out_milli - in_milli ELSE in_milli - out_milli END AS opening, "
                           "0 AS q_in, 0 AS q_out") +
            months + QStringLiteral("month > ?6 AND month < ?7 UNION ALL ") + buckets +
            QStringLiteral("?8 * q, 0, 0 FROM (") + liveMoves(QStringLiteral("?9"), QStringLiteral("?10")) +
            QStringLiteral(") UNION ALL ") + buckets + QStringLiteral("0, in_milli, out_milli") + months +
            QStringLiteral("month > ?11 AND month < ?12 UNION ALL ") + buckets +
            QStringLiteral("0, max(q, 0), max(-q, 0) FROM (") + liveMoves(QStringLiteral("?13"), QStringLiteral("?14")) +
            QStringLiteral(") WHERE doc_date <= ?4 UNION ALL ") + buckets +
            QStringLiteral("0, max(q, 0), max(-q, 0) FROM (") + liveMoves(QStringLiteral("?15"), QStringLiteral("?16")) +
            QStringLiteral(") WHERE doc_date <= ?4");
        const QString opening =
            QStringLiteral("(CASE ?5 WHEN 1 THEN t.in_milli - t.out_milli ELSE 0 END + coalesce(p.opening, 0))");
        // Whole thousandths divided by 1000.0 are the doubles nearest to the
        // three-decimal figures, as ROUND(x, 3) gives them, without its
        // formatting of each number.
        return QStringLiteral("SELECT t.material_id, t.color_id, t.variant_id, ") + opening +
               QStringLiteral(" / 1000.0 AS opening, coalesce(p.q_in, 0) / 1000.0 AS q_in, "
                              "coalesce(p.q_out, 0) / 1000.0 AS q_out, (") +
               opening +
               QStringLiteral(" + coalesce(p.q_in, 0) - coalesce(p.q_out, 0)) / 1000.0 AS closing "
                              "FROM stock_month_totals t LEFT JOIN (SELECT material_id, color_id, variant_id, "
                              "SUM(opening) AS opening, SUM(q_in) AS q_in, SUM(q_out) AS q_out FROM (") +
               parts +
               QStringLiteral(") GROUP BY material_id, color_id, variant_id) p ON p.material_id = t.material_id "
                              "AND p.color_id = t.color_id AND p.variant_id = t.variant_id "
                              "WHERE t.unit_id = ?1 AND t.stock = ?2 AND t.month = ''");
    }();
    return sql;
}

// Every live move of the kind up to the last day: for a period whose ends
// are not dates as the moves hold them (the month rows cannot cut it), or
// that ends before it begins. ?3 the first day, ?4 the last.
const QString& liveSql() {
    static const QString sql = QStringLiteral(
        "SELECT material_id, color_id, variant_id, "
        "ROUND(COALESCE(SUM(CASE WHEN doc_date < ?3 THEN qty END), 0), 3) AS opening, "
        "ROUND(COALESCE(SUM(CASE WHEN doc_date >= ?3 AND qty > 0 THEN qty END), 0), 3) AS q_in, "
        "ROUND(-COALESCE(SUM(CASE WHEN doc_date >= ?3 AND qty < 0 THEN qty END), 0), 3) AS q_out, "
        "ROUND(COALESCE(SUM(qty), 0), 3) AS closing FROM stock_moves "
        "WHERE unit_id = ?1 AND stock = ?2 AND source <> 'transfers' AND doc_date <= ?4 AND is_void = 0 AND (") +
        balances::counted(QStringLiteral("stock_moves"), QString()) +
        QStringLiteral(") GROUP BY material_id, color_id, variant_id");
    return sql;
}

bool isDay(const QString& s) {
    static const QRegularExpression day(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return day.match(s).hasMatch();
}

// A month "yyyy-mm" as a count of months.
int monthNumber(const QString& month) { return month.left(4).toInt() * 12 + month.mid(5, 2).toInt(); }

// Above every month text and every date of that month ("yyyy-mm:" follows
// "yyyy-mm-dd"); '' lies below every month.
const QString kAbove = QStringLiteral(":");

}  // namespace

Rows Reports::stockMoves(const QString& stock, const QString& from, const QString& to) {
    const QString u = unit();
    if (!isDay(from) || !isDay(to) || from > to) return _q(named(stock, liveSql()), {u, stock, from, to});

    const QString first = from.left(7), last = to.left(7);
    // The opening reads the fewer months: those before the first month, or
    // every month at once (one row per bucket) less those after it.
    bool fromEnd = false;
    // Each end is one search of the key (MIN and MAX of one statement would
    // read every month row of the kind).
    const QString end = QStringLiteral("(SELECT %1(month) FROM stock_month_totals WHERE unit_id = ?1 AND stock = ?2 "
                                       "AND month > '')");
    if (const auto span = db_.first(QStringLiteral("SELECT ") + end.arg(QStringLiteral("MIN")) +
                                        QStringLiteral(" AS lo, ") + end.arg(QStringLiteral("MAX")) +
                                        QStringLiteral(" AS hi"),
                                    {u, stock});
        span && !span->isNull(QStringLiteral("lo"))) {
        const int here = monthNumber(first);
        const int before = here - monthNumber(span->text(QStringLiteral("lo")));
        const int after = monthNumber(span->text(QStringLiteral("hi"))) - here;
        // Every month at once costs about as much as a few months.
        constexpr int kEveryMonth = 6;
        fromEnd = after + kEveryMonth < before;
    }
    const QString none = QStringLiteral("1"), noneEnd = QStringLiteral("0");
    Args args{u, stock, from, to, fromEnd ? 1 : 0};
    if (fromEnd)
        args << first << kAbove << -1 << from << first + kAbove;
    else
        args << QString() << first << 1 << first << from;
    args << first << last << from << first + kAbove;
    if (last > first)
        args << last << last + kAbove;
    else
        args << none << noneEnd;
    return _q(named(stock, keptSql()), args);
}

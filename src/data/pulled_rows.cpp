#include "pulled_rows.h"

#include "app_error.h"
#include "clock.h"
#include "validation.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <cmath>

namespace {

// The integer columns that count pieces (or places in a list) rather than
// hold paisa: they take the quantity ceiling, every other integer column
// the amount ceiling.
bool isCount(const Col& c) {
    static const QStringList counts{QStringLiteral("qty"), QStringLiteral("bundles"),
                                    QStringLiteral("pcs_per_bundle"), QStringLiteral("sort_order")};
    return c.type == T::integer && counts.contains(c.name);
}

// The CHECK rules of one table, columns' first, as one statement over the
// row's values that gives the number of the first rule the row breaks (0
// when it breaks none; a rule that cannot decide passes, as in the table).
struct Rules {
    QString sql;          // empty when the table has no rule
    QList<int> params;    // the places in Tbl::allCols of its parameters
    QStringList breach;   // the words for breaking rule 1, 2, ...
};

// Whether a rule names the column.
bool names(const QString& rule, const QString& column) {
    return QRegularExpression(QStringLiteral("\\b") + column + QStringLiteral("\\b")).match(rule).hasMatch();
}

Rules rulesOf(const Tbl& t) {
    Rules r;
    QStringList cases;
    const auto add = [&](const QString& rule, const QString& who) {
        cases << QStringLiteral("WHEN NOT (") + rule + QStringLiteral(") THEN ") + QString::number(cases.size() + 1);
        r.breach << who + QStringLiteral(" not meet the rule ") + rule;
    };
    const QList<Col> cols = t.allCols();
    for (const Col& c : cols)
        if (c.check) add(*c.check, c.name + QStringLiteral(" does"));
    for (const QString& rule : t.checks) {
        QStringList named;
        for (const Col& c : cols)
            if (names(rule, c.name)) named << c.name;
        add(rule, named.join(QStringLiteral(", ")) + (named.size() == 1 ? QStringLiteral(" does") : QStringLiteral(" do")));
    }
    if (cases.isEmpty()) return r;
    // Only the columns the rules name are bound.
    const QString all = cases.join(QLatin1Char(' '));
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        if (names(all, cols[i].name)) {
            marks << QStringLiteral("? AS ") + cols[i].name;
            r.params << i;
        }
    r.sql = QStringLiteral("SELECT CASE ") + cases.join(QLatin1Char(' ')) + QStringLiteral(" ELSE 0 END FROM (SELECT ") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return r;
}

// What the check reads of a table, made once.
struct Shape {
    QList<Col> cols;  // Tbl::allCols
    Rules rules;
};

const Shape& shapeOf(const Tbl& t) {
    static const QHash<QString, Shape> all = [] {
        QHash<QString, Shape> h;
        for (const Tbl& table : tables()) h.insert(table.name, Shape{table.allCols(), rulesOf(table)});
        return h;
    }();
    return *all.find(t.name);
}

bool isWorkedOut(const Col& c) { return c.type == T::integer && c.workedOut; }

bool isStampColumn(const Col& c) {
    return c.name == QLatin1String("created_at") || c.name == QLatin1String("updated_at");
}

}  // namespace

PulledRowCheck::PulledRowCheck(AppDb& db, QString unit) : db_(db), unit_(std::move(unit)) {
    // Stamps are compared as text, which is time order in the store's form.
    const QDateTime dayAhead =
        QDateTime::fromMSecsSinceEpoch(storeClock().nowMicros() / 1000, Qt::UTC).addDays(1);
    latest_ = dayAhead.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("999Z");
}

Args PulledRowCheck::values(const Tbl& t, const Row& row) {
    const auto refuse = [&](const QString& why) -> AppError {
        return AppError(QStringLiteral("The server sent a ") + QString(t.name).replace(QLatin1Char('_'), QLatin1Char(' ')) +
                        QStringLiteral(" row that cannot be stored: ") + why + QLatin1Char('.'));
    };
    const Shape& shape = shapeOf(t);
    // A void row counts in no total, and an older version's row that the
    // shop voided because it held a value past the bounds must reach every
    // PC as void: its amounts and quantities are taken as they are, their
    // kind still checked.
    const bool voided = row.value(QStringLiteral("is_void")).toLongLong() == 1 && t.hasColumn(QStringLiteral("is_void"));
    Args args;
    args.reserve(shape.cols.size());
    for (const Col& c : shape.cols) {
        QVariant v = row.value(c.name);
        if (!v.isValid() || v.isNull()) {
            if (!c.nullable) throw refuse(c.name + QStringLiteral(" is empty"));
            args << QVariant();
            continue;
        }
        const int type = v.typeId();
        const bool integral = type == QMetaType::LongLong || type == QMetaType::Int;
        switch (c.type) {
        case T::integer: {
            const bool worked = isWorkedOut(c);
            const QString ceiling = isCount(c) ? QStringLiteral(" is beyond 1,000,000,000")
                                    : worked   ? QStringLiteral(" is beyond Rs 1,000,000,000,000")
                                               : QStringLiteral(" is beyond Rs 1,000,000,000");
            if (type == QMetaType::Double) {
                // 5.0 is the whole number 5; 1.5 is no amount in paisa.
                const double d = v.toDouble();
                if (voided && std::trunc(d) == d) break;
                if (!std::isfinite(d) || std::trunc(d) != d) throw refuse(c.name + QStringLiteral(" is not a whole number"));
                if (!(std::fabs(d) <= double(worked ? limits::kMaxWorkedOut : limits::kMaxAmount)))
                    throw refuse(c.name + ceiling);
                v = qint64(d);
            } else if (!integral) {
                throw refuse(c.name + QStringLiteral(" is not a whole number"));
            }
            if (voided) break;
            const qint64 n = v.toLongLong();
            const bool within = isCount(c) ? limits::isPieces(n) : worked ? limits::isWorkedOut(n) : limits::isAmount(n);
            if (!within) throw refuse(c.name + ceiling);
            break;
        }
        case T::qty:
            if (voided && (integral || (type == QMetaType::Double && !std::isnan(v.toDouble())))) break;
            if (!integral && !(type == QMetaType::Double && std::isfinite(v.toDouble())))
                throw refuse(c.name + QStringLiteral(" is not a number"));
            if (!limits::isQty(v.toDouble())) throw refuse(c.name + QStringLiteral(" is beyond 1,000,000,000"));
            break;
        case T::text:
        case T::date:
        case T::ts:
            if (type != QMetaType::QString) throw refuse(c.name + QStringLiteral(" is not text"));
            if (c.type == T::date && !limits::isDate(v.toString()))
                throw refuse(c.name + QStringLiteral(" is not a real date"));
            if (c.name == QLatin1String("month") && !limits::isMonth(v.toString()))
                throw refuse(c.name + QStringLiteral(" is not a real month"));
            if (c.type == T::ts && !limits::isStamp(v.toString()))
                throw refuse(c.name + QStringLiteral(" is not a time stamp"));
            // A stamp far ahead would win over every later edit, and a row
            // listed by its age would sort after all others.
            if (isStampColumn(c) && v.toString() > latest_)
                throw refuse(c.name + QStringLiteral(" is more than a day ahead of this PC's clock"));
            break;
        }
        args << v;
    }
    const Rules& r = shape.rules;
    if (!r.sql.isEmpty()) {
        Args used;
        used.reserve(r.params.size());
        for (const int i : r.params) used << args[i];
        qint64 broken = 0;
        db_.each(r.sql, used, [&](const AppDb::Cells& cells) { broken = cells.integer(0); });
        if (broken > 0) throw refuse(r.breach.value(broken - 1));
    }
    // units has no unit_id: its own id is the unit.
    const QString owner = t.hasColumn(QStringLiteral("unit_id")) ? row.value(QStringLiteral("unit_id")).toString()
                                                                 : row.value(QStringLiteral("id")).toString();
    if (owner != unit_) throw refuse(QStringLiteral("it belongs to another unit"));
    return args;
}

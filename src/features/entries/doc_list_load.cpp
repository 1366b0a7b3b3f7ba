/*
 * Splits a period into slices of days and has DocList::readOlder append each one, going from the
 * newest day back to the oldest. Each step sizes its slice from the days and rows read before it,
 * so one loader must stay with one list until done.
 */
#include "doc_list_load.h"

#include "doc_list.h"

#include <QElapsedTimer>
#include <algorithm>

DocListLoad::DocListLoad(const QString& from, const QString& to, int sliceRows, int budgetMs)
    : fromText_(from), toText_(to), sliceRows_(std::max(1, sliceRows)), budgetMs_(budgetMs) {
    from_ = QDate::fromString(from, Qt::ISODate);
    to_ = QDate::fromString(to, Qt::ISODate);
    // The dates are compared as text in the query, so text that does not come back unchanged from
    // QDate is passed on as it stands.
    whole_ = !from_.isValid() || !to_.isValid() || from_ > to_ || from_.toString(Qt::ISODate) != from ||
             to_.toString(Qt::ISODate) != to;
    next_ = to_;
    done_ = false;
}

qsizetype DocListLoad::step(AppDb& db, DocList& list) {
    if (done_) return 0;
    if (whole_) {
        done_ = true;
        ++slices_;
        return list.readOlder(db, fromText_, toText_);
    }
    QDate start;
    if (slices_ == 0) {
        start = from_.daysTo(to_) < kOneRead ? from_ : next_.addDays(-(kFirstDays - 1));
    } else {
        const qint64 read = next_.daysTo(to_);  // the days read so far
        qint64 span = rows_ > 0 ? qint64(double(sliceRows_) * double(read) / double(rows_)) : 2 * span_;
        // 700 rows in the first 7 days suggest 50 days for 5000 rows, but the limit makes it 28.
        span = std::clamp<qint64>(span, 1, std::max<qint64>(1, 4 * span_));
        start = next_.addDays(-(span - 1));
    }
    if (start < from_) start = from_;
    QElapsedTimer took;
    took.start();
    const qsizetype n = list.readOlder(db, start.toString(Qt::ISODate), next_.toString(Qt::ISODate));
    if (budgetMs_ > 0 && n >= 100) {
        // Halfway from the rows it has to those that would have taken the
        // budget at this slice's pace.
        const double fit = double(n) * budgetMs_ * 1e6 / double(std::max<qint64>(took.nsecsElapsed(), 1));
        // With 5000 set and 1000 rows read in 10 ms of a 20 ms budget, 2000 would fit, giving
        // 3500.
        sliceRows_ = int(std::clamp((sliceRows_ + fit) / 2, 500.0, 50000.0));
    }
    span_ = start.daysTo(next_) + 1;
    rows_ += n;
    ++slices_;
    next_ = start.addDays(-1);
    done_ = start == from_;
    return n;
}

void DocListLoad::first(AppDb& db, DocList& list, int firstRows) {
    while (!done_ && list.rows().size() < firstRows) step(db, list);
}

double DocListLoad::progress() const {
    if (done_) return 1;
    if (whole_ || slices_ == 0) return 0;
    return double(next_.daysTo(to_)) / double(from_.daysTo(to_) + 1);
}

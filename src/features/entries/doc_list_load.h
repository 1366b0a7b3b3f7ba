#pragma once
#include <QDate>
#include <QString>

class AppDb;
class DocList;

// Reads a list's period in slices of whole days, newest first, so that the
// first screenful shows at once and the rest of a long period is read in
// steps the event loop runs between. Every day falls in one slice and the
// slices follow each other in the list's order, so the rows kept at the end
// are those of one read of the whole period.
//
// A period of up to a month is one slice. Of a longer one, the first slice
// is its last week; each later one spans as many
// days as should hold about sliceRows rows at the rate read so far (at most
// four times the span before, at least one day; twice the span before while
// no row has come). With a budget,
// sliceRows follows the time the slices take, so that one takes about the
// budget on this machine as it is loaded now.
class DocListLoad {
public:
    static constexpr int kSliceRows = 5000;
    // A first screenful, and some to scroll.
    static constexpr int kFirstRows = 100;
    // What one slice may take on the event loop, in milliseconds.
    static constexpr int kBudgetMs = 20;
    // A period of fewer days is read in one slice.
    static constexpr int kOneRead = 31;
    // The days of a longer period's first slice.
    static constexpr int kFirstDays = 7;

    // Nothing to read.
    DocListLoad() = default;
    DocListLoad(const QString& from, const QString& to, int sliceRows = kSliceRows, int budgetMs = 0);

    bool done() const { return done_; }
    // Reads the next slice into the list; returns the rows it added.
    qsizetype step(AppDb& db, DocList& list);
    // Reads slices until the list holds firstRows rows or the period is read.
    void first(AppDb& db, DocList& list, int firstRows = kFirstRows);
    // The share of the period's days read, from 0 to 1.
    double progress() const;
    int slicesRead() const { return slices_; }

private:
    QString fromText_, toText_;
    QDate from_, to_;
    QDate next_;  // the newest day not read yet
    bool whole_ = false;  // not a period of real days: read in one go
    bool done_ = true;
    int sliceRows_ = kSliceRows;
    int budgetMs_ = 0;
    qint64 span_ = 0;  // the days of the last slice
    qint64 rows_ = 0;  // rows read so far
    int slices_ = 0;
};

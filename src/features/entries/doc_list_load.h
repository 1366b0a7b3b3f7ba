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
// The first slice is the newest month of the period; each later one spans
// as many days as should hold about sliceRows rows at the rate read so far
// (at most four times the span before, at least one day).
class DocListLoad {
public:
    static constexpr int kSliceRows = 6000;
    // A first screenful, and some to scroll.
    static constexpr int kFirstRows = 100;

    // Nothing to read.
    DocListLoad() = default;
    DocListLoad(const QString& from, const QString& to, int sliceRows = kSliceRows);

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
    qint64 span_ = 0;  // the days of the last slice
    qint64 rows_ = 0;  // rows read so far
    int slices_ = 0;
};

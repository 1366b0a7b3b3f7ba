#pragma once
#include "data/app_db.h"
#include "data/app_error.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The rules every posted database keeps, checked after each scenario step:
// no document whose live journal lines fail to balance; the stock accounts
// 1200, 1210 and 1220 equal the values of the live material, cut-goods and
// ready-goods moves; no live bucket below zero and no value left in an empty
// bucket; each balance table equals the sums of the live rows it keeps,
// both ways. Returns one sentence per broken rule (empty when all hold).
QStringList brokenInvariants(AppDb& db);

// Row counts of every table (synced and local), the document counters and a
// few sums of the ledgers: what a refused posting must leave unchanged.
struct DbSnapshot {
    QMap<QString, QString> values;
    bool operator==(const DbSnapshot& o) const { return values == o.values; }
};
DbSnapshot snapshot(AppDb& db);
// The entries that differ, for a readable failure.
QString diff(const DbSnapshot& before, const DbSnapshot& after);

#define EXPECT_INVARIANTS(db)                                       \
    do {                                                            \
        const QStringList broken_ = brokenInvariants(db);           \
        EXPECT_TRUE(broken_.isEmpty()) << broken_.join("\n").toStdString(); \
    } while (0)

// Runs a call that must be refused with exactly that sentence and must leave
// the database as it was (rows, counters) with the invariants intact.
template <class F>
void expectRefused(AppDb& db, const QString& sentence, F&& call) {
    const DbSnapshot before = snapshot(db);
    try {
        call();
        ADD_FAILURE() << "not refused; expected: " << sentence.toStdString();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message().toStdString(), sentence.toStdString());
    }
    const DbSnapshot after = snapshot(db);
    EXPECT_TRUE(before == after) << diff(before, after).toStdString();
    EXPECT_EQ(db.txDepth(), 0);
    EXPECT_INVARIANTS(db);
}

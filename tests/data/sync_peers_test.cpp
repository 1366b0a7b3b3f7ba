// Two PCs that edit the same row, through a server that keeps the values
// last pushed for a row (an older edit that reaches it last stays there).
#include "data/sync_service.h"

#include "support/sync_peers.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class SyncPeers : public TwoPcs {
protected:
    void SetUp() override {
        server.keepsLastPushed = true;
        joinBoth();
        // One colour that both PCs hold, nothing waiting on either.
        id = color(*a, "Red");
        ASSERT_EQ(sync(svcA), std::nullopt);
        ASSERT_EQ(sync(svcB), std::nullopt);
        ASSERT_EQ(b->get("colors", id).text("name"), QStringLiteral("Red"));
        ASSERT_EQ(waiting(), 0);
    }
    void rename(AppDb& db, const QString& name) {
        db.tx([&] { db.update("colors", id, Row{{"name", name}}); });
    }
    QString nameOn(AppDb& db) { return db.get("colors", id).text("name"); }
    QString nameOnServer() {
        return server.storedRows().value("colors/" + id).value("row").toObject().value("name").toString();
    }
    qint64 waiting() { return svcA.store().pendingCount() + svcB.store().pendingCount(); }
    // Both PCs sync in turn a few times: nothing is waiting afterwards and
    // no further row is pushed.
    void expectSettled() {
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(sync(svcA), std::nullopt);
            ASSERT_EQ(sync(svcB), std::nullopt);
        }
        const qsizetype pushes = server.pushed.size();
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(sync(svcA), std::nullopt);
            ASSERT_EQ(sync(svcB), std::nullopt);
        }
        EXPECT_EQ(waiting(), 0);
        EXPECT_EQ(server.pushed.size(), pushes) << "rows still go back and forth";
    }

    QString id;
};

// B's edit is older than A's. Whichever reaches the server last, the
// server and both PCs end with A's newer edit.
TEST_F(SyncPeers, TheNewestEditReachesTheServerAndEveryPcInEitherOrder) {
    for (const bool olderLast : {true, false}) {
        const std::string label = olderLast ? "older edit pushed last" : "newer edit pushed last";
        const QString older = QStringLiteral("B's edit ") + (olderLast ? "1" : "2");
        const QString newer = QStringLiteral("A's edit ") + (olderLast ? "1" : "2");
        rename(*b, older);
        rename(*a, newer);
        ASSERT_LT(b->get("colors", id).text("updated_at"), a->get("colors", id).text("updated_at"));
        SyncService& first = olderLast ? svcA : svcB;
        SyncService& last = olderLast ? svcB : svcA;
        ASSERT_EQ(sync(first), std::nullopt) << label;
        ASSERT_EQ(sync(last), std::nullopt) << label;
        if (olderLast) {
            // The server now holds B's older edit; A, pulling it, keeps its
            // own and queues it again.
            EXPECT_EQ(nameOnServer(), older);
            ASSERT_EQ(sync(svcA), std::nullopt);
            EXPECT_EQ(nameOn(*a), newer);
            EXPECT_EQ(svcA.store().pendingCount(), 1) << label;
        }

        expectSettled();
        EXPECT_EQ(nameOnServer(), newer) << label;
        EXPECT_EQ(nameOn(*a), newer) << label;
        EXPECT_EQ(nameOn(*b), newer) << label;
        EXPECT_EQ(rowsOf(*a), rowsOf(*b)) << label;
        EXPECT_EQ(rowsOf(*a), rowsOfServer()) << label;
    }
}

// Both edits carry the same time: each PC keeps its own row, and neither
// sends it again.
TEST_F(SyncPeers, ATieKeepsEachPcsOwnRowAndSendsNothingBack) {
    FixedClock same(QDateTime(QDate(2026, 6, 1), QTime(11, 0), Qt::UTC));
    setClock(&same);
    rename(*a, "A's edit");
    rename(*b, "B's edit");
    setClock(&clock);
    ASSERT_EQ(a->get("colors", id).text("updated_at"), b->get("colors", id).text("updated_at"));

    ASSERT_EQ(sync(svcA), std::nullopt);
    ASSERT_EQ(sync(svcB), std::nullopt);
    expectSettled();

    EXPECT_EQ(nameOn(*a), QStringLiteral("A's edit"));
    EXPECT_EQ(nameOn(*b), QStringLiteral("B's edit"));
    EXPECT_EQ(nameOnServer(), QStringLiteral("B's edit"));
}

}  // namespace

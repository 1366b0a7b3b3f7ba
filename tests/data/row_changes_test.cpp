// The rows of followed tables that the store keeps by rowid: what changed
// since a count, and none once that is not known (a delete, more changes
// than are kept, a table followed only later).
#include "data/app_db.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

namespace {

class RowChanges : public ::testing::Test {
protected:
    void SetUp() override { db->execScript("CREATE TABLE t (x INTEGER); CREATE TABLE u (x INTEGER)"); }
    qint64 count(const char* table) { return db->changesTo({table}); }
    qint64 add(const char* table, qint64 x) {
        db->exec(QStringLiteral("INSERT INTO %1 (x) VALUES (?)").arg(QLatin1String(table)), {x});
        return db->intOf("SELECT last_insert_rowid()");
    }
    TempDb db;
};

TEST_F(RowChanges, AFollowedTableGivesTheRowsChangedSinceACount) {
    const qint64 before = count("t");
    EXPECT_FALSE(db->changedRows("t", before - 1).has_value()) << "changes from before it was followed";
    db->followRows({"t"});
    const qint64 first = add("t", 1);
    const qint64 start = count("t");
    const qint64 second = add("t", 2);
    db->exec("UPDATE t SET x = 3 WHERE rowid = ?", {first});
    add("u", 1);
    EXPECT_EQ(db->changedRows("t", start), (QList<qint64>{second, first}));
    EXPECT_EQ(db->changedRows("t", before), (QList<qint64>{first, second, first}));
    EXPECT_EQ(db->changedRows("t", count("t")), QList<qint64>{});
    EXPECT_FALSE(db->changedRows("u", count("u") - 1).has_value()) << "not followed";

    // A delete makes what changed since before it unknown, not after it.
    db->exec("DELETE FROM t WHERE rowid = ?", {second});
    const qint64 afterDelete = count("t");
    EXPECT_FALSE(db->changedRows("t", start).has_value());
    const qint64 third = add("t", 4);
    EXPECT_EQ(db->changedRows("t", afterDelete), QList<qint64>{third});
}

TEST_F(RowChanges, OnlyTheLatestChangesAreKept) {
    db->followRows({"t"});
    const qint64 start = count("t");
    db->tx([&] {
        for (qint64 i = 0; i < 2 * AppDb::kKeptRowChanges; ++i) add("t", i);
    });
    EXPECT_FALSE(db->changedRows("t", start).has_value());
    const qint64 recent = count("t") - 10;
    const auto rows = db->changedRows("t", recent);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 10);
    EXPECT_EQ(rows->last(), db->intOf("SELECT MAX(rowid) FROM t"));
}

}  // namespace

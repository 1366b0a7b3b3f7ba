// A closed page gives back what it read: a moment after the page goes, the
// database's cache holds none of the pages the page's reads filled it with,
// and the statements it ran are no longer kept prepared.
#include "core/app.h"
#include "core/change_follower.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

bool keepsStatements(AppDb& db) { return sqlite3_next_stmt(db.handle(), nullptr) != nullptr; }

int cacheBytes(AppDb& db) {
    int used = 0, highest = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

TEST(MemoryRelease, TheCacheAPageFilledIsGivenBackOnceThePageCloses) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    App app(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
    AppDb& db = app.db();
    db.execScript("CREATE TABLE filler (x TEXT)");
    db.tx([&] {
        for (int i = 0; i < 4000; ++i) db.exec("INSERT INTO filler VALUES (?)", {QString(200, QChar(u'a' + i % 26))});
    });
    auto page = std::make_unique<QWidget>();
    new ChangeFollower(app, page.get(), [] {});
    db.query("SELECT * FROM filler");
    const int filled = cacheBytes(db);
    ASSERT_GT(filled, 500000);

    // Kept while the page is open, and for a page opened again at once.
    QTest::qWait(50);
    EXPECT_EQ(cacheBytes(db), filled);
    page.reset();
    QTest::qWait(50);
    EXPECT_EQ(cacheBytes(db), filled);
    EXPECT_TRUE(keepsStatements(db));
    QTest::qWait(1200);
    EXPECT_LT(cacheBytes(db), filled / 10);
    EXPECT_FALSE(keepsStatements(db));
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM filler"), 4000);
}

}  // namespace

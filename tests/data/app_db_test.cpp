/*
 * Runs AppDb against real SQLite files: opening, refusing and completing files, binding and
 * reading values, transactions, restoring, and inserts and updates checked by the catalogue. The
 * Open tests build their own files in a temporary folder, some with plain SQLite, and then look at
 * what opening did to them. The other tests share a fixture that installs a fixed clock and enters
 * a unit before each test, so generated times compare exactly and inserts find the unit they need.
 * The unique key tests extend that fixture with rows to clash with. Expected failures fall into
 * three kinds: AppError with a sentence for the user, DbError from SQLite, and std::logic_error
 * for wrong use of the class.
 */
#include "data/app_db.h"
#include "data/balances.h"
#include "data/clock.h"
#include "data/schema.h"

#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Turns an expected AppError into its message, so one EXPECT_EQ checks both that it was thrown and
// what it says. When nothing is thrown the marker text comes back and matches no expected
// sentence. Exceptions of other types pass through to the caller.
template <class F>
QString appErrorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no AppError>");
}

// Makes a database file with plain SQLite, outside the store.
void rawDb(const QString& path, const char* sql) {
    sqlite3* h = nullptr;
    // ASSERT_EQ returns from the function it stands in, so this helper has to be void, and a
    // failure here does not stop the calling test.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    // Closed here so that no second connection holds the file when the test opens the same path.
    sqlite3_close(h);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the permission bits and masks off the file type, so a regular file with st_mode 0100600
// gives 0600. The -1 for a failed stat equals no mode a test expects.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Month, day, hour, minute and second have one digit each, so the expected texts also show the
// zero padding: 2025-01-07T09:05:03.
const QDateTime kT0(QDate(2025, 1, 7), QTime(9, 5, 3), Qt::UTC);

class Store : public ::testing::Test {
protected:
    // The clock is installed before giveUnit makes the first write. A derived fixture must call
    // this before it inserts rows of its own.
    void SetUp() override {
        setClock(&clock);
        unit = giveUnit(db());
    }
    // setClock holds the address of a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    void TearDown() override { setClock(nullptr); }
    AppDb& db() { return *temp; }

    // Returns the id of the new row.
    QString color(const QString& name) { return db().insert("colors", Row{{"name", name}}); }
    // The table name is joined into the SQL because SQLite cannot bind a name as a parameter. Pass
    // fixed names here, not data.
    qint64 count(const QString& table) { return db().intOf("SELECT COUNT(*) FROM " + table); }

    FixedClock clock{kT0};
    TempDb temp;
    QString unit;
};

// --- opening

TEST(Open, NewFileGetsWholeSchemaPragmasAndPrivateModes) {
    QTemporaryDir dir;
    // Three folder levels that do not exist yet, so opening has to create each of them.
    const QString folder = dir.filePath("made/by/store");
    const QString path = folder + "/unit.db";
    auto db = AppDb::open(path);

    EXPECT_EQ(db->userVersion(), 1);
    // The filter leaves out SQLite's own objects, such as the automatic indexes behind primary
    // keys. The rest must equal the number of DDL statements, which holds as long as each
    // statement creates one object.
    EXPECT_EQ(db->intOf("SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"),
              sqliteDdl().size() + balances::ddl().size());
    EXPECT_FALSE(db->needsBalances());
    // Apart from journal_mode, which WAL stores in the file, these settings belong to the
    // connection, so every opening has to make them again. The integers are qint64 because that is
    // the type in which scalar returns them.
    const struct {
        const char* pragma;
        QVariant value;
    } pragmas[] = {
        {"PRAGMA foreign_keys", qint64(1)},
        {"PRAGMA journal_mode", QString("wal")},
        {"PRAGMA synchronous", qint64(2)},
        {"PRAGMA busy_timeout", qint64(5000)},
        {"PRAGMA recursive_triggers", qint64(1)},
        {"PRAGMA temp_store", qint64(2)},
    };
    for (const auto& p : pragmas) EXPECT_EQ(db->scalar(p.pragma), p.value) << p.pragma;

    EXPECT_EQ(modeOf(path), 0600);
    // Checked while db is still open, since SQLite normally deletes the -wal file when the last
    // connection closes.
    EXPECT_EQ(modeOf(path + "-wal"), 0600);
    for (const QString& f : {folder, dir.filePath("made/by"), dir.filePath("made")})
        EXPECT_EQ(modeOf(f), 0700) << f.toStdString();
}

TEST(Open, ReopeningKeepsDataAndRepairsNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.db");
    {
        // The block closes the first connection, so the value read below comes from the file.
        auto db = AppDb::open(path);
        db->setSetting("k", "v");
    }
    auto db = AppDb::open(path);
    EXPECT_EQ(db->setting("k"), QString("v"));

    // A version 1 file that lacks tables is refused, not repaired.
    const QString bare = dir.filePath("bare.db");
    // Version 1 tells open that the schema is already there, although the file has none of its
    // tables.
    rawDb(bare, "PRAGMA user_version = 1; CREATE TABLE t (x);");
    try {
        AppDb::open(bare);
        ADD_FAILURE() << "opened";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("The data file is incomplete (missing: units, accounts, "))
            << e.message().toStdString();
    }
    // Opening read-only accepts the incomplete file. That gives a way to look inside, and the
    // count of 0 shows that the refused opening created no units table.
    auto b = AppDb::openReadOnly(bare);
    EXPECT_EQ(b->intOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'units'"), 0);
}

TEST(Open, AddsTheIndexesAFileOfAnEarlierBuildLacks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.db");
    auto indexes = [](AppDb& db) {
        QStringList out;
        for (const Row& r : db.query("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_sales_%' "
                                     "ORDER BY name"))
            out << r.text("name");
        return out;
    };
    {
        auto db = AppDb::open(path);
        ASSERT_TRUE(indexes(*db).contains("ix_sales_4"));
        // The version stays 1 after this, so the file looks current and just lacks one index.
        // Unlike a missing table, that is put back on the next opening.
        db->execScript("DROP INDEX ix_sales_4");
    }
    auto db = AppDb::open(path);
    EXPECT_EQ(indexes(*db), QStringList({"ix_sales_1", "ix_sales_2", "ix_sales_3", "ix_sales_4"}));
    // The walk-in phone look-up of the counter is a search of that index.
    QStringList plan;
    // The argument is needed although EXPLAIN QUERY PLAN does not run the select, because query
    // refuses arguments that do not match the marks in number.
    for (const Row& r : db->query("EXPLAIN QUERY PLAN SELECT walkin_name FROM sales WHERE walkin_phone = ? AND "
                                  "walkin_name IS NOT NULL ORDER BY created_at DESC LIMIT 1",
                                  {"03001234567"}))
        plan << r.text("detail");
    // SEARCH with walkin_phone=? means that SQLite seeks by phone in the index. A plan that scans
    // the table, or uses another index, has a different text and fails here.
    EXPECT_TRUE(plan.join("\n").contains("SEARCH sales USING INDEX ix_sales_4 (walkin_phone=?)")) << plan.join("\n").toStdString();
}

TEST(Open, NewerVersionIsRefusedAndLeftUntouched) {
    QTemporaryDir dir;
    const QString path = dir.filePath("newer.db");
    // Version 2 is one above the version a new file gets.
    rawDb(path, "CREATE TABLE later (x); INSERT INTO later VALUES (1); PRAGMA user_version = 2;");
    const QByteArray before = bytesOf(path);

    EXPECT_EQ(appErrorOf([&] { AppDb::open(path); }),
              "This database was made by a newer version. Please update the app.");
    // Switching a file to WAL rewrites bytes in its header, so open has to check the version
    // before it sets the journal mode. Doing it the other way round would change a file it then
    // refuses.
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
}

TEST(Open, FailedSchemaLeavesNothingBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath("clash.db");
    // A table of the schema's name already there: creation fails half way.
    rawDb(path, "CREATE TABLE local_settings (other);");
    // The file has version 0, so open starts to create the schema and meets the existing
    // local_settings. The clash surfaces as a DbError, not as a sentence for the user.
    EXPECT_THROW(AppDb::open(path), DbError);

    // Looked at through plain SQLite, because AppDb::open would try to create the schema again.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Two subselects put the object count and the version into one row. A count of 1 with version
    // 0 shows that the tables made before the clash were undone and the version was not raised.
    sqlite3_prepare_v2(h, "SELECT (SELECT COUNT(*) FROM sqlite_master), (SELECT user_version FROM pragma_user_version)",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);  // only the table that was there
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// (A file that is no database gets the damaged file's sentence: see
// damaged_file_test.)
TEST(Open, BadPathsGiveErrorsThatAreNotUserSentences) {
    QTemporaryDir dir;
    // A file where the folder should be.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        // The path leads through a regular file, so the folder for the database cannot be created.
        AppDb::open(dir.filePath("blocker/sub/unit.db"));
        ADD_FAILURE() << "opened";
    } catch (const AppError&) {
        // An AppError carries text meant for the user, so here it fails the test. Any other
        // std::exception ends in the empty handler below, and that is the pass.
        ADD_FAILURE() << "AppError";
    } catch (const std::exception&) {
    }
}

TEST(Open, ReadOnlyConnectionReadsButCannotWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.db");
    // The temporary connection is destroyed at the end of this statement, so the file is closed
    // before the read-only opening.
    AppDb::open(path)->setSetting("k", "v");
    auto ro = AppDb::openReadOnly(path);
    EXPECT_EQ(ro->setting("k"), QString("v"));
    EXPECT_THROW(ro->setSetting("k", "w"), DbError);
    EXPECT_THROW(AppDb::openReadOnly(dir.filePath("missing.db")), DbError);
    // A read-only opening must not create the file it fails to find.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.db")));
}

// --- statements and values

TEST_F(Store, ValuesBindAndReturnByStorageClass) {
    // Integers come back as qint64 whatever went in: int -7 returns as qint64 -7 and true as
    // qint64 1. An empty string stays text and does not turn into null.
    const struct {
        QVariant in;
        const char* sqlType;
        QVariant out;
    } cases[] = {
        {QVariant(qint64(1) << 40), "integer", QVariant(qint64(1) << 40)},
        {QVariant(int(-7)), "integer", QVariant(qint64(-7))},
        {QVariant(2.5), "real", QVariant(2.5)},
        {QVariant(QString("Kurta ✓")), "text", QVariant(QString("Kurta ✓"))},
        {QVariant(QString("")), "text", QVariant(QString(""))},
        {QVariant(true), "integer", QVariant(qint64(1))},
        {QVariant(false), "integer", QVariant(qint64(0))},
        {QVariant(), "null", QVariant()},
    };
    for (const auto& c : cases) {
        // ?1 appears twice but is one parameter, so a single argument gives both the storage class
        // and the value.
        const Row r = *db().first("SELECT typeof(?1) AS t, ?1 AS v", {c.in});
        EXPECT_EQ(r.text("t"), c.sqlType) << c.in.toString().toStdString();
        EXPECT_EQ(r["v"], c.out) << c.sqlType;
        // QVariant can compare numbers of different types as equal, for example int 1 and qint64
        // 1, so the type has to be checked on its own.
        EXPECT_EQ(r["v"].typeId(), c.out.typeId()) << c.sqlType;
    }
    // A REAL column gives a real even for a whole number.
    const QString m = db().insert("materials", Row{{"name", "Lawn"}, {"uom", "meter"}, {"min_qty", qint64(5)}});
    EXPECT_EQ(db().get("materials", m)["min_qty"].typeId(), QMetaType::Double);
}

TEST_F(Store, RowsKeepResultOrder) {
    // The names are out of alphabetical order on purpose of the check: a sorted map would give a,
    // b, c. In a UNION the first select names the columns, so the second row 6, 4, 5 has a = 4.
    const Rows rows = db().query("SELECT 3 AS c, 1 AS a, 2 AS b UNION ALL SELECT 6, 4, 5");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].keys(), QStringList({"c", "a", "b"}));
    EXPECT_EQ(rows[1].integer("a"), 4);
    // With no row at all, first gives an empty optional and scalar a null value, and neither
    // throws.
    EXPECT_FALSE(db().first("SELECT 1 WHERE 0").has_value());
    EXPECT_TRUE(db().scalar("SELECT 1 WHERE 0").isNull());
}

// A text repeated down a column is kept once; every row still holds its
// own value, of its own storage class.
TEST_F(Store, RepeatedTextsGiveEachRowItsOwnValue) {
    // The neighbours are near misses for a store of repeated texts: a trailing blank, a missing
    // accent, NULL beside an empty text, integer 10 beside text '10'. The last two differ as text,
    // yet the code points of the first, C3 and A9, are the UTF-8 bytes of the second, so mixing up
    // the encodings would make them look the same.
    const Rows rows = db().query(
        "SELECT * FROM (VALUES ('Shop', 1), ('Shop', 2), ('Shop ', 3), ('Caf\u00e9', 4), ('Caf\u00e9', 5), "
        "('Cafe', 6), (NULL, 7), ('', 8), ('', 9), (10, 10), ('10', 11), ('10', 12), ('\u00c3\u00a9', 13), "
        "('\u00e9', 14))");
    QStringList got;
    for (const Row& r : rows) {
        const QVariant v = r.values()[0];
        // The type name in front keeps apart values that print alike: integer 10 gives
        // qlonglong:10 and text '10' gives QString:10.
        got << (v.isNull() ? QString("NULL") : QString(v.typeName()) + ":" + v.toString());
    }
    EXPECT_EQ(got.join('|'), QString("QString:Shop|QString:Shop|QString:Shop |QString:Caf\u00e9|QString:Caf\u00e9|"
                                     "QString:Cafe|NULL|QString:|QString:|qlonglong:10|QString:10|QString:10|"
                                     "QString:\u00c3\u00a9|QString:\u00e9"));
}

TEST_F(Store, IntOfCutsTowardZero) {
    // No row and NULL both count as 0. Cutting toward zero makes -2.9 into -2, where rounding down
    // would give -3. Text is not converted but refused with std::logic_error.
    const struct {
        const char* sql;
        qint64 want;
    } cases[] = {
        {"SELECT 1 WHERE 0", 0}, {"SELECT NULL", 0}, {"SELECT 2.9", 2}, {"SELECT -2.9", -2}, {"SELECT 41", 41},
    };
    for (const auto& c : cases) EXPECT_EQ(db().intOf(c.sql), c.want) << c.sql;
    EXPECT_THROW(db().intOf("SELECT 'x'"), std::logic_error);
}

TEST_F(Store, OneStatementPerCall) {
    EXPECT_THROW(db().exec("INSERT INTO local_settings VALUES ('a', '1'); INSERT INTO local_settings VALUES ('b', '2')"),
                 std::logic_error);
    EXPECT_THROW(db().query("SELECT 1; SELECT 2"), std::logic_error);
    // Neither key exists, so the call was refused before its first statement ran. Running that one
    // and then complaining would have left 'a' behind.
    EXPECT_FALSE(db().setting("a"));
    EXPECT_FALSE(db().setting("b"));
    // Trailing semicolons, blanks and comments are no second statement.
    EXPECT_EQ(db().intOf("SELECT 5;  ;\n"), 5);
    EXPECT_EQ(db().intOf("SELECT 6; -- six"), 6);
    // Blanks may follow a statement, but a call with nothing else in it has no statement to run
    // and is refused.
    EXPECT_THROW(db().exec("   "), std::logic_error);
    // Arguments must match the marks.
    EXPECT_THROW(db().query("SELECT ?, ?", {1}), std::logic_error);
    EXPECT_THROW(db().query("SELECT 1", {1}), std::logic_error);
}

TEST_F(Store, ExecCountsChangedRowsAndScriptRunsSeveral) {
    db().execScript("INSERT INTO local_settings VALUES ('a', '1'); INSERT INTO local_settings VALUES ('b', '2');");
    EXPECT_EQ(db().exec("UPDATE local_settings SET value = 'x' WHERE key IN (?, ?)", {"a", "b"}), 2);
    EXPECT_EQ(db().changes(), 2);
    // SQLite's change counter still holds the 2 of the update after a select, so exec must not
    // simply pass that counter on for a statement that reads.
    EXPECT_EQ(db().exec("SELECT * FROM local_settings"), 0);
    EXPECT_EQ(db().exec("DELETE FROM local_settings WHERE key = ?", {"none"}), 0);
}

// Giving memory back finalises the statements kept prepared, but not one
// that is being read from; each runs again as before, prepared anew.
TEST_F(Store, ReleasingMemoryDropsKeptStatementsButNotOneBeingRead) {
    // Counts the statements open on the connection by asking SQLite itself, so the result does not
    // depend on AppDb's own bookkeeping.
    auto prepared = [&] {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db().handle(), nullptr); st; st = sqlite3_next_stmt(db().handle(), st))
            ++n;
        return n;
    };
    color("red");
    color("blue");
    EXPECT_EQ(count("colors"), 2);
    // The insert and count calls are finished, so whatever is still prepared here is kept for
    // reuse.
    ASSERT_GT(prepared(), 0);
    db().releaseMemory();
    EXPECT_EQ(prepared(), 0);

    QStringList names;
    db().each("SELECT name FROM colors ORDER BY name", {}, [&](const AppDb::Cells& cells) {
        // Called in the middle of each row: finalising the running select would break both the
        // read of the cells below and the step to the next row. The one statement left is that
        // select.
        db().releaseMemory();
        EXPECT_EQ(prepared(), 1);
        names << cells.value(0).toString();
    });
    EXPECT_EQ(names, (QStringList{"blue", "red"}));
    EXPECT_EQ(count("colors"), 2);
    color("green");
    EXPECT_EQ(count("colors"), 3);
}

// Row changes counted per table: inserts, updates, deletes and the rows
// triggers write; reads count nothing, and neither do other tables.
TEST_F(Store, RowChangesAreCountedPerTable) {
    // Starting values, because the fixture has already written rows. The checks below compare
    // differences from these.
    const qint64 colors = db().changesTo({"colors"}), sizes = db().changesTo({"sizes"});
    const qint64 outbox = db().changesTo({"sync_outbox"});
    const QString red = color("Red");
    db().tx([&] { db().update("colors", red, Row{{"name", "Rose"}}); });
    db().query("SELECT * FROM colors");
    // One insert and one update make 2, and the select in between adds nothing.
    EXPECT_EQ(db().changesTo({"colors"}), colors + 2);
    EXPECT_EQ(db().changesTo({"sizes"}), sizes);
    EXPECT_GT(db().changesTo({"sync_outbox"}), outbox) << "the sync triggers' rows count for their table";
    // For several tables the result is the sum of their counts.
    EXPECT_EQ(db().changesTo({"colors", "sizes"}), colors + 2 + sizes);
    // A write rolled back still counts: the count only says what may have
    // changed.
    EXPECT_THROW(db().tx([&] {
        color("Blue");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(db().changesTo({"colors"}), colors + 3);
}

TEST_F(Store, DatabaseErrorsPassOnWithSqliteText) {
    const QString id = color("Red");
    const struct {
        const char* sql;
        Args args;
        const char* text;
    } cases[] = {
        {"SELEC 1", {}, "syntax error"},
        {"DELETE FROM colors WHERE id = ?", {id}, "Delete is not allowed: use is_void or is_active"},
        {"INSERT INTO colors (id, unit_id, name, created_at, updated_at) VALUES (?, 'nowhere', 'x', 'a', 'b')",
         {"c1"}, "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        try {
            db().exec(c.sql, c.args);
            ADD_FAILURE() << "ran: " << c.sql;
        } catch (const DbError& e) {
            // Looks for the text anywhere in the message, so the error may carry more around
            // SQLite's own words.
            EXPECT_NE(QString(e.what()).indexOf(c.text), -1) << e.what();
        }
    }
    EXPECT_THROW(db().execScript("CREATE TABLE colors (x)"), DbError);
    EXPECT_EQ(count("colors"), 1);
}

TEST_F(Store, CachedStatementsFollowSchemaChangesAndClose) {
    db().execScript("CREATE TABLE scratch (a)");
    EXPECT_EQ(db().query("SELECT * FROM scratch").size(), 0);
    db().execScript("ALTER TABLE scratch ADD COLUMN b; INSERT INTO scratch VALUES (1, 2)");
    // The same SQL text was cached while the table had one column. SQLite prepares a stale
    // statement again when it is first stepped, so column names taken before that step would still
    // be just "a".
    EXPECT_EQ(db().query("SELECT * FROM scratch").first().keys(), QStringList({"a", "b"}));

    db().close();
    // A second close must do nothing. After closing, use of the connection is a std::logic_error,
    // not a database error.
    db().close();
    EXPECT_THROW(db().query("SELECT 1"), std::logic_error);
    EXPECT_THROW(db().execScript("SELECT 1"), std::logic_error);
}

// --- transactions

TEST_F(Store, InnerFailureRollsBackTheWholeTransaction) {
    try {
        db().tx([&] {
            EXPECT_EQ(db().nextDocNo("PUR"), "PUR-A-00001");
            color("Red");
            db().tx([&] {
                // An inner tx joins the outer one and adds no level, so the depth stays 1. There
                // is no partial rollback: the throw below undoes Red as well as Green.
                EXPECT_EQ(db().txDepth(), 1);
                EXPECT_FALSE(db().isAutocommit());
                color("Green");
                throw AppError("stop");
            });
        });
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "stop");
    }
    EXPECT_EQ(db().txDepth(), 0);
    EXPECT_TRUE(db().isAutocommit());
    EXPECT_EQ(count("colors"), 0);
    // The document counter is kept as a setting and rolls back with the rows, so the number drawn
    // in the failed transaction is handed out again below.
    EXPECT_FALSE(db().setting("seq_PUR"));
    EXPECT_EQ(db().nextDocNo("PUR"), "PUR-A-00001");
}

TEST_F(Store, TxReturnsResultAndDatabaseErrorsRollBack) {
    // tx passes on what its body returns, here the new id: 32 hex digits and 4 hyphens make 36
    // characters.
    EXPECT_EQ(db().tx([&] { return color("Red"); }).size(), 36);
    EXPECT_THROW(db().tx([&] {
        color("Blue");
        db().exec("SELEC");
    }),
                 DbError);
    EXPECT_EQ(db().txDepth(), 0);
    // The one row left is Red from the transaction before; Blue went with the failed one.
    EXPECT_EQ(count("colors"), 1);
}

TEST_F(Store, NothingIsWrittenOnceTheDatabaseRolledTheTransactionBack) {
    // SQLite rolls a whole transaction back by itself after some errors (a
    // full disk); a body that went on would write outside any transaction,
    // and each statement would commit on its own.
    EXPECT_THROW(db().tx([&] {
        color("Red");
        // Run on the raw handle, so AppDb is not told and still believes that its transaction is
        // open, just as when SQLite rolls back by itself.
        ASSERT_EQ(sqlite3_exec(db().handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        color("Blue");
    }),
                 std::logic_error);
    EXPECT_EQ(db().txDepth(), 0);
    EXPECT_EQ(count("colors"), 0);
    // The depth must be back at 0 after the failure, or this call would join a transaction that no
    // longer exists and Green would not be committed properly.
    db().tx([&] { color("Green"); });
    EXPECT_EQ(count("colors"), 1);
}

TEST_F(Store, ForeignKeysAndRestoreOnlyOutsideTransactions) {
    db().tx([&] {
        EXPECT_THROW(db().setForeignKeys(false), std::logic_error);
        EXPECT_THROW(db().restoreFrom(temp.path), std::logic_error);
    });
    db().setForeignKeys(false);
    EXPECT_EQ(db().intOf("PRAGMA foreign_keys"), 0);
    db().setForeignKeys(true);
    EXPECT_EQ(db().intOf("PRAGMA foreign_keys"), 1);
}

TEST_F(Store, RestoreCopiesAnotherDatabaseIntoThisConnection) {
    color("Mine");
    TempDb other;
    giveUnit(*other, "B");
    other->insert("colors", Row{{"name", "Theirs"}});
    // Moves the rows from the write-ahead log into the main file, so the file at other.path is
    // complete although other is still open.
    other->exec("PRAGMA wal_checkpoint(TRUNCATE)");

    EXPECT_EQ(db().query("SELECT name FROM colors").size(), 1);  // a cached statement
    db().restoreFrom(other.path);
    // The same text as the statement cached above, which now has to read the restored contents.
    const Rows names = db().query("SELECT name FROM colors");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].text("name"), "Theirs");
    EXPECT_EQ(db().setting("device_code"), QString("B"));
    EXPECT_EQ(db().userVersion(), 1);
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").toString(), "wal");

    EXPECT_THROW(db().restoreFrom(temp.dir.filePath("missing.db")), DbError);
    // A restore that fails on a missing source leaves the present contents in place, here the one
    // row restored before.
    EXPECT_EQ(count("colors"), 1);
}

// --- inserts, updates, reads

TEST_F(Store, InsertFillsIdAndAuditColumns) {
    // Assigning to the member keeps its address, so the pointer given to setClock stays valid. The
    // 42 shows up as the microseconds .000042 below.
    clock = FixedClock(kT0, 42);
    const QString id = color("Red");
    // The form of a random UUID in lower case: the third group begins with the version 4 and the
    // fourth with the variant digit 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
    Row r = db().get("colors", id);
    EXPECT_EQ(r.keys(), findTable("colors")->allColNames());
    EXPECT_EQ(r.text("unit_id"), unit);
    EXPECT_EQ(r.text("created_at"), "2025-01-07T09:05:03.000042Z");
    EXPECT_EQ(r.text("updated_at"), r.text("created_at"));
    EXPECT_TRUE(r.isNull("created_by"));

    db().setUserId(QString("user-1"));
    EXPECT_EQ(db().get("colors", color("Blue")).text("created_by"), "user-1");
    // Given values win over the built ones.
    const QString own = db().insert("colors", Row{{"name", "Own"}, {"id", "my-id"}, {"created_by", QVariant()}});
    EXPECT_EQ(own, "my-id");
    EXPECT_TRUE(db().get("colors", own).isNull("created_by"));
}

TEST_F(Store, InsertNeedsTheUnitExceptForUnits) {
    // A database without a unit. The unit's own row has to be exempt from the check, or the first
    // one could never be entered.
    TempDb fresh;
    EXPECT_EQ(appErrorOf([&] { fresh->insert("colors", Row{{"name", "Red"}}); }), "Please set up the unit first.");
    EXPECT_EQ(fresh->intOf("SELECT COUNT(*) FROM colors"), 0);
    EXPECT_EQ(fresh->insert("units", Row{{"name", "U"}}).size(), 36);
}

TEST_F(Store, UpdateTouchesUpdatedAtOnly) {
    const QString id = color("Red");
    clock.advanceMs(1500);
    // Unlike on insert, a given updated_at loses to the clock: 09:05:03 plus 1500 ms gives
    // 09:05:04.500000, while created_at keeps its first value.
    db().update("colors", id, Row{{"name", "Maroon"}, {"updated_at", "caller's"}, {"is_active", false}});
    Row r = db().get("colors", id);
    EXPECT_EQ(r.text("name"), "Maroon");
    EXPECT_EQ(r.integer("is_active"), 0);
    EXPECT_EQ(r.text("created_at"), "2025-01-07T09:05:03.000000Z");
    EXPECT_EQ(r.text("updated_at"), "2025-01-07T09:05:04.500000Z");
    // The same values again still find their row.
    EXPECT_NO_THROW(db().update("colors", id, Row{{"name", "Maroon"}}));

    EXPECT_EQ(appErrorOf([&] { db().update("colors", "nope", Row{{"name", "X"}}); }), "Record not found.");
    EXPECT_EQ(appErrorOf([&] { db().get("colors", "nope"); }), "Record not found (colors).");
    // This message shows the raw table name with its underscore, whereas the refusal of a
    // duplicate writes "expense heads" with a blank.
    EXPECT_EQ(appErrorOf([&] { db().get("expense_heads", "nope"); }), "Record not found (expense_heads).");
}

TEST_F(Store, NamesOutsideTheCatalogueNeverReachSql) {
    const QString id = color("Red");
    // Table and column names cannot be bound, so they become part of the SQL text. This one would
    // end the statement and start a DROP, so names must be looked up in the catalogue before any
    // SQL is built.
    const QString hostile = "colors WHERE 1; DROP TABLE units; --";
    EXPECT_THROW(db().insert(hostile, Row{{"name", "x"}}), std::logic_error);
    EXPECT_THROW(db().update(hostile, id, Row{{"name", "x"}}), std::logic_error);
    EXPECT_THROW(db().get(hostile, id), std::logic_error);
    // This table exists in the database, but insert does not accept it: being a real table is not
    // enough, the catalogue decides.
    EXPECT_THROW(db().insert("local_settings", Row{{"key", "x"}}), std::logic_error);
    EXPECT_THROW(db().insert("colors", Row{{"name = name; --", "x"}}), std::logic_error);
    EXPECT_THROW(db().update("colors", id, Row{{"colour", "x"}}), std::logic_error);
    EXPECT_EQ(count("units"), 1);
    EXPECT_EQ(db().get("colors", id).text("name"), "Red");
}

// --- unique keys

struct UniqueCase {
    const char* name;
    std::function<void(AppDb&)> first;
    std::function<void(AppDb&)> second;
    const char* refusal;  // nullptr: allowed
};

class UniqueKeys : public Store {
protected:
    void SetUp() override {
        // Has to come first, since the inserts below need the unit and the clock.
        Store::SetUp();
        ids["cat"] = db().insert("categories", Row{{"name", "Shirts"}});
        ids["item"] = db().insert("items", Row{{"name", "Kurta"}, {"category_id", ids["cat"]}, {"segment", "gents"}});
        ids["red"] = color("Red");
        ids["blue"] = color("Blue");
        ids["m"] = db().insert("sizes", Row{{"name", "M"}});
        ids["l"] = db().insert("sizes", Row{{"name", "L"}});
        ids["lawn"] = db().insert("materials", Row{{"name", "Lawn"}, {"uom", "meter"}});
    }
    // Row ids under short keys. QHash gives an empty string for a key it lacks, so a mistyped key
    // shows up later as a failing insert and not at the look-up.
    QHash<QString, QString> ids;
};

TEST_F(UniqueKeys, KeysFromTheCatalogue) {
    auto named = [](const char* table, const char* n) {
        return [=](AppDb& d) { d.insert(table, Row{{"name", n}}); };
    };
    auto variant = [&](const char* size, QVariant barcode) {
        // The returned function runs after variant has returned, so it copies size and barcode; a
        // reference to them would dangle. The ids are read through the fixture when it runs.
        return [=, this](AppDb& d) {
            d.insert("variants", Row{{"item_id", ids["item"]}, {"size_id", ids[size]}, {"color_id", ids["red"]},
                                     {"barcode", barcode}});
        };
    };
    auto recipe = [&](QVariant size, QVariant colorId, qint64 active = 1) {
        return [=, this](AppDb& d) {
            d.insert("recipe_lines", Row{{"item_id", ids["item"]}, {"material_id", ids["lawn"]}, {"size_id", size},
                                         {"color_id", colorId}, {"qty_per_pc", 1.5}, {"is_active", active}});
        };
    };
    auto purchase = [](const char* docNo, qint64 isVoid) {
        return [=](AppDb& d) {
            d.insert("purchases", Row{{"doc_no", docNo}, {"doc_date", "2025-01-07"}, {"kind", "cash"},
                                      {"is_void", isVoid}});
        };
    };
    const QString m = QString(), none;
    // A plain SQL UNIQUE treats nulls as different from each other, which suits variants without a
    // barcode. Recipe lines need null to count as a value: two active lines with null size and
    // null colour clash, while null and "m" do not. Inactive recipe lines and void documents do
    // not hold their key, so it can be used again.
    const UniqueCase cases[] = {
        {"names differ in case", named("suppliers", "Ali Traders"), named("suppliers", "ALI traders"),
         "This already exists in suppliers."},
        {"blanks in the table name", named("expense_heads", "Rent"), named("expense_heads", "rent"),
         "This already exists in expense heads."},
        {"different names", named("suppliers", "Ali"), named("suppliers", "Ahmed"), nullptr},
        {"variants without barcode", variant("m", QVariant()), variant("l", QVariant()), nullptr},
        {"same barcode", variant("m", "123"), variant("l", "123"), "This already exists in variants."},
        {"same item, size and colour", variant("m", QVariant()), variant("m", "9"),
         "This already exists in variants."},
        {"recipe for every size twice", recipe(QVariant(), QVariant()), recipe(QVariant(), QVariant()),
         "This already exists in recipe lines."},
        {"recipe every size and one size", recipe(QVariant(), QVariant()), recipe(ids["m"], QVariant()), nullptr},
        {"recipe every colour and one colour", recipe(ids["m"], QVariant()), recipe(ids["m"], ids["red"]), nullptr},
        {"recipe line withdrawn", recipe(QVariant(), QVariant(), 0), recipe(QVariant(), QVariant()), nullptr},
        {"number of a void document", purchase("PUR-A-00001", 1), purchase("PUR-A-00001", 0), nullptr},
        {"number of a live document", purchase("PUR-A-00001", 0), purchase("PUR-A-00001", 0),
         "This already exists in purchases."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            db().tx([&] {
                c.first(db());
                if (c.refusal)
                    EXPECT_EQ(appErrorOf([&] { c.second(db()); }), c.refusal);
                else
                    EXPECT_NO_THROW(c.second(db()));
                throw std::runtime_error("undo");  // each case starts from the fixture's rows
            });
        } catch (const std::runtime_error& e) {
            // A std::runtime_error with another text did not come from the planned undo, so it
            // must not pass as one.
            EXPECT_STREQ(e.what(), "undo");
        }
    }
}

TEST_F(UniqueKeys, RefusedWritesLeaveNothingBehind) {
    // The fixture's own inserts may already have queued rows, so the test compares with this count
    // and not with zero.
    const qint64 queued = count("sync_outbox");
    // Outside any transaction: the insert's own transaction is rolled back.
    EXPECT_EQ(appErrorOf([&] { color("RED"); }), "This already exists in colors.");
    EXPECT_EQ(count("colors"), 2);
    EXPECT_EQ(count("sync_outbox"), queued);

    // Clashes with the other row, Red, because names are compared without regard to case. The
    // refused update must leave Blue as it was.
    EXPECT_EQ(appErrorOf([&] { db().update("colors", ids["blue"], Row{{"name", "red"}}); }),
              "This already exists in colors.");
    EXPECT_EQ(db().get("colors", ids["blue"]).text("name"), "Blue");
    // Renaming a row to its own name in another case is no clash.
    EXPECT_NO_THROW(db().update("colors", ids["red"], Row{{"name", "RED"}}));
}

}  // namespace

// Files that lost part of the catalogue: a table or column missing refuses
// the file (the live one at open, a backup at its inspection) and leaves its
// bytes as they were; a missing index, view or trigger is made again, so
// that postings are queued for the server and deletes refused once more.
#include "data/backup.h"
#include "data/clock.h"
#include "data/schema.h"
#include "data/schema_check.h"
#include "support/restore_now.h"
#include "support/unit_builder.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

// Has to stand outside the anonymous namespace: gtest finds it by argument-dependent lookup, which
// for QString searches the global namespace.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// An unopenable file gives an empty array, which differs from the 32-byte digest that even an
// empty file has.
QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Holds entries such as "view v_stock", sorted, so two databases compare with ==. Only type and
// name count: a changed definition does not show.
QStringList schemaOf(AppDb& db) {
    QStringList names;
    for (const Row& r : db.query("SELECT type || ' ' || name AS n FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                 "ORDER BY 1"))
        names << r.text("n");
    return names;
}

// An empty result means that nothing was thrown. The prefix on other exceptions keeps them from
// matching an expected AppError message.
template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString("not an AppError: ") + e.what();
    }
    return QString();
}

// One kind of damage, run against both the live file and a backup. The backup test uses only
// whether liveRefusal is empty, since its own refusal has a different text.
struct Damage {
    const char* what;
    std::function<void(AppDb&)> damage;
    QString liveRefusal;  // empty: the file is taken, the object made again
};

void dropAll(AppDb& db, const QString& type, const QString& like) {
    for (const Row& r : db.query("SELECT name FROM sqlite_master WHERE type = ? AND name LIKE ?", {type, like}))
        db.execScript("DROP " + type.toUpper() + " " + r.text("name"));
}

// Each description also becomes part of a file name, so keep them distinct: VACUUM INTO refuses a
// target that already has content.
const QList<Damage>& damages() {
    static const QList<Damage> all{
        {"a missing table", [](AppDb& db) { db.execScript("DROP TABLE users"); },
         "The data file is incomplete (missing: users). Restore a backup."},
        {"a missing column", [](AppDb& db) { db.execScript("ALTER TABLE journal_lines DROP COLUMN memo"); },
         "The data file is incomplete (missing: journal_lines.memo). Restore a backup."},
        // Only the balance triggers left: nothing queued, deletes allowed.
        {"a missing trigger",
         [](AppDb& db) {
             dropAll(db, "trigger", "sync\\_%");
             dropAll(db, "trigger", "nodelete\\_%");
         },
         {}},
        {"a missing view", [](AppDb& db) { db.execScript("DROP VIEW v_stock"); }, {}},
        {"a missing index", [](AppDb& db) { db.execScript("DROP INDEX ix_sales_1"); }, {}},
    };
    return all;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        u.b->material("Cloth");
        // Taken before any damage is done; a repaired file must come back to exactly this list.
        whole = schemaOf(*u.db);
        ASSERT_EQ(u.db->intOf("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                              "(name LIKE 'sync\\_%' ESCAPE '\\' OR name LIKE 'nodelete\\_%' ESCAPE '\\')"),
                  3 * tables().size());
    }
    // A whole copy of the unit's data with the damage done to it.
    QString damaged(const Damage& d, const QString& name) {
        const QString path = u.dir.filePath(name);
        u.db->exec("VACUUM INTO ?", {path});
        auto raw = AppDb::openCopy(path);
        d.damage(*raw);
        // Callers hash or reopen the file by its path, so this connection has to end first.
        raw->close();
        return path;
    }
    // The capture triggers queue a new row, and the delete guards refuse.
    static void expectSafetyNets(AppDb& db) {
        db.exec("DELETE FROM sync_outbox");
        // The name is new on each call because the row stays: its delete is refused below, and in
        // the backup test it travels into the next round's copy.
        const QString id = db.insert("colors", Row{{"name", "Teal " + newId()}});
        EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM sync_outbox WHERE table_name = 'colors' AND row_id = ?", {id}), 1);
        try {
            db.exec("DELETE FROM colors WHERE id = ?", {id});
            ADD_FAILURE() << "deleted";
        } catch (const DbError& e) {
            // The exact text tells the guard's refusal from another database error, such as a
            // broken foreign key.
            EXPECT_STREQ(e.what(), "Delete is not allowed: use is_void or is_active");
        }
    }

    PostingUnit u;
    QStringList whole;
};

TEST_F(DamagedFiles, TheLiveFileAtOpen) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        const QString path = damaged(d, QString("live-%1.db").arg(QString(d.what).replace(' ', '-')));
        const QByteArray before = digestOf(path);
        if (!d.liveRefusal.isEmpty()) {
            EXPECT_EQ(errorOf([&] { AppDb::open(path); }), d.liveRefusal);
            // Equal digests show that the refusal came before anything was written to the file.
            EXPECT_EQ(digestOf(path), before);
            continue;
        }
        auto db = AppDb::open(path);
        // No repair is called here: opening alone must bring the objects back.
        EXPECT_EQ(schemaOf(*db), whole);
        expectSafetyNets(*db);
    }
}

TEST_F(DamagedFiles, ABackupAtItsInspectionAndRestore) {
    const QString kNot = "This file is not a Velmora backup, or it is damaged.";
    Backup backup(*u.db, u.dir.filePath("backups"));
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        const QString path = damaged(d, QString("backup-%1.db").arg(QString(d.what).replace(' ', '-')));
        const QByteArray before = digestOf(path);
        if (!d.liveRefusal.isEmpty()) {
            EXPECT_EQ(errorOf([&] { backup.inspect(path); }), kNot);
            // The restore has to refuse by itself as well, and the check of the live unit below
            // shows that its objects are still all there.
            EXPECT_EQ(errorOf([&] { restoreNow(backup, path); }), kNot);
            EXPECT_EQ(digestOf(path), before);
            EXPECT_EQ(schemaOf(*u.db), whole);
            continue;
        }
        EXPECT_EQ(errorOf([&] { backup.inspect(path); }), "");
        // Carried across the restore, so that the insert below and the next round run under the
        // same user as before.
        const auto user = u.db->userId();
        ASSERT_EQ(errorOf([&] { restoreNow(backup, path); }), "");
        u.db->setUserId(user);
        EXPECT_EQ(schemaOf(*u.db), whole);
        expectSafetyNets(*u.db);
    }
}

// What is missing is named, tables and columns alike, in catalogue order.
TEST(SchemaCheck, NamesWhatAFileLacks) {
    PostingUnit u;
    EXPECT_TRUE(missingTables(*u.db).isEmpty());
    EXPECT_TRUE(missingObjects(*u.db).isEmpty());
    // Foreign keys go off first: with them on, SQLite deletes a table's rows before dropping it
    // and can refuse the drop.
    u.db->execScript("PRAGMA foreign_keys = OFF; DROP TABLE held_bills; ALTER TABLE units DROP COLUMN phone; "
                     "DROP TRIGGER nodelete_units; DROP VIEW v_unbalanced");
    // A lost column reads table.column, a lost table just its name. The order is not that of the
    // drops: held_bills went first but comes last.
    EXPECT_EQ(missingTables(*u.db), QStringList({"units.phone", "held_bills"}));
    QStringList names;
    // Takes the third word of each entry: from one that begins CREATE VIEW v_unbalanced, section 2
    // is v_unbalanced.
    for (const QString& s : missingObjects(*u.db)) names << s.section(' ', 2, 2);
    // SQLite drops a table's own indexes and triggers along with it, yet only the two objects
    // dropped by name are expected here, none for held_bills.
    EXPECT_EQ(names, QStringList({"v_unbalanced", "nodelete_units"}));
}

}  // namespace

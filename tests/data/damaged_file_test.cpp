// Data files the store cannot use, as AppDb::open and the statements after
// it meet them: each gets its sentence, none is changed by the attempt, and
// a file found damaged takes no more writes.
#include "data/app_db.h"

#include "support/file_permissions.h"
#include "support/full_disk.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <functional>

namespace {

// Both sentences are compared whole, so the tests hold the exact wording shown to the user.
const QString kDamaged = QStringLiteral("The data file is damaged. Restore a backup.");
const QString kFull = QStringLiteral("The disk is full, so this was not saved. Free some space and try again.");

// Returns an empty array when the path cannot be opened as a file, as for a folder. Two empty
// results compare equal, so a folder has to be checked another way.
QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The page a table's rows start from, read with plain SQLite.
qint64 rootPageOf(const QString& path, const char* table) {
    // The page stays 0 when the file does not open or holds no such table; SQLite numbers pages
    // from 1, so 0 cannot be a real page.
    sqlite3* h = nullptr;
    qint64 page = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st,
                           nullptr);
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) page = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // Closed outside the if, because sqlite3_open_v2 normally hands back a handle to release even
    // when it fails.
    sqlite3_close(h);
    return page;
}

// Runs fn and gives the sentence it was refused with, or nullopt when it finished. Another
// exception comes back with a prefix, so it cannot pass for an expected sentence.
template <class F>
std::optional<QString> sentenceOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("not a sentence: ") + QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// A unit with a few documents, closed: its file is whole, without a log.
class DamagedFile : public ::testing::Test {
protected:
    void SetUp() override {
        bilal = u.b->customer(QStringLiteral("Bilal"));
        for (int i = 0; i < 200; ++i) u.b->color(QStringLiteral("Colour %1").arg(i));
        u.f->payment({.amount = 500, .date = date, .kind = "customer_receipt", .party = bilal});
        user = u.db->userId();
        path = u.db->path();
        // Party, user and path were copied out above because the unit ends here. When the last
        // connection closes, SQLite folds its log into the file and deletes it, so the main file
        // alone holds everything and can be copied or damaged by itself.
        u.f.reset();
        u.b.reset();
        u.db.reset();
        ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    }
    void writeAt(qint64 offset, const QByteArray& bytes) {
        QFile f(path);
        // ReadWrite keeps the rest of the file; WriteOnly alone would empty it first.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(bytes);
    }

    PostingUnit u;
    const QString date = QStringLiteral("2025-01-06");
    QString bilal;
    std::optional<QString> user;
    QString path;
};

TEST_F(DamagedFile, EachFileGetsItsSentenceAndStaysAsItWas) {
    // Page n starts at byte (n - 1) * 4096, so page 3 starts at 8192. The size check below fails
    // early if the file is not made of whole pages of this size.
    const qint64 pageSize = 4096;
    ASSERT_EQ(QFileInfo(path).size() % pageSize, 0);
    const qint64 colorsPage = rootPageOf(path, "colors");
    // Page 1 holds the SQLite header and the schema. Overwriting it would spoil the open itself,
    // while this case needs damage that a later statement meets.
    ASSERT_GT(colorsPage, 1);
    const QString readOnly = "The data file is read-only (" + QDir::toNativeSeparators(path) +
                             "). Allow changes to it and start again.";
    const QString folder = "A folder stands where the data file should be (" + QDir::toNativeSeparators(path) +
                           "). Move the folder away and start again.";
    struct Case {
        const char* name;
        std::function<void()> damage;
        QString atOpen;        // the sentence of open, or empty when it opens
        // Permission bits do not stop a privileged user on Unix, so the read-only case opens under
        // AsOrdinaryUser.
        bool asOrdinaryUser = false;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"truncated", [&] { QFile::resize(path, QFileInfo(path).size() / 2); }, kDamaged},
        {"not SQLite", [&] { QFile::remove(path); QFile f(path); f.open(QIODevice::WriteOnly); f.write(QByteArray("Not a database.\n").repeated(600)); }, kDamaged},
        {"header overwritten", [&] { writeAt(0, QByteArray(100, '\0')); }, kDamaged},
        {"a page overwritten", [&] { writeAt((colorsPage - 1) * pageSize, QByteArray(pageSize, '\x5a')); }, {}},
        {"a folder in its place",
         [&] {
             QFile::remove(path);
             QDir().mkdir(path);
         },
         folder},
        {"read-only", [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup); },
         readOnly, true},
        {"on a full disk", [] {}, kFull, false, true},
    };
    const QString whole = path + ".whole";
    ASSERT_TRUE(QFile::copy(path, whole));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a read-only file or a folder. Write permission comes back
        // first, then remove clears a file or rmdir a folder; the one that does not apply fails
        // without effect. QFile::copy does not overwrite, so the path must be free.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(QFile::copy(whole, path));
        c.damage();
        // Taken after the damage: the damaged file is what must stay as it is.
        const QByteArray before = digestOf(path);

        std::unique_ptr<AppDb> db;
        {
            // Both conditions end with this block, so they cover the open and not the checks after
            // it.
            std::optional<AsOrdinaryUser> ordinary;
            if (c.asOrdinaryUser) ordinary.emplace();
            std::optional<FullDisk> full;
            if (c.diskFull) full.emplace(QFileInfo(path).absolutePath());
            const auto said = sentenceOf([&] { db = AppDb::open(path); });
            EXPECT_EQ(said.value_or("<opened>"), c.atOpen.isEmpty() ? "<opened>" : c.atOpen);
        }
        if (db) {
            // No full check at the start: the first statement that meets the
            // damage says so, and from then on nothing is written.
            db->setUserId(user);
            EXPECT_FALSE(db->damaged());
            EXPECT_EQ(sentenceOf([&] { db->query("SELECT name FROM colors ORDER BY name"); }), kDamaged);
            EXPECT_TRUE(db->damaged());
            // Three kinds of write follow, none aimed at colors: a setting, a posted payment and a
            // plain insert in a transaction. Their refusal shows that the whole file is closed to
            // writes, not just the damaged table.
            EXPECT_EQ(sentenceOf([&] { db->setSetting("note", "x"); }), kDamaged);
            Factory f(*db);
            EXPECT_EQ(sentenceOf([&] {
                          f.payment({.amount = 700, .date = date, .kind = "customer_receipt", .party = bilal});
                      }),
                      kDamaged);
            EXPECT_EQ(sentenceOf([&] { db->tx([&] { db->insert("sizes", Row{{"name", "XL"}}); }); }), kDamaged);
            // Reads that meet no damaged page still work.
            EXPECT_EQ(db->intOf("SELECT COUNT(*) FROM payments"), 1);
            // Closed before the digest is taken, so that a write made on closing would show too.
            db.reset();
        }
        if (c.atOpen == folder) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(QDir(path).isEmpty());
        } else {
            EXPECT_EQ(digestOf(path), before) << "the file was changed";
        }
        // QFileInfo gives size 0 for a missing file, so no log and an empty log both pass.
        EXPECT_EQ(QFileInfo(path + "-wal").size(), 0) << "something was written";
    }
}

// A new file on a full disk is refused the same way.
TEST(DiskFullOpen, ANewFileOnAFullDiskGetsTheSentence) {
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.db");
    // Declared after the folder so that it ends first, before the folder is deleted.
    const FullDisk full(dir.path());
    EXPECT_EQ(sentenceOf([&] { AppDb::open(path); }), kFull);
}

}  // namespace

// The application's start-up in a window: folders, database, the error page.
#include "core/app.h"
#include "data/balances.h"
#include "main/entry.h"
#include "platform/known_folders.h"
#include "support/file_permissions.h"
#include "support/full_disk.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QCryptographicHash>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

int userVersionOf(const QString& path) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return version;
}

void execSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes = "not a folder") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        appData = tmp.filePath("home/.local/share/Velmora/loomdesk");
        documents = tmp.filePath("home/Documents");
        window = std::make_unique<QWidget>();
    }
    void TearDown() override {
        window.reset();
        delete started.app;
    }
    void start() {
        FixedKnownFolders folders(appData, documents);
        started = startApp(window.get(), folders, nullptr);
    }
    QString dbPath() const { return QDir(appData).filePath("VelmoraLoomdesk.db"); }
    // A first start that leaves a database holding a unit, and a new window.
    void makeUnitDatabase() {
        start();
        ASSERT_NE(started.app, nullptr) << started.error.toStdString();
        started.app->db().createUnit("Unit", std::nullopt, std::nullopt);
        delete started.app;
        started = {};
        window = std::make_unique<QWidget>();
    }
    // The unit's database as a version before the balance tables left it,
    // with more SQL run on it.
    void dropBalanceTables(const QString& more = {}) {
        QString sql = "PRAGMA foreign_keys = OFF; ";
        for (const balances::Object& o : balances::objects())
            sql += "DROP " + o.type.toUpper() + " " + o.name + "; ";
        execSql(dbPath(), (sql + more).toUtf8().constData());
    }
    QLabel* errorLabel() const { return window->findChild<QLabel*>("startupError"); }

    QTemporaryDir tmp;
    QString appData, documents;
    std::unique_ptr<QWidget> window;
    StartResult started;
};

TEST_F(EntryTest, FirstStartMakesFolderAndNewDatabaseAndShowsSetup) {
    ASSERT_FALSE(QFileInfo::exists(tmp.filePath("home")));
    start();
    ASSERT_NE(started.app, nullptr) << started.error.toStdString();
    ASSERT_NE(started.root, nullptr);
    EXPECT_TRUE(QFileInfo(appData).isDir());
    EXPECT_EQ(userVersionOf(dbPath()), 1);
    EXPECT_EQ(started.root->currentRoute().screen, Screen::setup);
    ASSERT_NE(started.root->page(), nullptr);
    EXPECT_EQ(started.root->page()->objectName(), "setupPage");
    EXPECT_EQ(started.root->parentWidget(), window.get());
    EXPECT_EQ(errorLabel(), nullptr);
    // Only the path of the backup folder is formed at start-up.
    EXPECT_EQ(started.app->backupDir(), QDir(documents).filePath("Velmora Backups"));
    EXPECT_FALSE(QFileInfo::exists(started.app->backupDir()));
    EXPECT_FALSE(QFileInfo::exists(documents));
}

TEST_F(EntryTest, SecondStartOpensTheExistingDatabase) {
    start();
    ASSERT_NE(started.app, nullptr);
    started.app->db().setSetting("unit_id", "u-1");
    window = std::make_unique<QWidget>();
    delete started.app;
    started = {};
    start();
    ASSERT_NE(started.app, nullptr) << started.error.toStdString();
    EXPECT_EQ(started.app->db().setting("unit_id"), std::optional<QString>("u-1"));
}

TEST_F(EntryTest, NewerDatabaseShowsExactlyTheTwoLinesAndStaysUnchanged) {
    QDir().mkpath(appData);
    execSql(dbPath(), "CREATE TABLE later(x); INSERT INTO later VALUES (7); PRAGMA user_version = 2;");
    const QByteArray before = digestOf(dbPath());
    ASSERT_FALSE(before.isEmpty());

    start();
    EXPECT_EQ(started.app, nullptr);
    EXPECT_EQ(started.root, nullptr);
    QLabel* label = errorLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(),
              "Database could not be opened.\n"
              "This database was made by a newer version. Please update the app.");
    EXPECT_EQ(digestOf(dbPath()), before);
    EXPECT_EQ(userVersionOf(dbPath()), 2);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
}

// A folder that cannot be used is reported on the error page, never a
// crash. CI runs as root, so a regular file stands where a folder should be;
// the names carry markup to show the page prints them as they are.
TEST_F(EntryTest, UnusableFoldersGiveTheUnexpectedErrorLine) {
    struct Case {
        const char* name;
        const char* blockedByFile;  // relative to the temporary folder
        const char* appData;
        const char* documents;
        const char* mentioned;      // part of the path the error names
    };
    const Case cases[] = {
        {"app-data folder is a file", "a/<b>data</b>", "a/<b>data</b>", "docs", "<b>data</b>"},
        {"a parent of it is a file", "a/<i>p</i>", "a/<i>p</i>/Velmora/loomdesk", "docs", "<i>p</i>"},
        {"documents folder is a file", "<u>Documents</u>", "data", "<u>Documents</u>",
         "<u>Documents</u>"},
        {"no app-data folder named", nullptr, "", "docs", ""},
        {"no documents folder named", nullptr, "data", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.blockedByFile) writeFile(dir.filePath(c.blockedByFile));
        auto w = std::make_unique<QWidget>();
        const QString a = *c.appData ? dir.filePath(c.appData) : QString();
        const QString d = *c.documents ? dir.filePath(c.documents) : QString();
        FixedKnownFolders folders(a, d);
        StartResult r = startApp(w.get(), folders, nullptr);
        EXPECT_EQ(r.app, nullptr);
        auto* label = w->findChild<QLabel*>("startupError");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        const QString text = label->text();
        EXPECT_TRUE(text.startsWith("Database could not be opened.\nUnexpected error: "))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.mentioned))) << text.toStdString();
        if (c.blockedByFile) {
            EXPECT_TRUE(QFileInfo(dir.filePath(c.blockedByFile)).isFile()) << "the file was replaced";
        }
        delete r.app;
    }
}

// A data file the program cannot use gets its own sentence on the page,
// and the file is left as it was.
TEST_F(EntryTest, AnUnusableDataFileGetsItsSentence) {
    makeUnitDatabase();
    const QString whole = dbPath() + ".whole";
    ASSERT_TRUE(QFile::copy(dbPath(), whole));
    const QString native = QDir::toNativeSeparators(dbPath());
    struct Case {
        const char* name;
        std::function<void()> damage;
        QString line;
        bool asOrdinaryUser = false;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"not SQLite", [&] { writeFile(dbPath(), QByteArray("Not a database.\n").repeated(600)); },
         "The data file is damaged. Restore a backup."},
        {"read-only", [&] { QFile::setPermissions(dbPath(), QFileDevice::ReadOwner); },
         "The data file is read-only (" + native + "). Allow changes to it and start again.", true},
        {"a folder in its place",
         [&] {
             QFile::remove(dbPath());
             QDir().mkdir(dbPath());
         },
         "A folder stands where the data file should be (" + native + "). Move the folder away and start again."},
        {"on a full disk", [] {}, "The disk is full, so this was not saved. Free some space and try again.", false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(dbPath());
        QDir().rmdir(dbPath());
        ASSERT_TRUE(QFile::copy(whole, dbPath()));
        c.damage();
        const QByteArray before = digestOf(dbPath());
        window = std::make_unique<QWidget>();
        {
            std::optional<AsOrdinaryUser> ordinary;
            if (c.asOrdinaryUser) ordinary.emplace();
            std::optional<FullDisk> full;
            if (c.diskFull) full.emplace(appData);
            start();
        }
        EXPECT_EQ(started.app, nullptr);
        ASSERT_NE(errorLabel(), nullptr);
        EXPECT_EQ(errorLabel()->text(), "Database could not be opened.\n" + c.line);
        EXPECT_EQ(digestOf(dbPath()), before);
    }
    QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A data file that cannot be used is set aside from the error page, its
// bytes kept under another name, and the program starts without it: the
// set-up page, which restores a backup, is reachable without a file manager.
TEST_F(EntryTest, AnUnusableFileIsSetAsideFromTheErrorPageAndTheStartGoesOn) {
    makeUnitDatabase();
    const QString whole = tmp.filePath("whole.db");
    ASSERT_TRUE(QFile::copy(dbPath(), whole));
    const struct {
        const char* name;
        const char* sql;        // run on the file, or
        QByteArray overwrite;   // its bytes replaced
        bool preparing = false;  // the failure comes from the build on its thread
    } cases[] = {
        {"not SQLite", nullptr, QByteArray("Not a database.\n").repeated(600)},
        {"a missing table", "PRAGMA foreign_keys = OFF; DROP TABLE users;", {}},
        {"a failed build", nullptr, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(appData).entryList({"VelmoraLoomdesk.db*"}, QDir::Files)) QFile::remove(QDir(appData).filePath(f));
        ASSERT_TRUE(QFile::copy(whole, dbPath()));
        if (c.sql) execSql(dbPath(), c.sql);
        if (!c.overwrite.isEmpty()) writeFile(dbPath(), c.overwrite);
        if (c.preparing) dropBalanceTables("CREATE TABLE kept_out_sale_payments (x);");
        const QByteArray before = digestOf(dbPath());
        window = std::make_unique<QWidget>();
        start();
        QDeadlineTimer deadline(20000);
        while (!errorLabel() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_NE(errorLabel(), nullptr);
        auto* setAside = window->findChild<QPushButton*>("startupError.setAside");
        ASSERT_NE(setAside, nullptr);
        EXPECT_EQ(setAside->text(), "Set This File Aside");
        setAside->click();
        QCoreApplication::processEvents();
        // The file under its new name, unchanged; a new one in its place.
        const QStringList aside = QDir(appData).entryList({"VelmoraLoomdesk.db.set-aside-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
        EXPECT_EQ(digestOf(QDir(appData).filePath(aside.first())), before);
        auto* root = window->findChild<LoomdeskApp*>();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->currentRoute().screen, Screen::setup);
        EXPECT_EQ(userVersionOf(dbPath()), 1);
        // The App the second start made goes with the window.
        delete root;
        for (App* app : window->findChildren<App*>()) delete app;
        QFile::remove(QDir(appData).filePath(aside.first()));
    }
}

// Errors that are not the file's own offer nothing to set aside.
TEST_F(EntryTest, NoFileOffersNothingToSetAside) {
    writeFile(appData);  // a file where the data folder should be
    start();
    ASSERT_NE(errorLabel(), nullptr);
    EXPECT_EQ(window->findChild<QPushButton*>("startupError.setAside"), nullptr);
}

TEST_F(EntryTest, ErrorPageReplacesWhatTheWindowShowed) {
    auto* earlier = new QLabel("earlier", window.get());
    setWindowContent(window.get(), earlier);
    writeFile(appData);
    start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChildren<QLabel*>().size(), 1);
    EXPECT_NE(errorLabel(), nullptr);
}

}  // namespace

namespace {

// A unit's start-up makes today's automatic backup, but only once the root
// view has painted: on years of data the copy takes seconds and the window
// must show first.
TEST_F(EntryTest, FirstBackupWaitsForTheFirstFrame) {
    makeUnitDatabase();
    start();
    ASSERT_NE(started.app, nullptr) << started.error.toStdString();
    const QDir backups(started.app->backupDir());
    const QString today = "Velmora_auto_" + QDate::currentDate().toString("yyyy-MM-dd") + ".db";
    EXPECT_FALSE(backups.exists(today)) << "no copy before the window has painted";

    window->resize(400, 300);
    window->show();
    QDeadlineTimer deadline(10000);
    while (!backups.exists(today) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        window->repaint();
    }
    EXPECT_TRUE(backups.exists(today));
}

}  // namespace

namespace {

// A database made before the balance tables existed: the window shows
// "Preparing..." at once, and the start-up goes on when they are built.
TEST_F(EntryTest, ADatabaseWithoutBalanceTablesShowsPreparingFirst) {
    makeUnitDatabase();
    dropBalanceTables();
    start();
    EXPECT_TRUE(started.preparing);
    EXPECT_EQ(started.app, nullptr);
    auto* label = window->findChild<QLabel*>("preparing");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Preparing...");

    QDeadlineTimer deadline(20000);
    LoomdeskApp* root = nullptr;
    while (!(root = window->findChild<LoomdeskApp*>()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->currentRoute().screen, Screen::setup);  // the unit has no user yet
    App& app = App::of(root);
    EXPECT_FALSE(app.db().needsBalances());
    EXPECT_EQ(app.db().intOf("SELECT COUNT(*) FROM journal_month_totals"), 0);
    started.app = &app;  // deleted after the window
}

// A file that lost a table is refused before anything writes to it.
TEST_F(EntryTest, AFileWithoutATableShowsTheErrorPageAndStaysUnchanged) {
    makeUnitDatabase();
    execSql(dbPath(), "PRAGMA foreign_keys = OFF; DROP TABLE users;");
    const QByteArray before = digestOf(dbPath());
    start();
    EXPECT_EQ(started.app, nullptr);
    QDeadlineTimer deadline(20000);
    while (!errorLabel() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(errorLabel(), nullptr);
    EXPECT_EQ(errorLabel()->text(),
              "Database could not be opened.\nThe data file is incomplete (missing: users). Restore a backup.");
    EXPECT_EQ(window->findChild<LoomdeskApp*>(), nullptr);
    EXPECT_EQ(digestOf(dbPath()), before);
}

// A build that fails shows the error page, as any failure to open does.
TEST_F(EntryTest, AFailedBuildShowsTheErrorPage) {
    makeUnitDatabase();
    // A table under the name of an index the build makes.
    dropBalanceTables("CREATE TABLE kept_out_sale_payments (x);");
    start();
    ASSERT_TRUE(started.preparing);
    QDeadlineTimer deadline(20000);
    while (!errorLabel() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(errorLabel(), nullptr);
    EXPECT_EQ(errorLabel()->text(),
              "Database could not be opened.\nUnexpected error: there is already a table named kept_out_sale_payments");
    EXPECT_EQ(window->findChild<LoomdeskApp*>(), nullptr);
}

}  // namespace

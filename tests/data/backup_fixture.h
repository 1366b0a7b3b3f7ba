// The fixture of the backup tests: a unit's store, its backup service, and
// helpers that write and read files beside it.
#pragma once
#include "data/app_db.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/schema.h"

#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/restore_now.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace backupfixture {

using backupwait::autoNow;
using backupwait::saveNow;

template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no AppError>");
}

// The check on its worker thread, waited for on the event loop: its done
// never runs inside the call. Throws the AppError it ended with.
BackupInfo inspectBeside(Backup& backup, const QString& path) {
    bool ended = false;
    std::exception_ptr error;
    BackupInfo info;
    QEventLoop loop;
    backup.inspect(path, [&](std::exception_ptr e, const BackupInfo& i) {
        error = e;
        info = i;
        ended = true;
        loop.quit();
    });
    EXPECT_FALSE(ended) << "the check ran on the event loop";
    if (!ended) loop.exec();
    if (error) std::rethrow_exception(error);
    return info;
}

// Runs SQL on a file with plain SQLite, outside the store.
void sqlOn(const QString& path, const QString& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

QVariant valueIn(const QString& path, const QString& sql) {
    auto b = AppDb::openReadOnly(path);
    return b->scalar(sql);
}

QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Files of this process grow no larger than `bytes` while it lives: a write
// past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit old_{};
    void (*signal_)(int) = nullptr;
};

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Local noon: the local date is the same in every time zone the tests run in.
const QDateTime kNoon(QDate(2026, 12, 26), QTime(12, 0), Qt::LocalTime);
const QString kToday = QStringLiteral("Velmora_auto_2026-12-26.db");

// A unit with a signed-in admin, its backup service over a folder of the
// test, and a fixed clock.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        authfix::setUpUnit(db(), QStringLiteral("Loom One"));
        QObject::connect(&backup, &Backup::changed, [this] { ++notices; });
    }
    void TearDown() override { setClock(nullptr); }
    AppDb& db() { return *temp; }

    QString color(const QString& name) {
        return db().tx([&] { return db().insert("colors", Row{{"name", name}}); });
    }
    qint64 colorsIn(const QString& path, const QString& name) {
        return valueIn(path, "SELECT COUNT(*) FROM colors WHERE name = '" + name + "'").toLongLong();
    }
    qint64 colors(const QString& name) { return db().intOf("SELECT COUNT(*) FROM colors WHERE name = ?", {name}); }
    QString todays() { return QDir(folder).filePath(kToday); }
    QStringList autoFiles() {
        QStringList out;
        for (const QString& n : namesIn(folder))
            if (Backup::isAutoName(n)) out << n;
        return out;
    }

    FixedClock clock{kNoon};
    TempDb temp;
    QString folder = temp.dir.filePath(QStringLiteral("backups"));
    Backup backup{*temp, folder};
    int notices = 0;
};

class BackupFiles : public BackupTest {
protected:
    // A good copy of the present data.
    QString copy(const QString& name = QStringLiteral("good.db")) {
        const QString path = temp.dir.filePath(name);
        saveNow(backup, path);
        return path;
    }
    // A copy of the data of another database.
    QString copyOf(AppDb& other, const QString& name) {
        const QString path = temp.dir.filePath(name);
        other.exec("VACUUM INTO ?", {path});
        return path;
    }
};

}  // namespace backupfixture

using namespace backupfixture;

#include "backup.h"

#include "clock.h"
#include "owner_folders.h"
#include "schema.h"
#include "schema_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kNotABackup = QStringLiteral("This file is not a Velmora backup, or it is damaged.");
const QString kNewerBackup = QStringLiteral("This backup was made by a newer version. Please update the app.");
const QString kSaveElsewhere =
    QStringLiteral("The backup could not be saved there. Please choose another place.");
const QString kFolderUnusable = QStringLiteral("This folder cannot be used. Please choose another one.");
const QString kProbeName = QStringLiteral(".velmora_test");

// A failure of the file system (folders, renames, deletes), as opposed to
// one of SQLite or of a business rule.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Creates the missing folders of path, top down, for the owner only: the
// copies hold the server token like the database itself.
void makeFolders(const QString& path) {
    const QString failed = makeOwnerFolders(path);
    if (!failed.isEmpty()) throw FileError("Could not create the folder " + native(failed) + ".");
    if (!QFileInfo(path).isDir()) throw FileError("Not a folder: " + native(path) + ".");
}

// Waits until what was written to the file (or, for a folder, the names in
// it) is on the disk.
void syncToDisk(const QString& path, bool folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(path.toLocal8Bit().constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(folder);
#endif
}

void removeFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) return;
    if (!QFile::remove(path)) throw FileError("Could not delete " + native(path) + ".");
}

// Moves from over to, replacing a file of that name in one step, so a file
// of the final name is always either the old copy or the new one.
void replaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw FileError("Could not move " + native(from) + " to " + native(to) + " (" +
                        QString::fromStdString(ec.message()) + ").");
}

// The same file as the folder and name, with the folder's links resolved;
// a name inside a folder that does not exist names nothing yet.
QString resolvedName(const QString& path) {
    const QFileInfo fi(path);
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fi.fileName();
}

// True when path names the open database file or one of SQLite's files
// beside it: moving a copy over them would cut the open connection off
// from its data.
bool isLiveDatabase(const QString& path, const QString& dbPath) {
    const QString target = resolvedName(path);
    const QString live = resolvedName(dbPath);
    if (target.isEmpty() || live.isEmpty()) return false;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (target == live + QLatin1String(suffix)) return true;
    return false;
}

qint64 counterOf(const std::optional<QString>& value) {
    if (!value) return 0;
    bool ok = false;
    const qint64 n = value->trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Opens a backup file read-only and checks it: sound pages, a schema
// version, every table of the schema and a unit. Any thread may call it.
std::unique_ptr<AppDb> openChecked(const QString& path) {
    try {
        std::unique_ptr<AppDb> b = AppDb::openReadOnly(path);
        const bool sound = b->scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok") &&
                           b->userVersion() > 0 && missingTables(*b).isEmpty() &&
                           b->first(QStringLiteral("SELECT 1 FROM local_settings WHERE key = 'unit_id'"));
        if (!sound) throw AppError(kNotABackup);
        return b;
    } catch (const DbError&) {
        throw AppError(kNotABackup);
    }
}

// This PC's unit and code, which a backup must share on a PC with a unit.
struct Identity {
    QString unitId;
    QString deviceCode;
};

std::optional<Identity> identityOf(AppDb& db) {
    if (!db.isReady()) return std::nullopt;
    return Identity{db.unitId(), db.setting(QStringLiteral("device_code")).value_or(QString())};
}

// What a checked backup holds, refusing a newer one and, given this PC's
// identity, one of another unit or PC.
BackupInfo describe(AppDb& b, const std::optional<Identity>& own) {
    try {
        if (b.userVersion() > 1) throw AppError(kNewerBackup);
        const QString unitId = b.setting(QStringLiteral("unit_id")).value_or(QString());
        BackupInfo info;
        info.pc = b.setting(QStringLiteral("device_code")).value_or(QString());
        if (own) {
            if (unitId != own->unitId) throw AppError(QStringLiteral("This backup belongs to another unit."));
            if (info.pc != own->deviceCode)
                throw AppError("This backup belongs to PC " + info.pc + ", but this is PC " + own->deviceCode +
                               ". Both PCs would then make the same bill numbers.");
        }
        info.unit = b.scalar(QStringLiteral("SELECT name FROM units LIMIT 1")).toString();
        const QVariant last = b.scalar(QStringLiteral("SELECT MAX(created_at) FROM journal_lines"));
        if (!last.isNull()) info.lastEntry = last.toString();
        return info;
    } catch (const DbError&) {
        throw AppError(kNotABackup);
    }
}

// The open data file was found damaged while a copy of it was made.
class DataDamaged : public AppError {
public:
    DataDamaged() : AppError(kDamagedFileText) {}
};

// A copy that met a full disk: said as any failed copy is, except where the
// caller speaks of the full disk itself.
class CopyDiskFull : public AppError {
public:
    using AppError::AppError;
};

// A copy that failed, with the reason SQLite gave.
[[noreturn]] void throwCopyFailed(const DbError& e) {
    const QString text = "The backup could not be written (" + QString::fromUtf8(e.what()) + ").";
    if (isDiskFull(e)) throw CopyDiskFull(text);
    throw AppError(text);
}

// True when a check of the file's pages, on this connection, finds them
// damaged.
bool pagesDamaged(AppDb& db) {
    try {
        return db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() != QLatin1String("ok");
    } catch (const DbError& e) {
        const int code = e.code() & 0xff;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    }
}

// One checked copy of the database open on `source` at path: written as
// path.tmp, checked, then moved over path. The .tmp never stays behind.
// When the copy meets a damaged page of the source, or does not check out
// because the source's pages are damaged, it fails with DataDamaged.
void writeCopy(AppDb& source, const QString& path) {
    const QString tmp = path + QStringLiteral(".tmp");
    removeFile(tmp);
    try {
        // VACUUM INTO takes an empty file; made here, it is the owner's only.
        QFile made(tmp);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw FileError("Could not create " + native(tmp) + " (" + made.errorString() + ").");
        made.close();
        source.exec(QStringLiteral("VACUUM INTO ?"), {tmp});
        try {
            openChecked(tmp).reset();
        } catch (const AppError&) {
            // The copy's own medium, or what it was copied from.
            if (pagesDamaged(source)) throw DataDamaged();
            throw;
        }
        // On the disk before it takes the older copy's name, so a power cut
        // never leaves that name without a whole copy; the copy's thread,
        // not the next write of the event loop, waits for the disk.
        syncToDisk(tmp, false);
        replaceFile(tmp, path);
        syncToDisk(QFileInfo(path).absolutePath(), true);
    } catch (const DbError& e) {
        QFile::remove(tmp);
        const int code = e.code() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) throw DataDamaged();
        throwCopyFailed(e);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

// Copies every page of source into dest, as they are, in one step of an
// online backup.
void copyEveryPage(AppDb& dest, AppDb& source) {
    sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", source.handle(), "main");
    if (!b) throw DbError(sqlite3_errcode(dest.handle()), QString::fromUtf8(sqlite3_errmsg(dest.handle())));
    const int rc = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finish;
        throw DbError(code, QString::fromUtf8(sqlite3_errstr(code)));
    }
}

// A copy of every page of the database open on `source`, as the pages are,
// at path (through path.tmp): the safety copy of a file found damaged,
// which no rebuilt copy can be made of and no check would pass.
void copyPages(AppDb& source, const QString& path) {
    const QString tmp = path + QStringLiteral(".tmp");
    removeFile(tmp);
    try {
        {
            std::unique_ptr<AppDb> copy = AppDb::openCopy(tmp);
            copyEveryPage(*copy, source);
        }
        syncToDisk(tmp, false);
        replaceFile(tmp, path);
        syncToDisk(QFileInfo(path).absolutePath(), true);
    } catch (const DbError& e) {
        QFile::remove(tmp);
        throwCopyFailed(e);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

// A restore's failure as the user reads it: a full disk, wherever the
// restore met it, is said with the store's sentence for it.
std::exception_ptr asRestoreError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CopyDiskFull&) {
        return std::make_exception_ptr(AppError(kDiskFullText));
    } catch (const DbError& e) {
        if (isDiskFull(e)) return std::make_exception_ptr(AppError(kDiskFullText));
    } catch (...) {
    }
    return error;
}

void removeStaging(const QString& staging) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(staging + QLatin1String(suffix));
}

}  // namespace

Backup::Backup(AppDb& db, QString defaultFolder, QObject* parent)
    : QObject(parent), db_(db), defaultFolder_(std::move(defaultFolder)) {}

QString Backup::autoName(const QDate& day) {
    return QStringLiteral("Velmora_auto_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db");
}

bool Backup::isAutoName(const QString& fileName) {
    // [0-9], not \d: only ASCII digits make a name of this form.
    static const QRegularExpression form(QStringLiteral("^Velmora_auto_[0-9]{4}-[0-9]{2}-[0-9]{2}\\.db$"));
    return form.match(fileName).hasMatch();
}

QString Backup::safetyName(const QString& timestamp) {
    QString digits;
    for (const QChar c : timestamp)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return QStringLiteral("Velmora_before_restore_") + digits.left(14) + QStringLiteral(".db");
}

QString Backup::stagingPath(const QString& dbPath) { return dbPath + QStringLiteral(".restoring"); }

QString Backup::replacedPath(const QString& dbPath) { return dbPath + QStringLiteral(".replaced"); }

QString Backup::folder() {
    const auto chosen = db_.setting(QStringLiteral("backup_folder"));
    return chosen ? *chosen : defaultFolder_;
}

std::optional<QString> Backup::lastBackup() { return db_.setting(QStringLiteral("last_backup")); }

void Backup::start() {
    // A restore stopped before its file was put in place leaves it behind,
    // one stopped after it the old file.
    if (!restoring_) {
        removeStaging(stagingPath(db_.path()));
        QFile::remove(replacedPath(db_.path()));
    }
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(kIntervalSeconds * 1000);
        connect(timer_, &QTimer::timeout, this, &Backup::autoBackup);
        timer_->start();
    }
    autoBackup();
}

// --- one copy

namespace {

// Deletes the oldest automatic copies in dir so that kKeepAuto remain. The
// copy just written always stays, even when a clock that ran ahead once
// left copies with later dates.
void pruneAuto(const QString& dir, const QString& keep) {
    const QDir d(dir);
    QStringList others;
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!Backup::isAutoName(name)) continue;
        const QString path = d.filePath(name);
        if (path != keep) others << path;
    }
    others.sort();
    const qsizetype room = QFileInfo::exists(keep) ? Backup::kKeepAuto - 1 : Backup::kKeepAuto;
    for (qsizetype i = 0; i < others.size() - room; ++i) removeFile(others[i]);
}

}  // namespace

// One copy on the worker thread, and what it gives back. It reads the
// database through a connection of its own; the event loop's connection is
// never touched there.
struct Backup::CopyJob {
    bool automatic = false;
    QString dir;    // an automatic copy's folder
    QString path;   // the copy's final name
    QString live;   // the open database file
    QString stamp;  // when the copy began: the data it holds is of then
    Done done;      // a manual copy's caller

    std::exception_ptr error;

    // The connection copying, so that a closing program can stop it.
    std::mutex lock;
    sqlite3* reading = nullptr;
    bool stopped = false;

    void run();
    void stop();
};

void Backup::CopyJob::run() {
    try {
        if (automatic) makeFolders(dir);
        std::unique_ptr<AppDb> source;
        try {
            source = AppDb::openReadOnly(live);
            // The page cache of the store's own connection: VACUUM INTO
            // builds every index anew and reads the tables many times.
            source->execScript(QStringLiteral("PRAGMA cache_size = -65536"));
        } catch (const DbError& e) {
            throw AppError("The backup could not be written (" + QString::fromUtf8(e.what()) + ").");
        }
        {
            const std::lock_guard<std::mutex> held(lock);
            if (stopped) throw AppError(QStringLiteral("The backup was stopped."));
            reading = source->handle();
        }
        struct Release {
            CopyJob& job;
            ~Release() {
                const std::lock_guard<std::mutex> held(job.lock);
                job.reading = nullptr;
            }
        } release{*this};
        writeCopy(*source, path);
        if (automatic) pruneAuto(dir, path);
    } catch (...) {
        error = std::current_exception();
    }
}

void Backup::CopyJob::stop() {
    const std::lock_guard<std::mutex> held(lock);
    stopped = true;
    if (reading) sqlite3_interrupt(reading);
}

void Backup::startCopy(const std::shared_ptr<CopyJob>& job) {
    copy_ = job;
    try {
        job->live = db_.path();
        job->stamp = nowTs();
        if (job->automatic) {
            job->dir = defaultFolder_;
            job->dir = folder();
            job->path = QDir(job->dir).filePath(autoName(storeClock().now().toLocalTime().date()));
            backuproom::check(freeSpace_, job->dir, QFileInfo(job->live).absolutePath(),
                              backuproom::databaseBytes(job->live));
        }
    } catch (...) {
        job->error = std::current_exception();
        QMetaObject::invokeMethod(this, [this, job] { copyEnded(job); }, Qt::QueuedConnection);
        return;
    }
    onWorker([this, job] {
        job->run();
        QMetaObject::invokeMethod(this, [this, job] { copyEnded(job); }, Qt::QueuedConnection);
    });
}

void Backup::copyEnded(const std::shared_ptr<CopyJob>& job) {
    if (worker_.joinable()) worker_.join();
    std::exception_ptr error = job->error;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const DataDamaged&) {
            // The copy read the live file and met damage: no more writes.
            db_.markDamaged();
        } catch (...) {
        }
    }
    if (!error) {
        try {
            db_.setSetting(QStringLiteral("last_backup"), job->stamp);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (job->automatic) {
        try {
            if (error) std::rethrow_exception(error);
            error_.reset();
        } catch (const AppError& e) {
            error_ = QStringLiteral("Automatic backup failed: ") + e.message();
        } catch (...) {
            error_ = QStringLiteral("Automatic backup failed: folder not available (") + job->dir + ')';
        }
    } else if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const FileError&) {
            error = std::make_exception_ptr(AppError(kSaveElsewhere));
        } catch (...) {
        }
    } else {
        error_.reset();
    }
    copy_.reset();
    while (!copy_ && !waiting_.empty()) {
        std::shared_ptr<CopyJob> next = waiting_.front();
        waiting_.pop_front();
        // The data was replaced or the unit left meanwhile.
        if (next->automatic && (restoring_ || !db_.isReady())) continue;
        startCopy(next);
    }
    if (job->automatic || !error) emit changed();
    if (job->done) job->done(error);
}

// --- operations

void Backup::autoBackup() {
    // The data is being replaced; the next hour copies the new data.
    if (restoring_) return;
    if (!db_.isReady()) return;
    auto job = std::make_shared<CopyJob>();
    job->automatic = true;
    if (copy_) {
        // The copy after the one being written holds everything asked for.
        for (const auto& w : waiting_)
            if (w->automatic) return;
        waiting_.push_back(job);
        return;
    }
    startCopy(job);
}

void Backup::save(const QString& path, Done done) {
    auto job = std::make_shared<CopyJob>();
    try {
        db_.require(QStringLiteral("SYSTEM"), QStringLiteral("view"));
        if (path.trimmed().isEmpty() || isLiveDatabase(path, db_.path())) throw AppError(kSaveElsewhere);
        if (restoring_) throw AppError(QStringLiteral("A backup is being restored. Please wait."));
    } catch (...) {
        if (done) done(std::current_exception());
        return;
    }
    job->path = path;
    job->done = std::move(done);
    if (copy_)
        waiting_.push_back(job);
    else
        startCopy(job);
}

void Backup::setFolder(const QString& folderPath) {
    db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
    if (folderPath.trimmed().isEmpty() || !QFileInfo(folderPath).isDir()) throw AppError(kFolderUnusable);
    const QString probe = QDir(folderPath).filePath(kProbeName);
    // A probe left behind by an earlier run goes first; NewOnly then never
    // writes through a link of that name into another file.
    QFile::remove(probe);
    QFile f(probe);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write("ok") == 2 && f.flush();
    f.close();
    const bool removed = QFile::remove(probe);
    if (!written || !removed) throw AppError(kFolderUnusable);
    db_.setSetting(QStringLiteral("backup_folder"), folderPath);
    autoBackup();
}

BackupInfo Backup::inspect(const QString& path) {
    std::unique_ptr<AppDb> b = openChecked(path);
    return describe(*b, identityOf(db_));
}

// One check of a backup file on a thread of its own; it reads the file only.
struct Backup::InspectJob {
    QString path;
    std::optional<Identity> own;
    InspectDone done;
    BackupInfo info;
    std::exception_ptr error;
    std::thread worker;
};

void Backup::inspect(const QString& path, InspectDone done) {
    auto job = std::make_shared<InspectJob>();
    try {
        job->path = path;
        job->own = identityOf(db_);
    } catch (...) {
        if (done) done(std::current_exception(), BackupInfo{});
        return;
    }
    job->done = std::move(done);
    inspecting_.push_back(job);
    // Posted events to this object are dropped when it goes; the destructor
    // joins the thread first.
    job->worker = std::thread([this, job] {
        try {
            std::unique_ptr<AppDb> b = openChecked(job->path);
            job->info = describe(*b, job->own);
        } catch (...) {
            job->error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this, job] { inspectEnded(job); }, Qt::QueuedConnection);
    });
}

Backup::~Backup() {
    // A copy being written is given up: its .tmp goes, older files stay.
    waiting_.clear();
    if (copy_) copy_->stop();
    if (worker_.joinable()) worker_.join();
    for (const auto& job : inspecting_)
        if (job->worker.joinable()) job->worker.join();
}

void Backup::inspectEnded(const std::shared_ptr<InspectJob>& job) {
    if (job->worker.joinable()) job->worker.join();
    inspecting_.erase(std::remove(inspecting_.begin(), inspecting_.end(), job), inspecting_.end());
    if (job->done) job->done(job->error, job->info);
}

// --- restore

// What the worker thread of one restore is given and gives back. It uses
// connections of its own only: the open database's connection stays with
// the event loop.
struct Backup::RestoreJob {
    QString path;     // the backup file
    QString live;     // the open database file
    QString staging;  // the file that takes its place
    std::optional<Identity> own;
    std::optional<QString> safety;  // where the safety copy goes, on a PC with a unit
    QString stamp;                  // when the safety copy is taken
    bool liveDamaged = false;       // the open file is known damaged
    Rows counters;                  // this PC's seq_ settings
    QList<QPair<QString, std::optional<QString>>> kept;  // settings that stay, on a PC with a unit
    RestoreDone done;

    std::exception_ptr error;
    bool safetyWritten = false;

    void run();
    void stage(AppDb& source);
};

void Backup::RestoreJob::run() {
    try {
        std::unique_ptr<AppDb> b = openChecked(path);
        describe(*b, own);
        if (safety) {
            makeFolders(QFileInfo(*safety).absolutePath());
            std::unique_ptr<AppDb> present = AppDb::openReadOnly(live);
            // The page cache of the store's own connection: VACUUM INTO
            // builds every index anew and reads the tables many times.
            present->execScript(QStringLiteral("PRAGMA cache_size = -65536"));
            try {
                if (liveDamaged) throw DataDamaged();
                writeCopy(*present, *safety);
            } catch (const DataDamaged&) {
                // The damaged data is kept as it is: a restore is what it needs.
                copyPages(*present, *safety);
            }
            safetyWritten = true;
            // The copy just written is this PC's last backup.
            for (auto& [key, value] : kept)
                if (key == QLatin1String("last_backup")) value = stamp;
        }
        stage(*b);
        // The open connection's log is copied into its file now, so that
        // closing it before the swap has little left to do.
        std::unique_ptr<AppDb> present = AppDb::openCopy(live);
        sqlite3_wal_checkpoint_v2(present->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (...) {
        error = asRestoreError(std::current_exception());
        removeStaging(staging);
    }
}

// Copies every page of the backup into the staging file, then, in one
// transaction there, keeps this PC's higher counters and its own settings.
void Backup::RestoreJob::stage(AppDb& source) {
    removeStaging(staging);
    std::unique_ptr<AppDb> s = AppDb::openCopy(staging);
    copyEveryPage(*s, source);
    s->tx([&] {
        for (const Row& c : counters) {
            const QString key = c.text(QStringLiteral("key"));
            if (counterOf(s->setting(key)) < counterOf(c.text(QStringLiteral("value"))))
                s->setSetting(key, c.text(QStringLiteral("value")));
        }
        for (const auto& [key, value] : kept) {
            if (value)
                s->setSetting(key, *value);
            else
                s->removeSetting(key);
        }
    });
    // The indexes, views and triggers it lacks (a copy without the capture
    // triggers would never queue this PC's postings), and, for a backup
    // made before the balance tables existed, those tables, are made here,
    // on this thread, so that the file is ready to use once it is in place.
    s->addMissingObjects();
    // The store's page cache: the build reads the whole history.
    s->execScript(QStringLiteral("PRAGMA cache_size = -65536"));
    s->ensureBalances();
    // In write-ahead mode already, so opening it in place changes nothing.
    s->execScript(QStringLiteral("PRAGMA journal_mode = WAL"));
    s->close();
    if (QFileInfo::exists(staging + QStringLiteral("-wal")))
        throw DbError(SQLITE_BUSY, QStringLiteral("The restored copy is still in use."));
}

void Backup::restore(const QString& path, RestoreDone done) {
    auto job = std::make_shared<RestoreJob>();
    try {
        if (restoring_) throw AppError(QStringLiteral("A backup is being restored already. Please wait."));
        if (copy_) throw AppError(QStringLiteral("A backup is being made. Please wait until it is finished."));
        const bool hadUnit = db_.isReady();
        if (hadUnit) db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
        job->path = path;
        job->live = db_.path();
        job->staging = stagingPath(job->live);
        job->own = identityOf(db_);
        job->counters = db_.query(
            QStringLiteral("SELECT key, value FROM local_settings WHERE key LIKE 'seq\\_%' ESCAPE '\\' ORDER BY key"));
        if (hadUnit) {
            // This PC's own: where its copies go, its server, and when it
            // last wrote a copy (the backup's time is another's).
            for (const QString& key : {QStringLiteral("backup_folder"), QStringLiteral("server_url"),
                                       QStringLiteral("server_token"), QStringLiteral("last_backup")})
                job->kept.append({key, db_.setting(key)});
            job->stamp = nowTs();
            job->safety = QDir(folder()).filePath(safetyName(job->stamp));
            job->liveDamaged = db_.damaged();
        }
    } catch (...) {
        if (done) done(std::current_exception(), std::nullopt);
        return;
    }
    job->done = std::move(done);
    restoring_ = true;
    onWorker([this, job] {
        job->run();
        QMetaObject::invokeMethod(this, [this, job] { restoreEnded(job); }, Qt::QueuedConnection);
    });
}

void Backup::onWorker(std::function<void()> work) {
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread(std::move(work));
}

void Backup::restoreEnded(const std::shared_ptr<RestoreJob>& job) {
    if (worker_.joinable()) worker_.join();
    std::exception_ptr error = job->error;
    if (!error) {
        const QString replaced = replacedPath(job->live);
        try {
            db_.replaceWith(job->staging, replaced);
            db_.setUserId(std::nullopt);
        } catch (...) {
            error = asRestoreError(std::current_exception());
            removeStaging(job->staging);
        }
        // Freeing a large file's space takes a while.
        onWorker([replaced] { QFile::remove(replaced); });
    }
    restoring_ = false;
    std::optional<QString> safety;
    if (job->safetyWritten) safety = job->safety;
    if (error && job->safetyWritten) {
        // The copy of the present data was written; the restore was not.
        try {
            db_.setSetting(QStringLiteral("last_backup"), nowTs());
        } catch (...) {
        }
    }
    if (!error || job->safetyWritten) emit changed();
    if (job->done) job->done(error, error ? std::nullopt : safety);
}

#include "backup.h"

#include "clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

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
    QStringList missing;
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(p)) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).absolutePath();
        if (parent == p) break;
        p = parent;
    }
    for (const QString& m : missing)
        if (!QDir().mkdir(m, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw FileError("Could not create the folder " + native(m) + ".");
    if (!QFileInfo(path).isDir()) throw FileError("Not a folder: " + native(path) + ".");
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

}  // namespace

Backup::Backup(AppDb& db, QString defaultFolder, QObject* parent)
    : QObject(parent), db_(db), defaultFolder_(std::move(defaultFolder)) {}

Backup::~Backup() = default;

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

QString Backup::folder() {
    const auto chosen = db_.setting(QStringLiteral("backup_folder"));
    return chosen ? *chosen : defaultFolder_;
}

std::optional<QString> Backup::lastBackup() { return db_.setting(QStringLiteral("last_backup")); }

void Backup::start() {
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(kIntervalSeconds * 1000);
        connect(timer_, &QTimer::timeout, this, &Backup::autoBackup);
        timer_->start();
    }
    autoBackup();
}

// --- one copy

std::unique_ptr<AppDb> Backup::openChecked(const QString& path) {
    try {
        std::unique_ptr<AppDb> b = AppDb::openReadOnly(path);
        const bool sound = b->scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok") &&
                           b->userVersion() > 0 &&
                           b->first(QStringLiteral("SELECT 1 FROM local_settings WHERE key = 'unit_id'"));
        if (!sound) throw AppError(kNotABackup);
        return b;
    } catch (const DbError&) {
        throw AppError(kNotABackup);
    }
}

void Backup::write(const QString& path) {
    const QString tmp = path + QStringLiteral(".tmp");
    removeFile(tmp);
    try {
        // VACUUM INTO takes an empty file; made here, it is the owner's only.
        QFile made(tmp);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw FileError("Could not create " + native(tmp) + " (" + made.errorString() + ").");
        made.close();
        db_.exec(QStringLiteral("VACUUM INTO ?"), {tmp});
        openChecked(tmp).reset();
        replaceFile(tmp, path);
    } catch (const DbError& e) {
        QFile::remove(tmp);
        throw AppError("The backup could not be written (" + QString::fromUtf8(e.what()) + ").");
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    db_.setSetting(QStringLiteral("last_backup"), nowTs());
}

// Deletes the oldest automatic copies so that kKeepAuto remain. The copy
// just written always stays, even when a clock that ran ahead once left
// copies with later dates.
void Backup::prune(const QString& dir, const QString& keep) {
    const QDir d(dir);
    QStringList others;
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isAutoName(name)) continue;
        const QString path = d.filePath(name);
        if (path != keep) others << path;
    }
    others.sort();
    const qsizetype room = QFileInfo::exists(keep) ? kKeepAuto - 1 : kKeepAuto;
    for (qsizetype i = 0; i < others.size() - room; ++i) removeFile(others[i]);
}

// --- operations

void Backup::autoBackup() {
    QString dir = defaultFolder_;
    try {
        if (!db_.isReady()) return;
        dir = folder();
        makeFolders(dir);
        const QString path = QDir(dir).filePath(autoName(storeClock().now().toLocalTime().date()));
        write(path);
        prune(dir, path);
        error_.reset();
    } catch (const AppError& e) {
        error_ = QStringLiteral("Automatic backup failed: ") + e.message();
    } catch (...) {
        error_ = QStringLiteral("Automatic backup failed: folder not available (") + dir + ')';
    }
    emit changed();
}

void Backup::save(const QString& path) {
    db_.require(QStringLiteral("SYSTEM"), QStringLiteral("view"));
    if (path.trimmed().isEmpty() || isLiveDatabase(path, db_.path())) throw AppError(kSaveElsewhere);
    try {
        write(path);
    } catch (const FileError&) {
        throw AppError(kSaveElsewhere);
    }
    error_.reset();
    emit changed();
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
    try {
        if (b->userVersion() > 1) throw AppError(kNewerBackup);
        const QString unitId = b->setting(QStringLiteral("unit_id")).value_or(QString());
        BackupInfo info;
        info.pc = b->setting(QStringLiteral("device_code")).value_or(QString());
        if (db_.isReady()) {
            if (unitId != db_.unitId()) throw AppError(QStringLiteral("This backup belongs to another unit."));
            const QString own = db_.setting(QStringLiteral("device_code")).value_or(QString());
            if (info.pc != own)
                throw AppError("This backup belongs to PC " + info.pc + ", but this is PC " + own +
                               ". Both PCs would then make the same bill numbers.");
        }
        info.unit = b->scalar(QStringLiteral("SELECT name FROM units LIMIT 1")).toString();
        const QVariant last = b->scalar(QStringLiteral("SELECT MAX(created_at) FROM journal_lines"));
        if (!last.isNull()) info.lastEntry = last.toString();
        return info;
    } catch (const DbError&) {
        // A database without the unit's tables is no backup of ours.
        throw AppError(kNotABackup);
    }
}

std::optional<QString> Backup::restore(const QString& path) {
    const bool hadUnit = db_.isReady();
    if (hadUnit) db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
    inspect(path);

    const Rows counters = db_.query(
        QStringLiteral("SELECT key, value FROM local_settings WHERE key LIKE 'seq\\_%' ESCAPE '\\' ORDER BY key"));
    const QStringList keptKeys{QStringLiteral("backup_folder"), QStringLiteral("server_url"),
                               QStringLiteral("server_token")};
    QList<std::optional<QString>> kept;
    for (const QString& key : keptKeys) kept << db_.setting(key);

    std::optional<QString> safety;
    if (hadUnit) {
        const QString dir = folder();
        makeFolders(dir);
        safety = QDir(dir).filePath(safetyName(nowTs()));
        write(*safety);
    }

    // Checked again: the file is read once more for the copy itself.
    openChecked(path).reset();
    db_.restoreFrom(path);
    db_.setUserId(std::nullopt);

    db_.tx([&] {
        for (const Row& c : counters) {
            const QString key = c.text(QStringLiteral("key"));
            if (counterOf(db_.setting(key)) < counterOf(c.text(QStringLiteral("value"))))
                db_.setSetting(key, c.text(QStringLiteral("value")));
        }
        if (hadUnit) {
            for (qsizetype i = 0; i < keptKeys.size(); ++i) {
                if (kept[i])
                    db_.setSetting(keptKeys[i], *kept[i]);
                else
                    db_.removeSetting(keptKeys[i]);
            }
        }
    });
    emit changed();
    return safety;
}

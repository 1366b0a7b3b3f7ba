// The store's answers to a data file it cannot use: a damaged page, a file
// that is no database, one that can only be read, a folder in its place, a
// full disk. Each gets its sentence instead of SQLite's text, and a damaged
// file takes no more writes.
#include "app_db.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>

const QString kDamagedFileText = QStringLiteral("The data file is damaged. Restore a backup.");
const QString kDiskFullText =
    QStringLiteral("The disk is full, so this was not saved. Free some space and try again.");

bool isDiskFull(const DbError& e) {
    if (e.code() == SQLITE_FULL) return true;
    if ((e.code() & 0xff) != SQLITE_IOERR && (e.code() & 0xff) != SQLITE_CANTOPEN) return false;
#ifdef EDQUOT
    if (e.systemErrno() == EDQUOT) return true;
#endif
    return e.systemErrno() == ENOSPC;
}

void AppDb::raise(int rc) { raise(rc, QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc))); }

void AppDb::raise(int rc, const QString& message) {
    const int code = rc & 0xff;
    // Met by any statement, a damaged page means the file can no longer be
    // trusted: writing on would spread the damage into new documents.
    if (guardsData_ && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)) {
        damaged_ = true;
        throw AppError(kDamagedFileText);
    }
    throw DbError(rc, message, db_ ? sqlite3_system_errno(db_) : 0);
}

void AppDb::refuseWhenDamaged(sqlite3_stmt* st) const {
    if (damaged_ && !sqlite3_stmt_readonly(st)) throw AppError(kDamagedFileText);
}

void AppDb::refuseWhenDamaged() const {
    if (damaged_) throw AppError(kDamagedFileText);
}

void AppDb::checkPlace(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(":memory:")) return;
    if (QFileInfo(path).isDir())
        throw AppError("A folder stands where the data file should be (" + QDir::toNativeSeparators(path) +
                       "). Move the folder away and start again.");
}

void AppDb::checkWritable() {
    // SQLite opens a file it may not write for reading alone, without a
    // word; every posting would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        close();
        throw AppError("The data file is read-only (" + QDir::toNativeSeparators(path_) +
                       "). Allow changes to it and start again.");
    }
}

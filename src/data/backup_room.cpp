/*
 * Measures the database and the free space of two folders, and refuses a copy by throwing before
 * anything is written; it keeps no state, and the space reader is passed in.
 */
#include "backup_room.h"

#include "app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace backuproom {

std::optional<qint64> systemFreeSpace(const QString& folder) {
    QString p = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(p)) {
        const QString parent = QFileInfo(p).absolutePath();
        // The root is its own parent, so without this exit a missing drive would loop forever.
        if (parent == p) return std::nullopt;
        p = parent;
    }
    const QStorageInfo storage(p);
    if (!storage.isValid() || !storage.isReady()) return std::nullopt;
    const qint64 free = storage.bytesAvailable();
    // Qt reports an unknown size as -1, which must not pass for a full disk.
    if (free < 0) return std::nullopt;
    return free;
}

qint64 databaseBytes(const QString& dbPath) {
    // A missing log counts as 0 bytes.
    return QFileInfo(dbPath).size() + QFileInfo(dbPath + QStringLiteral("-wal")).size();
}

namespace {

QString gigabytes(qint64 bytes) { return QString::number(double(bytes) / double(kGigabyte), 'f', 1) + " GB"; }

}  // namespace

void check(const FreeSpace& freeSpace, const QString& backupFolder, const QString& dataFolder, qint64 dbBytes) {
    if (!freeSpace) return;
    // The copy plus the reserve: 0.3 GB needs 1.3 GB, 4 GB needs 8 GB.
    const qint64 needed = dbBytes + std::max(kGigabyte, dbBytes);
    struct Place {
        const QString& folder;
        const char* what;
        const char* advice;
    };
    const Place places[] = {
        {backupFolder, "the backup folder", "Free some space there or choose another backup folder."},
        {dataFolder, "the data folder", "Free some space on that disk."},
    };
    for (const Place& p : places) {
        const std::optional<qint64> free = freeSpace(p.folder);
        // Exactly the needed amount passes. The backup folder is tested first, so its advice wins
        // when both fall short.
        if (!free || *free >= needed) continue;
        throw AppError(QStringLiteral("Not enough free space for the copy on the disk of %1 (%2): %3 free, %4 "
                                      "needed. %5")
                           .arg(QString::fromLatin1(p.what), QDir::toNativeSeparators(p.folder), gigabytes(*free),
                                gigabytes(needed), QString::fromLatin1(p.advice)));
    }
}

}  // namespace backuproom

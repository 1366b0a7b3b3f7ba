#pragma once
#include <QString>
#include <functional>
#include <optional>

// The room an automatic backup needs. A copy is as large as the database;
// thirty of them of a large unit fill a disk, and a full disk leaves the
// shop unable to post. So a copy starts only when it leaves, on the file
// system of the backup folder and on that of the data folder, at least the
// larger of 1 GB and the database's size free.
namespace backuproom {

constexpr qint64 kGigabyte = qint64(1024) * 1024 * 1024;

// The bytes free to this user on the file system of a folder (or of its
// nearest existing parent, for a folder not made yet); none when it cannot
// be told.
using FreeSpace = std::function<std::optional<qint64>(const QString& folder)>;
std::optional<qint64> systemFreeSpace(const QString& folder);

// The database's size on the disk: its file and its write-ahead log.
qint64 databaseBytes(const QString& dbPath);

// Throws AppError, naming the folder and the figures, when a copy of
// dbBytes would leave too little free on either file system. A file system
// whose free space cannot be told is not held back.
void check(const FreeSpace& freeSpace, const QString& backupFolder, const QString& dataFolder, qint64 dbBytes);

}  // namespace backuproom

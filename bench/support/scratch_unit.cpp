/*
 * Copies a SQLite database into a scratch folder and returns the path of the copy, which later
 * calls find again. The pages go into a ".tmp" file that gets its final name only as the last
 * step, so a copy that breaks off is not taken for a finished one.
 */
#include "scratch_unit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace scratchunit {

QString scratchDir() {
    const QString dir = qEnvironmentVariable("LOOMDESK_SCRATCH_DIR");
    return dir.isEmpty() ? QStringLiteral("/tmp/loomdesk-scratch") : dir;
}

QString copyOf(const QString& source) {
    const QString dir = scratchDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QFileInfo(source).fileName());
    // Found by file name alone and returned as it stands, with whatever earlier runs wrote to it.
    if (QFile::exists(path)) return path;
    std::fprintf(stderr, "copying %s to %s\n", qPrintable(source), qPrintable(path));
    const QString tmp = path + QStringLiteral(".tmp");
    // Clears what a broken-off copy left behind.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(tmp + suffix);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    auto fail = [&](const char* what) {
        // The message is read before the handles are closed, as it belongs to them.
        std::string msg = std::string(what) + ": " + (to ? sqlite3_errmsg(to) : from ? sqlite3_errmsg(from) : "?");
        sqlite3_close(from);
        sqlite3_close(to);
        throw std::runtime_error(msg);
    };
    if (sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail("open the unit");
    if (sqlite3_open_v2(tmp.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        fail("make the copy");
    sqlite3_busy_timeout(from, 60000);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) fail("start the copy");
    int rc;
    // Copies 4096 pages a step. SQLITE_OK means more are left; a busy or locked database is tried
    // again.
    while ((rc = sqlite3_backup_step(b, 4096)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) fail("copy the pages");
    // The copy keeps the unit's mode of journal (WAL) as the store sets it.
    sqlite3_exec(to, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    // Closing the last connection writes the WAL back into the main file, so the rename below
    // moves the main file alone.
    sqlite3_close(from);
    sqlite3_close(to);
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(tmp + suffix);
    if (!QFile::rename(tmp, path)) throw std::runtime_error("could not rename the copy");
    return path;
}

}  // namespace scratchunit

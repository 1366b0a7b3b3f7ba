/*
 * Works out where the user's folders lie and whether a folder may become the program folder.
 * SetupFolders carries the paths, and refusalOf compares a candidate with the ones to protect,
 * both as written and with links resolved. absoluteFolder works on text alone, while realPath and
 * refusalOf look at the disk, so a verdict holds only for the moment of the call; runInstall
 * therefore asks again after clearing leftovers and after unpacking.
 */
#include "folders.h"

#include "platform/registry.h"
#include "setup_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>
#include <sys/stat.h>

SetupFolders SetupFolders::fromSystem() {
    using SP = QStandardPaths;
    SetupFolders f;
    f.home = QDir::homePath();
    f.desktop = SP::writableLocation(SP::DesktopLocation);
    f.documents = SP::writableLocation(SP::DocumentsLocation);
    f.downloads = SP::writableLocation(SP::DownloadLocation);
    f.applications = SP::writableLocation(SP::ApplicationsLocation);
    f.registryFile = UserRegistry::defaultFile();
    const QString data = SP::writableLocation(SP::GenericDataLocation);
    // An unknown location stays empty; joined regardless, it would become a path directly under
    // the root.
    if (!data.isEmpty()) f.data = data + QLatin1Char('/') + QLatin1String(setupnames::dataFolderUnderData);
    if (!f.documents.isEmpty())
        f.backups = f.documents + QLatin1Char('/') + QLatin1String(setupnames::backupFolderName);
    f.runtime = SP::writableLocation(SP::RuntimeLocation);
    // The user's own runtime folder when the session has one; the shared
    // temporary folder only holds folders made private by mkdtemp.
    const QString xdgRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    f.temp = !xdgRuntime.isEmpty() && QFileInfo(xdgRuntime).isDir() ? xdgRuntime : QDir::tempPath();
    return f;
}

QString SetupFolders::defaultInstallFolder() const {
    if (home.isEmpty()) return {};
    return absoluteFolder(QLatin1String(setupnames::defaultFolderUnderHome), home);
}

QString SetupFolders::chosenBackupFolder() const {
    if (data.isEmpty()) return {};
    const QString file = data + QLatin1Char('/') + QLatin1String(setupnames::databaseFileName);
    if (!QFileInfo(file).isFile()) return {};
    sqlite3* db = nullptr;
    QString folder;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // Waits up to two seconds when another connection has the database locked.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM local_settings WHERE key = 'backup_folder'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied before the finalize; an SQL NULL
            // gives a null pointer.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (text) folder = QString::fromUtf8(text);
        }
        sqlite3_finalize(st);
    }
    // Stands outside the branch because a failed open usually still yields a handle; closing null
    // does nothing. The statement has to be finalized first, or the close is refused.
    sqlite3_close(db);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) return {};
    return absoluteFolder(folder, QStringLiteral("/"));
}

QString absoluteFolder(const QString& text, const QString& current) {
    if (text.isEmpty()) return {};
    const QString joined = text.startsWith(QLatin1Char('/')) ? text : current + QLatin1Char('/') + text;
    // By hand: QDir::cleanPath keeps a ".." that climbs above the root.
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // At the root there is nothing to drop, so "/../a" gives "/a"; "../x/./y/" against
            // "/home/u" gives "/home/x/y".
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// Climbs to the nearest existing folder, resolves that, then appends the missing names. With /a/l
// linking to /b, "/a/l/new/sub" climbs two levels and gives "/b/new/sub".
QString realPath(const QString& absolute) {
    QString existing = absoluteFolder(absolute, QStringLiteral("/"));
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        // The root is its own parent, which ends the climb.
        if (parent == existing) break;
        rest.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty()) real = existing;
    for (const QString& part : rest) real = absoluteFolder(part, real);
    return real;
}

namespace {

// `folder` is `guarded` or a folder above it.
bool sameOrAbove(const QString& folder, const QString& guarded) {
    if (folder.isEmpty() || guarded.isEmpty()) return false;
    if (folder == guarded) return true;
    // The slash keeps "/home/al" from counting as above "/home/alice"; the root already ends in
    // one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return guarded.startsWith(prefix);
}

}  // namespace

QString refusalOf(const QString& folder, const SetupFolders& folders) {
    if (folder.isEmpty()) return QStringLiteral("no folder was given");
    if (QDir::isRelativePath(folder)) return QStringLiteral("the folder %1 is not absolute").arg(folder);
    const QString clean = absoluteFolder(folder, QStringLiteral("/"));

    struct Guarded {
        QString path;
        const char* what;
    };
    // The order decides the wording, as the first match is reported. Empty paths are skipped
    // below.
    const Guarded guarded[] = {
        {QStringLiteral("/"), "the root folder"},
        {folders.home, "the home folder"},
        {folders.desktop, "the desktop folder"},
        {folders.documents, "the documents folder"},
        {folders.downloads, "the downloads folder"},
        {folders.data, "the data folder"},
        {folders.backups, "the backup folder"},
        {folders.chosenBackupFolder(), "the backup folder"},
    };
    // If /tmp/l links to /home, only the resolved form shows that it holds /home/u. A folder
    // inside a guarded one passes.
    const QString forms[] = {clean, realPath(clean)};
    for (const Guarded& g : guarded) {
        if (g.path.isEmpty()) continue;
        const QString gClean = absoluteFolder(g.path, QStringLiteral("/"));
        const QString gForms[] = {gClean, realPath(gClean)};
        for (const QString& f : forms)
            for (const QString& gf : gForms)
                if (sameOrAbove(f, gf))
                    return f == gf ? QStringLiteral("%1 is %2").arg(clean, QLatin1String(g.what))
                                   : QStringLiteral("%1 holds %2 %3").arg(clean, QLatin1String(g.what), gf);
    }

    struct stat st {};
    // lstat sees the link itself, which relies on the cleaned path having no trailing slash. A
    // folder not made yet passes.
    if (::lstat(QFile::encodeName(clean).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 is a symbolic link").arg(clean);
        if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(clean);
    }
    return {};
}

/*
 * Finds the user's folders through Qt's standard paths and checks folders before use. An unnamed
 * folder is an exception from lookUp(), which workingFolder() turns into the home folder.
 */
#include "known_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace {

QString lookUp(QStandardPaths::StandardLocation where, const char* what) {
    const QString path = QStandardPaths::writableLocation(where);
    if (path.isEmpty())
        throw std::runtime_error(std::string("The desktop names no ") + what + " folder.");
    // Gives one spelling per folder: "/home/ann//Documents/" becomes "/home/ann/Documents".
    return QDir::cleanPath(path);
}

}  // namespace

QString SystemKnownFolders::appData() const {
    return lookUp(QStandardPaths::AppDataLocation, "application-data");
}

QString SystemKnownFolders::documents() const {
    return lookUp(QStandardPaths::DocumentsLocation, "documents");
}

QString workingFolder(const KnownFolders& folders) {
    try {
        const QString documents = folders.documents();
        // A documents folder can be named by the desktop and still not exist; that case falls
        // through to the home folder just as the exception does.
        if (QFileInfo(documents).isDir()) return documents;
    } catch (const std::runtime_error&) {
    }
    return QDir::homePath();
}

void checkFolderUsable(const QString& path, const QString& what) {
    if (path.isEmpty())
        throw std::runtime_error(QStringLiteral("No %1 folder was given.").arg(what).toStdString());
    const QFileInfo info(path);
    // Has to precede the next test, since isDir() is also false for a path that does not exist.
    if (!info.exists()) return;
    // Both texts go into one arg() call, so a "%1" inside the path is not taken for a placeholder.
    if (!info.isDir())
        throw std::runtime_error(QStringLiteral("The %1 folder %2 is not a folder.")
                                     .arg(what, QDir::toNativeSeparators(path))
                                     .toStdString());
    if (!info.isReadable())
        throw std::runtime_error(QStringLiteral("The %1 folder %2 cannot be read.")
                                     .arg(what, QDir::toNativeSeparators(path))
                                     .toStdString());
}

/*
 * Finds which folders of a path are missing by climbing to the nearest one that exists, then makes
 * them from the top down. ensureFolder turns a failed step into an exception.
 */
#include "owner_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

QString makeOwnerFolders(const QString& path) {
    QStringList missing;
    for (QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(p);) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).absolutePath();
        // The root is its own parent, so an absent drive ends the climb here instead of looping
        // forever.
        if (parent == p) break;
        p = parent;
    }
    // Making one level at a time gives each new parent the owner-only permissions too.
    for (const QString& m : missing)
        if (!QDir().mkdir(m, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) return m;
    return QString();
}

void ensureFolder(const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("No folder was given.");
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        throw std::runtime_error(
            QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(path)).toStdString());
    if (info.isDir()) return;
    if (!makeOwnerFolders(path).isEmpty())
        throw std::runtime_error(QStringLiteral("The folder %1 could not be created.")
                                     .arg(QDir::toNativeSeparators(path))
                                     .toStdString());
}

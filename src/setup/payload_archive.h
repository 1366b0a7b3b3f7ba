#pragma once
#include <QString>
#include <QStringList>

// What unpacking the payload gave.
struct Extraction {
    bool ok = false;
    QStringList entries;  // relative paths unpacked, folders ending in "/"
    QString error;        // why it failed
};

// Unpacks a ZIP archive into `folder`, an existing empty folder, with
// libarchive's secure extraction. Only plain files and folders are taken,
// each under a relative path inside `folder` (a leading "./" is allowed);
// an absolute path, a ".." part, a link of either kind, a device, a pipe or
// a socket fails the whole extraction, as does a name given twice. Files
// keep only the owner's execute bit of their mode (0755 or 0644); folders
// are 0755.
Extraction extractArchive(const QString& archive, const QString& folder);

// The member's path with "./" and empty parts dropped, or an empty text
// when it must not be unpacked (absolute, "..", a control character).
// A member that names only the archive's root gives ".".
QString memberPath(const QString& name);

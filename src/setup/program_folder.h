#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The installed program folder and the file work of the setup program.

// Writes the manifest of an unpacked program folder: its header and the
// unpacked entries. False when it cannot be written.
bool writeManifest(const QString& folder, const QStringList& entries);

// Why `folder` does not hold an installed program, or an empty text when it
// does: a manifest made by the setup that lists the host and the
// application module, and both present as regular files, none of it
// reached through a symbolic link. One file named like the host is not
// enough.
QString notAnInstallation(const QString& folder);

// Why `folder` was not made by the setup, or an empty text when it was: a
// plain folder with the setup's manifest, which lists the host and the
// application module. Unlike notAnInstallation the listed files need not
// all be there: a run killed while removing them leaves such a folder,
// which the next run may still replace or remove.
QString notMadeBySetup(const QString& folder);

// An existing folder with nothing in it.
bool isEmptyFolder(const QString& folder);

// Removes the folder and everything in it. Symbolic links inside are removed
// as links and never followed; a folder on another file system (a mount
// point inside) is left alone. The folder itself must not be a link. True
// when the folder is gone; a missing folder counts as removed. Goes on
// past a failure and removes what it can.
bool removeTree(const QString& folder);

// A new folder only the user can enter, made by mkdtemp from
// `prefix` + six random characters (prefix holds the parent folder). Empty
// on failure.
QString makeUniqueFolder(const QString& prefix);

// Writes bytes into a file that must not exist yet (never over another
// file, never through a link), with the given mode. False on failure, and
// then no partial file is left.
bool writeNewFile(const QString& path, const char* data, qint64 size, int mode);

// Copies a file into a path that must not exist yet, with the given mode.
bool copyToNewFile(const QString& from, const QString& to, int mode);

#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The files of an installed program folder, as its manifest lists them,
// against everything else that lies in it (reports a user saved there,
// folders made by hand): the setup owns the first, the user the rest.

// The entries the manifest of `folder` lists (relative paths, folders
// ending in "/"), or none when the folder holds no manifest made by the
// setup. Entries that would reach outside the folder are dropped.
std::optional<QStringList> readManifest(const QString& folder);

// What removing the installed files left.
struct InstalledRemoval {
    bool complete = false;  // every listed file and the manifest are gone
    QStringList kept;       // files not made by the setup, left in place (relative paths)
    QStringList failed;     // listed files that are still there, each with its reason
};

// Removes the files the manifest lists, then the folders they leave empty
// (the listed ones and those above listed files), then the manifest, and
// the folder itself when nothing is left in it. When files of the user's
// stay, an empty manifest stays with them (see isEmptiedProgramFolder). Every other file stays
// where it is. Nothing is reached through a symbolic link: a listed name
// whose folder has become a link is left alone and counted as failed.
InstalledRemoval removeInstalled(const QString& folder);

// A program folder whose installed files were all removed and that holds
// only files of the user's and an empty manifest: the setup may install
// into it again.
bool isEmptiedProgramFolder(const QString& folder);

// Moves the files of `from` that its manifest does not list into the same
// places under `to`, making the folders they need there. A file whose name
// is taken in `to` stays in `from`. Returns the relative paths that could
// not be moved.
QStringList carryUserFiles(const QString& from, const QString& to);

// Every file, link and empty folder under `folder` that the manifest does
// not list, as relative paths; links are not followed.
QStringList unlistedFiles(const QString& folder);

// Whether anything, a dangling link too, has that name.
bool lexists(const QString& path);

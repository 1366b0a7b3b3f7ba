#pragma once
#include <QString>

// The folders that hold the database and its copies keep the server token:
// the ones this program makes are the owner's only.

// Creates the missing folders of path, top down, each readable, writable
// and searchable by the owner alone; folders that exist already are left as
// they are. Returns the first folder that could not be made, or an empty
// text when the whole path exists.
QString makeOwnerFolders(const QString& path);

// Creates the folder with any missing parents when it does not exist yet.
// Throws std::runtime_error when the path is empty, names something that is
// not a folder, or cannot be created.
void ensureFolder(const QString& path);

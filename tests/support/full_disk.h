#pragma once
// A full disk, as SQLite meets one, for the files under one folder: while a
// FullDisk lives, every file opened through SQLite under that folder can be
// read and written in place but not grown. A write past a file's end fails
// as SQLite's own Unix layer reports it on a disk without space (SQLITE_FULL),
// and growing the shared-memory index of a file in write-ahead mode fails as
// it does there (an I/O error whose system error is ENOSPC). Files opened
// before, or outside the folder, behave as usual.
#include <QString>

class FullDisk {
public:
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

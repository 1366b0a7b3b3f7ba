/*
 * Wraps SQLite's "unix" VFS in a second one that keeps files under one folder from growing. xOpen
 * marks a file as limited and puts a table of forwarding methods in front of the base layer's
 * file; xWrite and xShmMap look at the mark and at fullUnder before they forward. FullDisk's
 * constructor sets fullUnder and then makes the wrapper the default VFS, so connections opened
 * afterwards pass through it; the destructor clears the folder and makes the base layer the
 * default again.
 */
#include "full_disk.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex lock;
std::string fullUnder;  // empty: no disk is full
thread_local int lastError = 0;

// A prefix test on the full name. The constructor ends fullUnder with a slash, so "/tmp/a/"
// matches "/tmp/a/x.db" but not "/tmp/ab/x.db". SQLite passes a null name for a nameless temporary
// file, which is not limited.
bool isFull(const char* name) {
    if (!name) return false;
    const std::lock_guard<std::mutex> held(lock);
    return !fullUnder.empty() && std::strncmp(name, fullUnder.c_str(), fullUnder.size()) == 0;
}

sqlite3_vfs* base() {
    static sqlite3_vfs* const plain = sqlite3_vfs_find("unix");
    return plain;
}

// The file as SQLite sees it, with the base layer's file after it.
struct File {
    // Must stay the first member: SQLite holds a pointer to it, and of() casts that pointer back
    // to the whole File.
    sqlite3_file head;
    bool limited;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real(sqlite3_file* f) { return of(f)->real(); }
const sqlite3_io_methods* m(sqlite3_file* f) { return real(f)->pMethods; }

bool diskFull() {
    const std::lock_guard<std::mutex> held(lock);
    return !fullUnder.empty();
}

int xClose(sqlite3_file* f) { return m(f)->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return m(f)->xRead(real(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (of(f)->limited && diskFull()) {
        sqlite3_int64 size = 0;
        // A write that ends within the file still passes: in a file of 8192 bytes, 4096 bytes at
        // 4096 reach 8192 and go through, while the same bytes at 8192 are refused.
        if (m(f)->xFileSize(real(f), &size) != SQLITE_OK || at + n > size) return SQLITE_FULL;
    }
    return m(f)->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return m(f)->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return m(f)->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return m(f)->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return m(f)->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (extend && of(f)->limited && diskFull()) {
        // A region the index file already holds maps; a new one would need
        // the space the disk has not got.
        const int rc = m(f)->xShmMap(real(f), page, size, 0, out);
        // With extend 0 the base layer answers SQLITE_OK and a null *out for a region that does
        // not exist yet; that case becomes the error below.
        if (rc != SQLITE_OK || *out) return rc;
        lastError = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    return m(f)->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return m(f)->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return m(f)->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return m(f)->xFetch(real(f), at, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return m(f)->xUnfetch(real(f), at, p); }

const sqlite3_io_methods methods = {
    3,        xClose,     xRead,      xWrite,       xTruncate,    xSync,
    xFileSize, xLock,     xUnlock,    xCheckReservedLock, xFileControl, xSectorSize,
    xDeviceCharacteristics, xShmMap, xShmLock,    xShmBarrier,  xShmUnmap,    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    file->head.pMethods = nullptr;
    file->limited = isFull(name);
    const int rc = base()->xOpen(base(), name, file->real(), flags, outFlags);
    // SQLite calls xClose even after a failed open if pMethods is set, so head follows what the
    // base layer left.
    if (file->real()->pMethods) file->head.pMethods = &methods;
    return rc;
}

int xGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    if (lastError) return std::exchange(lastError, 0);
    return base()->xGetLastError(vfs, n, out);
}

sqlite3_vfs* shim() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v = *base();
        v.zName = "loomdesk-test-full-disk";
        // SQLite allocates this many bytes per open file: room for File and, right behind it, the
        // base layer's file.
        v.szOsFile = int(sizeof(File)) + base()->szOsFile;
        v.pNext = nullptr;
        v.xOpen = xOpen;
        v.xGetLastError = xGetLastError;
        return v;
    }();
    return &vfs;
}

}  // namespace

FullDisk::FullDisk(const QString& folder) {
    {
        const std::lock_guard<std::mutex> held(lock);
        fullUnder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toStdString() + '/';
    }
    // The default from now on, so that every connection opened meanwhile
    // (the store's and a worker's) goes through it.
    sqlite3_vfs_register(shim(), 1);
}

FullDisk::~FullDisk() {
    {
        const std::lock_guard<std::mutex> held(lock);
        fullUnder.clear();
    }
    // The wrapper stays registered, as connections still open may use it; with fullUnder empty
    // their writes are forwarded whatever their size.
    sqlite3_vfs_register(base(), 1);
}

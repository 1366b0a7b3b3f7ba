/*
 * Recognises, fills and removes the folders the setup works with. The manifest links these tasks:
 * writeManifest records what was unpacked, and notMadeBySetup and the stricter notAnInstallation
 * read it back to judge a folder. removeTree works through open folder descriptors and compares
 * inodes, so a folder swapped for another between check and opening is not emptied. Manifest and
 * copies are both written by writeNewFile, which only creates files and never replaces one.
 */
#include "program_folder.h"

#include "folders.h"
#include "installed_files.h"
#include "setup_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Looks at the link itself, so for the two checks below a symbolic link is neither file nor
// folder, whatever it points to.
bool lstatOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

bool isPlainFile(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISREG(st.st_mode);
}

bool isPlainFolder(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISDIR(st.st_mode);
}

// Empties the folder open as `fd` (on device `dev`) and closes it. True
// when everything in it went.
bool emptyFolderAt(int fd, dev_t dev) {
    // From here the stream owns `fd`: closedir closes it, and it stays usable for the calls below
    // until then. Only when fdopendir fails must it be closed by hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Names first, then removal: changing a folder while reading it may
    // skip entries.
    QList<QByteArray> names;
    while (dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names << name;
    }
    for (const QByteArray& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since it was listed counts as removed.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) ok = false;
            continue;
        }
        if (st.st_dev != dev) {  // another file system mounted here
            ok = false;
            continue;
        }
        const int sub = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            ok = false;
            continue;
        }
        // The name may have come to mean another folder between fstatat and openat; equal device
        // and inode numbers show that it is still the one examined.
        struct stat subSt {};
        if (::fstat(sub, &subSt) != 0 || subSt.st_dev != dev || subSt.st_ino != st.st_ino) {
            ::close(sub);
            ok = false;
            continue;
        }
        if (!emptyFolderAt(sub, dev)) ok = false;
        // Tried even when something inside stayed: only an empty folder can be removed this way,
        // so the rest is not at risk.
        if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    }
    ::closedir(d);
    return ok;
}

}  // namespace

// Entries "data/" and "data/app.so" give three lines, header first. It fails if the folder already
// has a file of the manifest's name.
bool writeManifest(const QString& folder, const QStringList& entries) {
    QByteArray text = QByteArray(setupnames::manifestHeader) + '\n';
    for (const QString& e : entries) text += e.toUtf8() + '\n';
    return writeNewFile(folder + QLatin1Char('/') + QLatin1String(setupnames::manifestFile), text.constData(),
                        text.size(), 0644);
}

QString notMadeBySetup(const QString& folder) {
    if (!isPlainFolder(folder)) return QStringLiteral("%1 is not a folder").arg(folder);
    const auto entries = readManifest(folder);
    const QString foreign = QStringLiteral("%1 holds files that are not an installation of %2")
                                .arg(folder, QLatin1String(setupnames::productName));
    if (!entries) return foreign;
    // The manifest must list both files; whether they exist is left to notAnInstallation.
    for (const char* required : {setupnames::hostFile, setupnames::appModuleFile}) {
        if (!entries->contains(QLatin1String(required))) return foreign;
    }
    return {};
}

QString notAnInstallation(const QString& folder) {
    if (const QString why = notMadeBySetup(folder); !why.isEmpty()) return why;
    // "data" is checked by itself because lstat declines to follow only the last part of a path: a
    // link there would otherwise lead on to some other app.so.
    if (!isPlainFolder(folder + QStringLiteral("/data")) ||
        !isPlainFile(folder + QLatin1Char('/') + QLatin1String(setupnames::hostFile)) ||
        !isPlainFile(folder + QLatin1Char('/') + QLatin1String(setupnames::appModuleFile)))
        return QStringLiteral("the program's files in %1 are incomplete").arg(folder);
    return {};
}

bool isEmptyFolder(const QString& folder) {
    if (!isPlainFolder(folder)) return false;
    // Without Hidden and System, a folder with only dot files or a broken link would pass as
    // empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

bool removeTree(const QString& folder) {
    const QString clean = absoluteFolder(folder, QDir::currentPath());
    // Refuses the root folder and a path that absoluteFolder turns into nothing.
    if (clean.isEmpty() || clean == QLatin1String("/")) return false;
    struct stat st {};
    if (!lstatOf(clean, st)) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return false;
    const QFileInfo info(clean);
    // Opening the folder and removing it at the end both go through this descriptor, so they act
    // in the same parent.
    const int parent = ::open(native(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    const QByteArray name = native(info.fileName());
    bool ok = false;
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev) {
            // emptyFolderAt closes `fd` itself, so only the other branch has to.
            ok = emptyFolderAt(fd, opened.st_dev);
        } else {
            ::close(fd);
        }
        if (ok) ok = ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
    }
    ::close(parent);
    // exists() follows links and misses a dangling one, hence the second test.
    return ok && !QFileInfo::exists(clean) && !QFileInfo(clean).isSymLink();
}

QString makeUniqueFolder(const QString& prefix) {
    QByteArray templ = native(prefix) + "XXXXXX";
    // mkdtemp writes the chosen characters over the X's in `templ`, so the buffer then holds the
    // real path. The parent folder must exist.
    if (!::mkdtemp(templ.data())) return {};
    return QFile::decodeName(templ);
}

bool writeNewFile(const QString& path, const char* data, qint64 size, int mode) {
    const QByteArray p = native(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = true;
    // One write may take only part: if 6 of 10 bytes go, the next starts at data + 6 with 4 left.
    // A result of 0 counts as failure, or the loop might never end.
    for (qint64 done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += n;
    }
    // The umask trims the mode given to open, so it is set again: with umask 077, 0755 would have
    // become 0700.
    if (ok) ok = ::fchmod(fd, mode) == 0;
    // A write error may show only on closing.
    if (::close(fd) != 0) ok = false;
    // O_EXCL made sure that this call created the file, so no one else's is deleted.
    if (!ok) ::unlink(p.constData());
    return ok;
}

bool copyToNewFile(const QString& from, const QString& to, int mode) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    // readAll gives no error of its own, so a short read shows only in the size.
    if (bytes.size() != in.size()) return false;
    return writeNewFile(to, bytes.constData(), bytes.size(), mode);
}

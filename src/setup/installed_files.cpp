#include "installed_files.h"

#include "payload_archive.h"
#include "program_folder.h"
#include "setup_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The manifest split into the files it lists and the folders that belong
// to the program: the listed ones and every folder above a listed entry.
struct Listed {
    QSet<QString> files;
    QSet<QString> folders;
};

Listed listedOf(const QStringList& entries) {
    Listed l;
    for (const QString& e : entries) {
        QString rel = e;
        if (rel.endsWith(QLatin1Char('/'))) {
            rel.chop(1);
            l.folders.insert(rel);
        } else {
            l.files.insert(rel);
        }
        for (qsizetype at = rel.lastIndexOf(QLatin1Char('/')); at > 0; at = rel.lastIndexOf(QLatin1Char('/'), at - 1))
            l.folders.insert(rel.left(at));
    }
    return l;
}

QString join(const QString& folder, const QString& rel) {
    return rel.isEmpty() ? folder : folder + QLatin1Char('/') + rel;
}

// The folder `rel` under the open folder `root`, opened one part at a
// time and never through a link. -1 with errno set when a part is missing,
// a link or no folder.
int openBelow(int root, const QString& rel) {
    int fd = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (rel.isEmpty() || fd < 0) return fd;
    for (const QString& part : rel.split(QLatin1Char('/'))) {
        const int next = ::openat(fd, native(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(fd);
        if (next < 0) {
            errno = saved == ELOOP ? ENOTDIR : saved;
            return -1;
        }
        fd = next;
    }
    return fd;
}

QString parentOf(const QString& rel) {
    const qsizetype at = rel.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : rel.left(at);
}

QString leafOf(const QString& rel) { return rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1); }

// The names in a folder, links not followed, each with whether it is a
// real folder.
QList<QPair<QString, bool>> entriesOf(const QString& folder) {
    QList<QPair<QString, bool>> out;
    DIR* d = ::opendir(native(folder).constData());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        struct stat st {};
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
        if (::lstat(native(path).constData(), &st) != 0) continue;
        out.append({QFile::decodeName(name), S_ISDIR(st.st_mode)});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Calls `user` for every entry under `folder` that does not belong to the
// program, at the highest level where it departs from the program's files:
// a folder of the user's own is one entry.
void walkUnlisted(const QString& folder, const QString& rel, const Listed& listed,
                  const std::function<void(const QString& rel, bool isFolder)>& user) {
    for (const auto& [name, isFolder] : entriesOf(join(folder, rel))) {
        const QString path = rel.isEmpty() ? name : rel + QLatin1Char('/') + name;
        if (path == QLatin1String(setupnames::manifestFile)) continue;
        if (isFolder && listed.folders.contains(path)) walkUnlisted(folder, path, listed, user);
        else if (isFolder || !listed.files.contains(path)) user(path, isFolder);
    }
}

// Every file and empty folder in a user's folder, as relative paths.
void filesUnder(const QString& folder, const QString& rel, QStringList& out) {
    const auto entries = entriesOf(join(folder, rel));
    if (entries.isEmpty()) out << rel + QLatin1Char('/');
    for (const auto& [name, isFolder] : entries) {
        const QString path = rel + QLatin1Char('/') + name;
        if (isFolder) filesUnder(folder, path, out);
        else out << path;
    }
}

}  // namespace

bool lexists(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

std::optional<QStringList> readManifest(const QString& folder) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(setupnames::manifestFile);
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20))
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != setupnames::manifestHeader) return std::nullopt;
    QStringList entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const QString rel = memberPath(line);
        if (rel.isEmpty() || rel == QLatin1String(".")) continue;
        entries << (line.endsWith(QLatin1Char('/')) ? rel + QLatin1Char('/') : rel);
    }
    return entries;
}

InstalledRemoval removeInstalled(const QString& folder) {
    InstalledRemoval r;
    const auto entries = readManifest(folder);
    if (!entries) {
        r.failed << QStringLiteral("%1: no manifest of an installation").arg(folder);
        return r;
    }
    const Listed listed = listedOf(*entries);
    const int root = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) {
        r.failed << QStringLiteral("%1: %2").arg(folder, errorText(errno));
        return r;
    }

    for (const QString& rel : listed.files) {
        const int parent = openBelow(root, parentOf(rel));
        if (parent < 0) {
            if (errno != ENOENT) r.failed << QStringLiteral("%1: %2").arg(rel, errorText(errno));
            continue;
        }
        const QByteArray leaf = native(leafOf(rel));
        struct stat st {};
        if (::fstatat(parent, leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) r.failed << QStringLiteral("%1: %2").arg(rel, errorText(EISDIR));
            else if (::unlinkat(parent, leaf.constData(), 0) != 0 && errno != ENOENT)
                r.failed << QStringLiteral("%1: %2").arg(rel, errorText(errno));
        }
        ::close(parent);
    }

    // Deepest first, so that a folder's own folders have gone before it.
    QStringList folders(listed.folders.begin(), listed.folders.end());
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        const auto da = a.count(QLatin1Char('/')), db = b.count(QLatin1Char('/'));
        return da != db ? da > db : a < b;
    });
    for (const QString& rel : folders) {
        const int parent = openBelow(root, parentOf(rel));
        if (parent < 0) continue;
        ::unlinkat(parent, native(leafOf(rel)).constData(), AT_REMOVEDIR);  // stays when not empty
        ::close(parent);
    }

    r.kept = unlistedFiles(folder);
    // The manifest goes only with the last listed file: a later run must
    // still know what the setup made. A folder left with the user's files
    // keeps an empty one, so that the setup may install there again.
    if (r.failed.isEmpty()) {
        if (::unlinkat(root, setupnames::manifestFile, 0) != 0 && errno != ENOENT)
            r.failed << QStringLiteral("%1: %2").arg(QLatin1String(setupnames::manifestFile), errorText(errno));
        else if (!r.kept.isEmpty())
            writeManifest(folder, {});
    }
    ::close(root);
    r.complete = r.failed.isEmpty();
    if (r.complete) QDir().rmdir(folder);  // only when nothing is left in it
    return r;
}

bool isEmptiedProgramFolder(const QString& folder) {
    struct stat st {};
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const auto entries = readManifest(folder);
    return entries && entries->isEmpty();
}

QStringList carryUserFiles(const QString& from, const QString& to) {
    const auto entries = readManifest(from);
    if (!entries) return {};
    QStringList notMoved;
    // A folder of the user's whose name the new folder has too is merged
    // into it file by file, and goes when that leaves it empty.
    std::function<void(const QString&, bool)> carry = [&](const QString& rel, bool isFolder) {
        const QString source = from + QLatin1Char('/') + rel;
        const QString target = to + QLatin1Char('/') + rel;
        struct stat st {};
        if (::lstat(native(target).constData(), &st) == 0) {
            if (!isFolder || !S_ISDIR(st.st_mode)) {
                notMoved << rel;
                return;
            }
            for (const auto& [name, childIsFolder] : entriesOf(source)) carry(rel + QLatin1Char('/') + name, childIsFolder);
            QDir().rmdir(source);
            return;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if ((!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) ||
            ::rename(native(source).constData(), native(target).constData()) != 0)
            notMoved << rel;
    };
    walkUnlisted(from, {}, listedOf(*entries), carry);
    return notMoved;
}

QStringList unlistedFiles(const QString& folder) {
    const auto entries = readManifest(folder);
    const Listed listed = entries ? listedOf(*entries) : Listed{};
    QStringList out;
    walkUnlisted(folder, {}, listed, [&](const QString& rel, bool isFolder) {
        if (isFolder) filesUnder(folder, rel, out);
        else out << rel;
    });
    return out;
}

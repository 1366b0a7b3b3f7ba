/*
 * Unpacks a ZIP archive into a folder, member by member, and stops at the first one it refuses.
 * extractArchive passes entries from a libarchive reader to a disk writer that works relative to
 * the current folder, which InFolder sets for that time. memberPath cleans each name first; its
 * result is the path written, the key for finding duplicates and the entry reported back. The
 * current folder belongs to the whole process, so no other thread may rely on relative paths
 * meanwhile. What was written before a failure stays in the folder.
 */
#include "payload_archive.h"

#include <QFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// libarchive resolves the members' relative paths against the current
// folder, where its secure flags check every part of them; the folder is
// changed for the extraction and changed back after it.
class InFolder {
public:
    // The old folder is kept as a descriptor, so the way back does not depend on its path. Without
    // it the folder is not changed at all.
    explicit InFolder(const QString& folder) {
        saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entered_ = saved_ >= 0 && ::chdir(QFile::encodeName(folder).constData()) == 0;
    }
    ~InFolder() {
        if (saved_ < 0) return;
        // Should the way back fail, the process goes on in the folder;
        // every path the setup uses further on is absolute.
        if (entered_ && ::fchdir(saved_) != 0) entered_ = false;
        ::close(saved_);
    }
    bool entered() const { return entered_; }

private:
    int saved_ = -1;
    bool entered_ = false;
};

// ARCHIVE_EXTRACT_PERM is not among them, so the umask still applies to the modes set below: with
// umask 077, 0755 becomes 0700.
const int extractFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                         ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_NO_OVERWRITE |
                         ARCHIVE_EXTRACT_TIME;

// `a` must be the handle whose call failed, since reader and writer each keep their own error
// text.
QString archiveError(struct archive* a, const char* what) {
    const char* text = archive_error_string(a);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), text ? QString::fromUtf8(text) : QStringLiteral("unknown error"));
}

}  // namespace

// Empty means refused and "." means the root, so callers must tell them apart. "./data//app.so"
// gives "data/app.so"; "a/../b" is refused although it would stay inside.
QString memberPath(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return {};
    // A line break in a name would also split its line in the manifest, which holds one path a
    // line.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) return {};
        parts << part;
    }
    return parts.isEmpty() ? QStringLiteral(".") : parts.join(QLatin1Char('/'));
}

Extraction extractArchive(const QString& archivePath, const QString& folder) {
    Extraction x;
    struct archive* in = archive_read_new();
    struct archive* out = archive_write_disk_new();
    archive_read_support_format_zip(in);
    archive_write_disk_set_options(out, extractFlags);

    // Only records the reason; leaving the loop is up to the code after each call.
    auto fail = [&](const QString& why) {
        x.error = why;
        x.ok = false;
    };

    // Entered before the archive is opened, so `archivePath` must be absolute: a relative one
    // would be looked up inside `folder`.
    InFolder inFolder(folder);
    if (!inFolder.entered()) {
        fail(QStringLiteral("cannot enter %1").arg(folder));
    } else if (archive_read_open_filename(in, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        fail(archiveError(in, "the archive cannot be opened"));
    } else {
        x.ok = true;
        QSet<QString> seen;
        while (x.ok) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(in, &entry);
            if (r == ARCHIVE_EOF) break;
            // Warnings count as failures too, here and in the calls below.
            if (r != ARCHIVE_OK) {
                fail(archiveError(in, "the archive cannot be read"));
                break;
            }
            const char* utf8 = archive_entry_pathname_utf8(entry);
            const char* raw = archive_entry_pathname(entry);
            // A name that has no UTF-8 form is decoded from its raw bytes; no name at all becomes
            // empty, which memberPath refuses.
            const QString name = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(raw ? raw : "");
            const QString rel = memberPath(name);
            const auto type = archive_entry_filetype(entry);
            if (rel.isEmpty()) {
                fail(QStringLiteral("the member \"%1\" would land outside the folder").arg(name));
            } else if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK) {
                fail(QStringLiteral("the member \"%1\" is a link").arg(name));
            } else if (type != AE_IFREG && type != AE_IFDIR) {
                fail(QStringLiteral("the member \"%1\" is neither a file nor a folder").arg(name));
            } else if (rel == QLatin1String(".")) {
                // The root is the target folder itself, so nothing is written or listed. After a
                // failure, `continue` ends the loop through its condition.
                if (type != AE_IFDIR) fail(QStringLiteral("the member \"%1\" has no name").arg(name));
                continue;
            } else if (seen.contains(rel)) {
                // Cleaned names are compared, so "a/b" and "./a//b" clash, as do a file and a
                // folder of one name.
                fail(QStringLiteral("the member \"%1\" is given twice").arg(name));
            }
            if (!x.ok) break;
            seen.insert(rel);

            const bool isDir = type == AE_IFDIR;
            // The writer gets the path that was checked, not the archive's own spelling.
            archive_entry_copy_pathname(entry, QFile::encodeName(rel).constData());
            // The owner's execute bit decides for everyone: 0744 becomes 0755, 0666 becomes 0644,
            // and a set-user-ID bit is dropped.
            archive_entry_set_perm(entry, isDir || (archive_entry_perm(entry) & 0100) ? 0755 : 0644);
            if (archive_write_header(out, entry) != ARCHIVE_OK) {
                fail(archiveError(out, "a member cannot be written"));
                break;
            }
            if (!isDir) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                // Each break leaves only this inner loop; x.ok then skips the finishing step and
                // ends the outer one.
                for (;;) {
                    const int d = archive_read_data_block(in, &block, &size, &offset);
                    if (d == ARCHIVE_EOF) break;
                    if (d != ARCHIVE_OK) {
                        fail(archiveError(in, "a member cannot be read"));
                        break;
                    }
                    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
                        fail(archiveError(out, "a member cannot be written"));
                        break;
                    }
                }
            }
            if (x.ok && archive_write_finish_entry(out) != ARCHIVE_OK) {
                fail(archiveError(out, "a member cannot be finished"));
                break;
            }
            x.entries << (isDir ? rel + QLatin1Char('/') : rel);
        }
    }
    // Closing applies what libarchive put off, such as folder times, so it must come before
    // InFolder's destructor changes back. An earlier error is kept.
    if (archive_write_close(out) != ARCHIVE_OK && x.ok) fail(archiveError(out, "the folder cannot be finished"));
    archive_write_free(out);
    archive_read_free(in);
    return x;
}

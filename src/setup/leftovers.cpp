// What killed runs leave behind, and putting it right at the next run.
#include "leftovers.h"

#include "installed_files.h"
#include "platform/single_instance.h"
#include "program_folder.h"
#include "setup_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace setupnames;

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The folders in `parent` named `prefix` and the six characters mkdtemp
// adds, oldest name first.
QStringList uniqueFolders(const QString& parent, const QString& prefix) {
    QStringList out;
    if (parent.isEmpty()) return out;
    const QStringList names =
        QDir(parent).entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks,
                               QDir::Name);
    for (const QString& name : names) out << parent + QLatin1Char('/') + name;
    return out;
}

// A folder that mkdtemp made for this user and that nobody opened up since.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

// A private folder that holds at most the one file a run puts in it.
void removePrivateFolder(SetupRun& run, const QString& folder, const char* onlyFile) {
    if (!isPrivateFolder(folder)) return;
    const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (inside.size() > 1 || (inside.size() == 1 && inside.first() != QLatin1String(onlyFile))) {
        run.note(QStringLiteral("%1 holds other files and is left alone").arg(folder));
        return;
    }
    if (!inside.isEmpty()) ::unlink(native(folder + QLatin1Char('/') + QLatin1String(onlyFile)).constData());
    if (!QDir().rmdir(folder)) run.note(QStringLiteral("%1 could not be removed").arg(folder));
}

}  // namespace

std::unique_ptr<NamedMutex> takeSetupLock(const SetupRun& run) {
    auto lock = NamedMutex::create(QString::fromLatin1(setupMutexName), run.folders.runtime);
    if (lock->state() == NamedMutex::State::alreadyExists) return nullptr;
    return lock;
}

bool holdsSetupLock(const std::unique_ptr<NamedMutex>& lock) { return lock != nullptr; }

bool finishAside(SetupRun& run, const QString& aside, const QString& dir) {
    if (notAnInstallation(dir).isEmpty()) {
        for (const QString& rel : carryUserFiles(aside, dir))
            run.note(QStringLiteral("%1 stays in %2: %3 has a file of that name").arg(rel, aside, dir));
    }
    const InstalledRemoval r = removeInstalled(aside);
    for (const QString& why : r.failed) run.note(QStringLiteral("in %1: %2").arg(aside, why));
    if (!r.complete || lexists(aside)) {
        run.note(QStringLiteral("the old program folder %1 is left with files in it").arg(aside));
        return false;
    }
    return true;
}

void clearLeftovers(SetupRun& run, const QString& dir, const QString& keepTemp) {
    if (!dir.isEmpty() && dir != QLatin1String("/")) {
        const QFileInfo info(dir);
        const QString parent = info.absolutePath();
        QStringList asides = uniqueFolders(parent, info.fileName() + QStringLiteral(".old-"));
        const QStringList unpacked = uniqueFolders(parent, info.fileName() + QStringLiteral(".new-"));

        // Killed between moving the program aside and putting the new one
        // in its place: the program that was there comes back.
        if (!lexists(dir) || isEmptyFolder(dir)) {
            for (const QString& aside : asides) {
                if (!notAnInstallation(aside).isEmpty()) continue;
                if (::rename(native(aside).constData(), native(dir).constData()) == 0) {
                    run.note(QStringLiteral("the program folder %1 was put back from %2").arg(dir, aside));
                    asides.removeOne(aside);
                    break;
                }
                run.note(QStringLiteral("%1 cannot be moved back to %2: %3")
                             .arg(aside, dir, QString::fromLocal8Bit(std::strerror(errno))));
            }
        }
        for (const QString& aside : asides) {
            if (notMadeBySetup(aside).isEmpty() || isEmptiedProgramFolder(aside)) finishAside(run, aside, dir);
            else if (isEmptyFolder(aside)) QDir().rmdir(aside);
            else run.note(QStringLiteral("%1 is no program folder and is left alone").arg(aside));
        }
        // Unpacked folders hold nothing but the payload's files: complete
        // ones (with their manifest) lose exactly those, unfinished ones are
        // still private to the run that made them.
        for (const QString& folder : unpacked) {
            if (readManifest(folder)) {
                const InstalledRemoval r = removeInstalled(folder);
                if (!r.complete || lexists(folder))
                    run.note(QStringLiteral("%1 could not be removed entirely").arg(folder));
            } else if (isPrivateFolder(folder)) {
                if (!removeTree(folder)) run.note(QStringLiteral("%1 could not be removed entirely").arg(folder));
            } else {
                run.note(QStringLiteral("%1 is left alone: it was not made by the setup").arg(folder));
            }
        }
    }

    const QString temp = run.folders.temp;
    for (const QString& folder : uniqueFolders(temp, QStringLiteral("velmora-setup-")))
        removePrivateFolder(run, folder, "payload.zip");
    for (const QString& folder : uniqueFolders(temp, QLatin1String(tempFolderPrefix))) {
        if (!keepTemp.isEmpty() && QFileInfo(folder).canonicalFilePath() == QFileInfo(keepTemp).canonicalFilePath())
            continue;
        removePrivateFolder(run, folder, tempUninstaller);
    }
}

// The installer: unpacks the payload beside the program folder, checks
// what it unpacked, and only then puts it in the program folder's place.
#include "installed_files.h"
#include "leftovers.h"
#include "payload_archive.h"
#include "program_folder.h"
#include "setup_names.h"
#include "setup_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

using namespace setupnames;

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Why the target may not be filled, or empty: a folder that is refused
// outright, or one that holds something other than the installed program
// (an empty folder is taken, and so are one whose removal was cut short and
// one that an uninstall left with only the user's files).
QString targetRefusal(const QString& dir, const SetupFolders& folders) {
    QString why = refusalOf(dir, folders);
    if (why.isEmpty() && lexists(dir) && !isEmptyFolder(dir) && !isEmptiedProgramFolder(dir))
        why = notMadeBySetup(dir);
    return why;
}

// Why the unpacked folder is no working program, or empty: the host, the
// uninstaller and the application module must be there, and the module
// must load with every symbol resolved.
QString unpackedFault(const QString& folder) {
    struct stat st {};
    for (const char* file : {hostFile, uninstallerFile}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
            return QStringLiteral("the payload holds no program %1").arg(QLatin1String(file));
    }
    const QString module = folder + QLatin1Char('/') + QLatin1String(appModuleFile);
    if (::lstat(native(module).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("the payload holds no %1").arg(QLatin1String(appModuleFile));
    // The module stays loaded: a Qt module may leave registrations behind
    // that must not outlive its code.
    if (!::dlopen(native(module).constData(), RTLD_NOW | RTLD_LOCAL)) {
        const char* error = ::dlerror();
        return QStringLiteral("%1 does not load: %2")
            .arg(QLatin1String(appModuleFile), error ? QString::fromLocal8Bit(error) : QString());
    }
    return {};
}

// Puts the unpacked folder in the place of `dir`. An installed program is
// first moved aside; once the new folder has its name, the files the user
// kept in the old one move into it and the old one goes. If the new folder
// cannot take the name the old one is moved back.
bool replaceFolder(SetupRun& run, const QString& dir, const QString& unpacked) {
    if (!lexists(dir) || isEmptyFolder(dir)) {
        // rename(2) puts a folder in place of a missing or empty one.
        if (::rename(native(unpacked).constData(), native(dir).constData()) == 0) return true;
        run.note(QStringLiteral("%1 cannot be moved to %2: %3").arg(unpacked, dir, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    const QString aside = makeUniqueFolder(dir + QStringLiteral(".old-"));
    if (aside.isEmpty() || ::rename(native(dir).constData(), native(aside).constData()) != 0) {
        run.note(QStringLiteral("the old program folder %1 cannot be moved aside: %2")
                     .arg(dir, QString::fromLocal8Bit(strerror(errno))));
        if (!aside.isEmpty()) QDir().rmdir(aside);
        return false;
    }
    if (::rename(native(unpacked).constData(), native(dir).constData()) != 0) {
        run.note(QStringLiteral("%1 cannot be moved to %2: %3").arg(unpacked, dir, QString::fromLocal8Bit(strerror(errno))));
        if (::rename(native(aside).constData(), native(dir).constData()) != 0)
            run.note(QStringLiteral("the old program folder stays at %1").arg(aside));
        return false;
    }
    finishAside(run, aside, dir);
    return true;
}

}  // namespace

int runInstall(SetupRun& run, QByteArrayView payload, const QString& folderText) {
    const QString dir = absoluteFolder(folderText, QDir::currentPath());
    // A failure the user can do something about by freeing space or
    // closing the program: the reason goes to standard error.
    auto failed = [&](const QString& why) {
        if (!why.isEmpty()) run.note(why);
        run.tell(QString::fromLatin1(installFailed), SetupUi::Icon::error);
        return int(exitFailed);
    };
    // A refusal says what was refused and why.
    auto refused = [&](const QString& why) {
        run.note(QStringLiteral("refusing to install: %1").arg(why));
        run.tell(QLatin1String(installRefused) + why + QLatin1Char('.'), SetupUi::Icon::error);
        return int(exitFailed);
    };

    // The folder is checked before anything is asked or touched.
    if (const QString why = targetRefusal(dir, run.folders); !why.isEmpty()) return refused(why);

    if (run.askUser(QString::fromLatin1(installQuestion), SetupUi::Icon::question, SetupUi::Buttons::okCancel) !=
        SetupUi::Answer::ok)
        return exitDeclined;
    if (!closeRunningCopy(run)) return exitDeclined;
    const auto lock = takeSetupLock(run);
    if (!holdsSetupLock(lock))
        return refused(QStringLiteral("another setup or uninstall of %1 is running").arg(QLatin1String(productName)));

    // What a killed run left is put right first; the folder is then looked
    // at again as it is now.
    clearLeftovers(run, dir);
    if (const QString why = targetRefusal(dir, run.folders); !why.isEmpty()) return refused(why);

    const QString parent = QFileInfo(dir).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return refused(QStringLiteral("the folder %1 cannot be made").arg(parent));

    // The archive goes under a name of our own in a folder only we can
    // enter; it is removed again whatever happens.
    const QString scratch =
        makeUniqueFolder(run.folders.temp + QLatin1Char('/') + QLatin1String(setupTempPrefix));
    if (scratch.isEmpty()) return failed(QStringLiteral("no private folder in %1").arg(run.folders.temp));
    const QString archive = scratch + QLatin1Char('/') + QLatin1String(payloadFileName);
    const bool written = writeNewFile(archive, payload.data(), payload.size(), 0600);

    QString unpacked;
    Extraction x;
    if (written) {
        unpacked = makeUniqueFolder(dir + QStringLiteral(".new-"));
        if (!unpacked.isEmpty()) x = extractArchive(archive, unpacked);
        else x.error = QStringLiteral("no folder can be made beside %1").arg(dir);
    } else {
        x.error = QStringLiteral("the payload cannot be written to %1").arg(archive);
    }
    QFile::remove(archive);
    QDir().rmdir(scratch);

    auto failedAfterUnpacking = [&](const QString& why) {
        if (!unpacked.isEmpty()) removeTree(unpacked);
        return failed(why);
    };
    if (!x.ok) return failedAfterUnpacking(QStringLiteral("the payload cannot be unpacked: %1").arg(x.error));
    if (const QString fault = unpackedFault(unpacked); !fault.isEmpty()) return failedAfterUnpacking(fault);
    if (!writeManifest(unpacked, x.entries))
        return failedAfterUnpacking(QStringLiteral("the manifest cannot be written"));
    ::chmod(native(unpacked).constData(), 0755);

    // The target again, as it is now: the unpacking took a while.
    if (const QString why = targetRefusal(dir, run.folders); !why.isEmpty()) {
        removeTree(unpacked);
        return refused(why);
    }
    if (!replaceFolder(run, dir, unpacked)) return failedAfterUnpacking({});

    if (run.links) makeLinks(run, dir);
    if (!run.silent && run.ui->ask(QString::fromLatin1(installedQuestion), SetupUi::Icon::information,
                                   SetupUi::Buttons::yesNo) == SetupUi::Answer::yes) {
        if (!run.start || !run.start(dir + QLatin1Char('/') + QLatin1String(hostFile), {}, dir))
            run.note(QStringLiteral("%1 could not be started").arg(QLatin1String(productName)));
    }
    return exitDone;
}

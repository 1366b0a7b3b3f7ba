// The uninstaller's two stages: the first, run from the program folder,
// hands over to a copy of itself outside it; the second removes the folder.
#include "installed_files.h"
#include "leftovers.h"
#include "platform/single_instance.h"
#include "program_folder.h"
#include "setup_names.h"
#include "setup_run.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

using namespace setupnames;

namespace {

// Lists paths for a message box: the first ones, then how many more.
QString listed(const QStringList& paths) {
    constexpr int shown = 15;
    QStringList lines = paths.mid(0, shown);
    if (paths.size() > shown) lines << QStringLiteral("... and %1 more").arg(paths.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

int firstStage(SetupRun& run, const QString& ownPath) {
    const QString dir = QFileInfo(ownPath).absolutePath();
    if (run.askUser(QString::fromLatin1(removeQuestion), SetupUi::Icon::question, SetupUi::Buttons::okCancel) !=
        SetupUi::Answer::ok)
        return exitDeclined;
    if (!closeRunningCopy(run)) return exitDeclined;
    auto refused = [&](const QString& why) {
        run.note(QStringLiteral("refusing to remove: %1").arg(why));
        run.tell(QLatin1String(removeRefused) + why + QLatin1Char('.'), SetupUi::Icon::error);
        return int(exitFailed);
    };
    {
        const auto lock = takeSetupLock(run);
        if (!holdsSetupLock(lock))
            return refused(QStringLiteral("another setup or uninstall of %1 is running").arg(QLatin1String(productName)));
        clearLeftovers(run, dir);
    }

    // A folder of its own that nobody else can enter or predict.
    const QString folder = makeUniqueFolder(run.folders.temp + QLatin1Char('/') + QLatin1String(tempFolderPrefix));
    const QString copy = folder + QLatin1Char('/') + QLatin1String(tempUninstaller);
    if (folder.isEmpty() || !copyToNewFile(ownPath, copy, 0700)) {
        if (!folder.isEmpty()) QDir().rmdir(folder);
        return refused(QStringLiteral("the uninstaller cannot be copied to %1").arg(folder.isEmpty() ? run.folders.temp : copy));
    }
    QStringList arguments{QStringLiteral("/D=") + dir};
    if (run.silent) arguments << QStringLiteral("/S");
    if (!run.links) arguments << QStringLiteral("/NOLINKS");
    if (!run.start || !run.start(copy, arguments, folder))
        return refused(QStringLiteral("%1 could not be started").arg(copy));
    return exitDone;
}

int secondStage(SetupRun& run, const QString& folderText, const QString& ownPath) {
    const QString dir = absoluteFolder(folderText, QDir::currentPath());
    auto refused = [&](const QString& why) {
        run.note(QStringLiteral("refusing to remove: %1").arg(why));
        run.tell(QLatin1String(removeRefused) + why + QLatin1Char('.'), SetupUi::Icon::error);
        return int(exitFailed);
    };
    // Refusals come first and are final: waiting does not change them.
    if (const QString why = refusalOf(dir, run.folders); !why.isEmpty()) return refused(why);

    // The first stage may still be ending, and holding the lock, while the
    // first tries run.
    std::unique_ptr<NamedMutex> lock = takeSetupLock(run);
    for (int i = 1; i < run.removeTries && !holdsSetupLock(lock); ++i) {
        QThread::msleep(run.retryPauseMs);
        lock = takeSetupLock(run);
    }
    if (!holdsSetupLock(lock))
        return refused(QStringLiteral("another setup or uninstall of %1 is running").arg(QLatin1String(productName)));
    clearLeftovers(run, dir, QFileInfo(ownPath).absolutePath());

    struct stat st {};
    const bool present = ::lstat(QFile::encodeName(dir).constData(), &st) == 0;
    if (present) {
        if (const QString why = notMadeBySetup(dir); !why.isEmpty()) return refused(why);
    }

    InstalledRemoval removal;
    removal.complete = !present;  // nothing there counts as removed
    for (int i = 0; i < run.removeTries && !removal.complete; ++i) {
        if (i > 0) QThread::msleep(run.retryPauseMs);
        removal = removeInstalled(dir);
    }
    if (!removal.complete) {
        for (const QString& why : removal.failed) run.note(QStringLiteral("in %1: %2").arg(dir, why));
        run.tell(QString::fromLatin1(notRemoved) + QStringLiteral("\n\nIn %1:\n").arg(dir) + listed(removal.failed),
                 SetupUi::Icon::error);
        return exitFailed;
    }
    if (run.links) removeLinks(run, dir);
    QString text = QString::fromLatin1(setupnames::removed);
    if (!removal.kept.isEmpty()) {
        run.note(QStringLiteral("kept in %1: %2").arg(dir, removal.kept.join(QStringLiteral(", "))));
        text += QStringLiteral("\n\n") + QString::fromLatin1(keptFiles).arg(dir) + QLatin1Char('\n') +
                listed(removal.kept);
    }
    run.tell(text, SetupUi::Icon::information);
    return exitDone;
}

}  // namespace

int runUninstall(SetupRun& run, const QString& ownPath, const std::optional<QString>& folder) {
    return folder ? secondStage(run, *folder, ownPath) : firstStage(run, ownPath);
}

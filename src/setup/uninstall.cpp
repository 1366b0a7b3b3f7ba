// The uninstaller's two stages: the first, run from the program folder,
// hands over to a copy of itself outside it; the second removes the folder.
#include "program_folder.h"
#include "setup_names.h"
#include "setup_run.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

using namespace setupnames;

namespace {

int firstStage(SetupRun& run, const QString& ownPath) {
    const QString dir = QFileInfo(ownPath).absolutePath();
    if (run.askUser(QString::fromLatin1(removeQuestion), SetupUi::Icon::question, SetupUi::Buttons::okCancel) !=
        SetupUi::Answer::ok)
        return exitDeclined;
    if (!closeRunningCopy(run)) return exitDeclined;

    // A folder of its own that nobody else can enter or predict.
    const QString folder = makeUniqueFolder(run.folders.temp + QLatin1Char('/') + QLatin1String(tempFolderPrefix));
    const QString copy = folder + QLatin1Char('/') + QLatin1String(tempUninstaller);
    if (folder.isEmpty() || !copyToNewFile(ownPath, copy, 0700)) {
        run.note(QStringLiteral("the uninstaller cannot be copied to %1").arg(folder.isEmpty() ? run.folders.temp : copy));
        return exitFailed;
    }
    QStringList arguments{QStringLiteral("/D=") + dir};
    if (run.silent) arguments << QStringLiteral("/S");
    if (!run.links) arguments << QStringLiteral("/NOLINKS");
    if (!run.start || !run.start(copy, arguments, folder)) {
        run.note(QStringLiteral("%1 could not be started").arg(copy));
        return exitFailed;
    }
    return exitDone;
}

int secondStage(SetupRun& run, const QString& folderText) {
    const QString dir = absoluteFolder(folderText, QDir::currentPath());
    // Refusals come first and are final: waiting does not change them.
    QString why = refusalOf(dir, run.folders);
    struct stat st {};
    const bool present = !dir.isEmpty() && ::lstat(QFile::encodeName(dir).constData(), &st) == 0;
    if (why.isEmpty() && present) why = notAnInstallation(dir);

    bool removed = false;
    if (!why.isEmpty()) {
        run.note(QStringLiteral("refusing to remove: %1").arg(why));
    } else if (!present) {
        removed = true;  // nothing there counts as removed
    } else {
        // The first stage may still be ending while the first tries run.
        for (int i = 0; i < run.removeTries && !removed; ++i) {
            QThread::msleep(run.retryPauseMs);
            removed = removeTree(dir);
        }
        if (!removed) run.note(QStringLiteral("%1 could not be removed").arg(dir));
    }
    if (removed && run.links) removeLinks(run, dir);
    if (removed) run.tell(QString::fromLatin1(setupnames::removed), SetupUi::Icon::information);
    else run.tell(QString::fromLatin1(notRemoved), SetupUi::Icon::error);
    return removed ? exitDone : exitFailed;
}

}  // namespace

int runUninstall(SetupRun& run, const QString& ownPath, const std::optional<QString>& folder) {
    return folder ? secondStage(run, *folder) : firstStage(run, ownPath);
}

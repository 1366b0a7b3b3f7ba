/*
 * Deals with what surrounds the program folder: talking to the user, waiting until the program is
 * closed, and the links and uninstall entry that point to the folder. makeLinks stores the
 * folder's path in the links and the entry, and removeLinks reads it back to decide which are its
 * own. Neither reports failure to its caller; problems only go to note. run.ui must be set even
 * for a silent run, because notes are passed on regardless.
 */
#include "setup_run.h"

#include "platform/registry.h"
#include "platform/shell_links.h"
#include "platform/single_instance.h"
#include "setup_names.h"

#include <QFile>
#include <QFileInfo>

using namespace setupnames;

SetupUi::Answer SetupRun::askUser(const QString& text, SetupUi::Icon icon, SetupUi::Buttons buttons) {
    // The answer fits the buttons, so callers must compare with yes after yesNo and with ok
    // otherwise. A silent run can therefore never be declined here.
    if (silent) return buttons == SetupUi::Buttons::yesNo ? SetupUi::Answer::yes : SetupUi::Answer::ok;
    return ui->ask(text, icon, buttons);
}

void SetupRun::tell(const QString& text, SetupUi::Icon icon) {
    if (!silent) ui->tell(text, icon);
}

void SetupRun::note(const QString& text) { ui->note(text); }

// ---- running copy

bool hostRunning(const SetupRun& run) {
    // Taking the lock for a moment is the only way to see whether someone
    // holds it; it is given back at once.
    const auto lock = NamedMutex::create(QString::fromLatin1(hostMutexName), run.folders.runtime);
    // Only alreadyExists counts as running; any other state gives false.
    return lock->state() == NamedMutex::State::alreadyExists;
}

bool closeRunningCopy(SetupRun& run) {
    for (;;) {
        if (!hostRunning(run)) return true;
        // Silence is handled here and not through askUser, whose automatic OK would keep this loop
        // going for as long as the program runs.
        if (run.silent) {
            run.note(QStringLiteral("%1 is running").arg(QLatin1String(productName)));
            return false;
        }
        if (run.ui->ask(QString::fromLatin1(closeRunning), SetupUi::Icon::warning, SetupUi::Buttons::okCancel) !=
            SetupUi::Answer::ok)
            return false;
    }
}

// ---- links and the uninstall entry

QStringList linkPaths(const SetupFolders& folders) {
    QStringList paths;
    // A folder that is not known is left out; otherwise the link's path would start at the file
    // system's root.
    for (const QString& f : {folders.desktop, folders.applications})
        if (!f.isEmpty()) paths << f + QLatin1Char('/') + QLatin1String(linkFileName);
    return paths;
}

// `folder` must be the final, absolute place and already unpacked: its path is written into links
// and entry, and the template is read from it.
void makeLinks(SetupRun& run, const QString& folder) {
    const QString tmplPath = folder + QLatin1Char('/') + QLatin1String(linkTemplateFile);
    QFile tmpl(tmplPath);
    if (tmpl.open(QIODevice::ReadOnly)) {
        // The program folder goes in besides the host's path, since removeLinks knows a link by
        // its working folder.
        const ShellLink link{folder + QLatin1Char('/') + QLatin1String(hostFile), folder,
                             folder + QLatin1Char('/') + QLatin1String(iconFile)};
        const QString text = desktopEntryFromTemplate(QString::fromUtf8(tmpl.readAll()), link);
        // The desktop's link first, then the menu's; a desktop runs a link
        // on it only when the file is executable.
        if (!run.folders.desktop.isEmpty() &&
            !writeShellLink(run.folders.desktop + QLatin1Char('/') + QLatin1String(linkFileName), text, true))
            run.note(QStringLiteral("the desktop link could not be written"));
        if (!run.folders.applications.isEmpty() &&
            !writeShellLink(run.folders.applications + QLatin1Char('/') + QLatin1String(linkFileName), text, false))
            run.note(QStringLiteral("the menu link could not be written"));
    } else {
        // A missing template costs only the links; the uninstall entry is still written.
        run.note(QStringLiteral("no link template in %1").arg(tmplPath));
    }

    UserRegistry registry(run.folders.registryFile);
    const QString key = QString::fromLatin1(uninstallKey);
    // InstallLocation is what removeLinks compares later. UninstallString is quoted so that a
    // folder with a space, such as "/home/u/My Apps", stays one argument.
    const QPair<QString, QString> values[] = {
        {QStringLiteral("DisplayName"), QString::fromLatin1(productName)},
        {QStringLiteral("DisplayVersion"), QString::fromLatin1(productVersion)},
        {QStringLiteral("Publisher"), QString::fromLatin1(publisher)},
        {QStringLiteral("DisplayIcon"), folder + QLatin1Char('/') + QLatin1String(iconFile)},
        {QStringLiteral("InstallLocation"), folder},
        {QStringLiteral("UninstallString"),
         QLatin1Char('"') + folder + QLatin1Char('/') + QLatin1String(uninstallerFile) + QLatin1Char('"')},
    };
    for (const auto& [name, value] : values) {
        if (!registry.setText(key, name, value)) {
            run.note(QStringLiteral("the uninstall entry could not be written to %1").arg(registry.file()));
            // One note is enough, as the other values would go to the same file. Those already
            // written stay.
            break;
        }
    }
}

void removeLinks(SetupRun& run, const QString& folder) {
    // Only what belongs to this folder: a second stage started by hand for
    // some other folder leaves the links of the installed program alone.
    const QString real = realPath(folder);
    // Both sides go through realPath, so a folder reached by way of a symbolic link still matches.
    for (const QString& path : linkPaths(run.folders)) {
        const auto workingFolder = shellLinkWorkingFolder(path);
        // The order matters: the file is removed only after the folder matched, and noted only if
        // that fails. A link without a readable working folder is left alone.
        if (workingFolder && realPath(*workingFolder) == real && !QFile::remove(path))
            run.note(QStringLiteral("the link %1 could not be removed").arg(path));
    }
    UserRegistry registry(run.folders.registryFile);
    const QString key = QString::fromLatin1(uninstallKey);
    const auto location = registry.text(key, QStringLiteral("InstallLocation"));
    // Likewise, the key is deleted only when its InstallLocation names this folder; an entry
    // without one stays.
    if (location && realPath(*location) == real && !registry.deleteKey(key))
        run.note(QStringLiteral("the uninstall entry could not be removed from %1").arg(registry.file()));
}

#pragma once
#include "folders.h"
#include "setup_ui.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The process's exit codes.
enum SetupExit { exitDone = 0, exitDeclined = 1, exitFailed = 2 };

// One run of the setup program: the user's folders, how it asks and tells,
// the command line's switches, and how it starts other programs.
struct SetupRun {
    SetupFolders folders;
    SetupUi* ui = nullptr;
    bool silent = false;
    bool links = true;
    // Starts a program in a folder without waiting for it; false when it
    // could not be started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)> start;
    // The uninstaller's second stage: so many tries, each after this pause.
    int removeTries = 20;
    int retryPauseMs = 300;

    // A question; when silent none is shown and it counts as OK (or Yes).
    SetupUi::Answer askUser(const QString& text, SetupUi::Icon icon, SetupUi::Buttons buttons);
    // A message, never shown when silent.
    void tell(const QString& text, SetupUi::Icon icon);
    void note(const QString& text);
};

// The host holds its single-instance lock while it runs.
bool hostRunning(const SetupRun& run);
// True when no copy of the program runs any more: while one runs, asks
// "Please close ..." again after each OK; Cancel, or a silent run, gives
// false at once.
bool closeRunningCopy(SetupRun& run);

// Installs or updates the program folder `folder` (the "/D=" text, made
// absolute against the current folder) from the payload archive.
int runInstall(SetupRun& run, QByteArrayView payload, const QString& folder);

// Without a folder, the first stage: the program folder is the one that
// holds `ownPath`; a copy of the program in a private temporary folder is
// started as the second stage. With one, the second stage: removes that
// folder, then the links and the uninstall entry.
int runUninstall(SetupRun& run, const QString& ownPath, const std::optional<QString>& folder);

// The desktop and menu links and the uninstall entry of the program in
// `folder`; removing takes only the ones that belong to that folder.
void makeLinks(SetupRun& run, const QString& folder);
void removeLinks(SetupRun& run, const QString& folder);
// Where the two links are written.
QStringList linkPaths(const SetupFolders& folders);

#pragma once
#include "setup_run.h"

#include <QString>
#include <memory>

#include "platform/single_instance.h"

// One setup or uninstall at a time for each user: what lies beside the
// program folder or in the temporary folder under the setup's names then
// belongs to a run that has ended. Empty when another run holds the lock;
// a lock that cannot be made at all lets the run go on alone.
std::unique_ptr<NamedMutex> takeSetupLock(const SetupRun& run);
bool holdsSetupLock(const std::unique_ptr<NamedMutex>& lock);

// Puts right what a run that was killed left, before this run changes
// anything:
// - the program folder moved aside ("<dir>.old-...") with no program
//   folder in its place is moved back;
// - a folder moved aside beside a program folder gives the files of the
//   user's that it holds to the program folder, then its installed files go;
// - unpacked folders ("<dir>.new-...") go, and the setup's and the
//   uninstaller's private folders in the temporary folder, apart from
//   `keepTemp` (the folder this run is started from).
// What cannot be put right is noted and left alone.
void clearLeftovers(SetupRun& run, const QString& dir, const QString& keepTemp = {});

// Finishes with a program folder moved aside by an update: its user files
// move into `dir`, its installed files go, and it goes when nothing is
// left in it. False when something stays in it.
bool finishAside(SetupRun& run, const QString& aside, const QString& dir);

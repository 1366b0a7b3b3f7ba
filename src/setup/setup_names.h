#pragma once

// Names, texts and files that the setup program shares with the host and
// with the desktop. The host's single-instance lock and its data folders
// must match src/host and src/main (a test compares them).
namespace setupnames {

inline constexpr const char* productName = "Velmora Loomdesk";
inline constexpr const char* productVersion = "1.0.0";
inline constexpr const char* publisher = "Velmora";
inline constexpr const char* caption = "Velmora Loomdesk";

// The host's single-instance lock, and the lock that lets one setup or
// uninstall run at a time.
inline constexpr const char* hostMutexName = "VelmoraLoomdeskHost";
inline constexpr const char* setupMutexName = "VelmoraLoomdeskSetup";

// The program folder: default place under the home folder, and what it holds.
inline constexpr const char* defaultFolderUnderHome = ".local/opt/velmora-loomdesk";
inline constexpr const char* hostFile = "loomdesk";
inline constexpr const char* appModuleFile = "data/app.so";
inline constexpr const char* uninstallerFile = "uninstall";
inline constexpr const char* iconFile = "assets/loomdesk.png";
inline constexpr const char* linkTemplateFile = "assets/loomdesk.desktop.in";
inline constexpr const char* manifestFile = "loomdesk.manifest";
// The manifest's first line; the lines after it name the files and folders
// that the setup unpacked, one relative path a line, folders ending in "/".
inline constexpr const char* manifestHeader = "# Velmora Loomdesk program folder, made by its setup";

// The application's data: <generic data folder>/Velmora/loomdesk/VelmoraLoomdesk.db,
// automatic backups in "Velmora Backups" in the documents folder, or the
// folder the database names in its local setting backup_folder.
inline constexpr const char* dataFolderUnderData = "Velmora/loomdesk";
inline constexpr const char* databaseFileName = "VelmoraLoomdesk.db";
inline constexpr const char* backupFolderName = "Velmora Backups";

// Links and the uninstall entry.
inline constexpr const char* linkFileName = "velmora-loomdesk.desktop";
inline constexpr const char* uninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraLoomdeskHost";

// The setup's private folder for the payload archive.
inline constexpr const char* setupTempPrefix = "velmora-setup-";
inline constexpr const char* payloadFileName = "payload.zip";

// The uninstaller's copy of itself for its second stage.
inline constexpr const char* tempFolderPrefix = "velmora-uninstall-";
inline constexpr const char* tempUninstaller = "velmora_uninstall";

// Questions and messages.
inline constexpr const char* installQuestion =
    "Install Velmora Loomdesk 1.0.0 on this PC?\n\nIf it is already installed it will be updated. Your data stays safe.";
inline constexpr const char* closeRunning = "Please close Velmora Loomdesk, then press OK.";
inline constexpr const char* installedQuestion = "Installed.\n\nOpen Velmora Loomdesk now?";
inline constexpr const char* installFailed =
    "Installation failed. Check that there is enough free space and the app is closed, then try again.";
inline constexpr const char* removeQuestion =
    "Remove Velmora Loomdesk from this PC?\n\nYour data and backups are NOT deleted.";
inline constexpr const char* removed = "Velmora Loomdesk was removed.";
inline constexpr const char* notRemoved = "Some files could not be removed.";
// Followed by the folder and why it was refused.
inline constexpr const char* installRefused = "Installation failed: ";
inline constexpr const char* removeRefused = "Nothing was removed: ";
inline constexpr const char* keptFiles = "These files in %1 were not installed by the setup and were kept:";

}  // namespace setupnames

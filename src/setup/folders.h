#pragma once
#include <QString>
#include <QStringList>

// The user's folders that the setup program reads, writes or must leave
// alone. The program takes them from the desktop; tests hand in their own.
struct SetupFolders {
    QString home;
    QString desktop;
    QString documents;
    QString downloads;
    QString applications;  // the menu's links
    QString registryFile;  // the registry stand-in
    QString data;          // the application's data folder
    QString backups;       // the default backup folder
    QString runtime;       // the folder of the host's single-instance lock
    QString temp;          // where private temporary folders are made

    // As the desktop names them for this user.
    static SetupFolders fromSystem();
    QString defaultInstallFolder() const;
    // The database's own backup folder (its local setting backup_folder),
    // when the database exists and names one.
    QString chosenBackupFolder() const;
};

// The folder text of "/D=" made absolute against `current` and cleaned of
// "." and ".." parts, doubled and trailing slashes. Empty stays empty.
QString absoluteFolder(const QString& text, const QString& current);

// Why the setup may neither fill nor remove this absolute folder, or an
// empty text when it may: the root, the home folder, the desktop, documents
// and downloads folders, the data folder and the backup folders, and every
// folder above one of them, also when reached through a symbolic link; a
// folder that is itself a symbolic link, or something other than a folder.
QString refusalOf(const QString& folder, const SetupFolders& folders);

// A name made of the real path: every symbolic link of the part that exists
// resolved, the missing rest appended.
QString realPath(const QString& absolute);

#pragma once
#include "root_view.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <QString>

class App;
class FileDialogs;
class KnownFolders;
class PrintPlatform;
class QWidget;

// The database file in the application-data folder, and the folder of
// automatic backups in the documents folder.
inline constexpr const char* databaseFileName = "VelmoraLoomdesk.db";
inline constexpr const char* backupFolderName = "Velmora Backups";

// What the start-up left in the window.
struct StartResult {
    App* app = nullptr;             // none when start-up failed before it was made
    LoomdeskApp* root = nullptr;    // none when the error page is shown
    QString error;                  // the error page's second line (errorText), when shown
    // The database lacked its balance tables: the window shows "Preparing..."
    // while they are built from its history on a thread of their own, and
    // the start-up goes on (App, root view, services, or the error page)
    // once they are ready. app and root are then none here.
    bool preparing = false;
};

// The start-up of the application in the window, in this order: the
// application-data folder is created if missing, the documents folder looked
// up, the database opened, the App made (parented to appParent) with the
// default backup folder, and the root view put into the window. When a step
// fails the window shows instead the start-up error page.
StartResult startApp(QWidget* window, const KnownFolders& folders, QObject* appParent,
                     RootPages pages = appPages(), FileDialogs* dialogs = nullptr,
                     PrintPlatform* printing = nullptr);

// "Preparing...", centred: shown while the balance tables are built.
QWidget* makePreparingPage();

// A page of its own in place of everything: "Database could not be opened."
// and on the next line the error's text, centred, as plain text. With
// setAside (the data file is there but cannot be used), a button "Set This
// File Aside" runs it: the file keeps its bytes under another name and the
// program starts without it, so the set-up page can restore a backup. It
// gives the sentence why not when it could not, which the page then shows.
QWidget* makeStartupErrorPage(const QString& errorLine, std::function<QString()> setAside = {});

// The name a data file that cannot be used is kept under, beside it:
// "<file>.set-aside-yyyyMMdd-HHmmss" at the given local time.
QString setAsideName(const QString& dbPath, const QDateTime& at);

// Puts content into the window in place of what it showed.
void setWindowContent(QWidget* window, QWidget* content);

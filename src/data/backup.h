#pragma once
#include "app_db.h"
#include "backup_room.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QTimer;

// What a backup file says about itself, shown before it is restored.
struct BackupInfo {
    std::optional<QString> lastEntry;  // greatest created_at of its journal lines
    QString pc;                        // its device_code
    QString unit;                      // the name of its first units row
};

// Copies of the one database file: the automatic copy of the day (rewritten
// every hour, the newest 30 days kept), a copy to a file the user chooses,
// the safety copy taken before a restore, and the restore itself. Every copy
// is written beside its final name as <name>.tmp, checked, and only then
// moved over the final name, so a failed copy never touches an older file.
// The copies are written on a worker thread over a read-only connection of
// their own (the log lets the event loop's connection write meanwhile);
// their outcome (last_backup, error(), the change notice) is applied on the
// event loop. One copy is written at a time: a copy asked for meanwhile
// waits for it, and a restore is refused while one is being written.
// changed() tells the listeners (title bar badge, backup screen) that
// error() or lastBackup() may have moved, or that a restore replaced the
// data.
class Backup : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalSeconds = 3600;
    static constexpr int kKeepAuto = 30;

    Backup(AppDb& db, QString defaultFolder, QObject* parent = nullptr);
    // Stops a copy being written (its .tmp goes, older files stay) and drops
    // those waiting; waits for a restore's worker and the checks of backups
    // under way to end.
    ~Backup() override;

    // Runs once on the event loop when a copy has ended, with its error.
    using Done = std::function<void(std::exception_ptr error)>;

    // Makes the hourly timer once, then runs an automatic backup at once.
    void start();
    // Starts today's automatic copy into folder() and the clean-up of old
    // ones, and returns. Skipped while the PC has no unit and while a restore
    // runs. Asked for while a copy is being written, it runs once more after
    // that copy (however often it was asked). Never throws: a failure ends
    // in error() and a notification.
    void autoBackup();
    // Starts a copy to the file the user chose, after one being written has
    // ended. Needs SYSTEM view. `done` runs with the error, at once when the
    // copy is refused before it starts.
    void save(const QString& path, Done done);
    // True from the start of a copy until its outcome has been applied, and
    // while copies wait for it.
    bool copying() const { return copy_ != nullptr; }
    // Checks that the folder takes files, stores it as the backup folder and
    // starts today's copy there. Needs SYSTEM edit.
    void setFolder(const QString& folder);
    // Checks a backup file and describes it; refuses a newer version, and on
    // a PC with a unit a backup of another unit or PC.
    BackupInfo inspect(const QString& path);
    // The same check on a worker thread of its own, so the event loop runs
    // on while a large file is read; `done` runs once on the event loop with
    // the error or the description. This PC's unit and code are taken now.
    using InspectDone = std::function<void(std::exception_ptr error, const BackupInfo& info)>;
    void inspect(const QString& path, InspectDone done);
    // Replaces the open database with the backup without holding the event
    // loop: the file's checks, the safety copy (on a PC with a unit, which
    // needs SYSTEM edit) and the copy of the pages run on a worker thread,
    // into a file beside the database that already holds this PC's higher
    // counters and, on a PC with a unit, its backup folder and server
    // connection. That file then takes the database's place in one step,
    // and the user is signed out on the connection. `done` runs once on the
    // event loop with the error, or with the safety copy's path (none when
    // no copy was made). Automatic backups are skipped while a restore runs;
    // a restore is refused while a copy is being written.
    using RestoreDone = std::function<void(std::exception_ptr error, std::optional<QString> safetyCopy)>;
    void restore(const QString& path, RestoreDone done);
    bool restoring() const { return restoring_; }

    // Where an automatic copy reads the free space of the backup folder's
    // and the data folder's file systems before it starts (the system's
    // figures unless replaced). A copy that would leave too little is not
    // made and error() says so; the copies already there stay.
    void setFreeSpace(backuproom::FreeSpace freeSpace) { freeSpace_ = std::move(freeSpace); }

    // The backup_folder setting, else the default folder.
    QString folder();
    // The time stamp of the last copy written, from the last_backup setting.
    std::optional<QString> lastBackup();
    // The text of the last failed automatic backup.
    const std::optional<QString>& error() const { return error_; }
    const QString& defaultFolder() const { return defaultFolder_; }

    // "Velmora_auto_YYYY-MM-DD.db" of that day.
    static QString autoName(const QDate& day);
    // True only for names of exactly the automatic form.
    static bool isAutoName(const QString& fileName);
    // "Velmora_before_restore_" + the 14 digits of the time stamp + ".db".
    static QString safetyName(const QString& timestamp);
    // The file beside the database that a restore fills before it puts it
    // in the database's place.
    static QString stagingPath(const QString& dbPath);
    // Where the replaced file stays until the worker thread has deleted it.
    static QString replacedPath(const QString& dbPath);

signals:
    void changed();

private:
    struct RestoreJob;
    struct CopyJob;
    struct InspectJob;
    void inspectEnded(const std::shared_ptr<InspectJob>& job);
    void startCopy(const std::shared_ptr<CopyJob>& job);
    void copyEnded(const std::shared_ptr<CopyJob>& job);
    void restoreEnded(const std::shared_ptr<RestoreJob>& job);
    // Runs work on the worker thread once the last work there has ended.
    void onWorker(std::function<void()> work);

    AppDb& db_;
    QString defaultFolder_;
    QTimer* timer_ = nullptr;
    std::optional<QString> error_;
    backuproom::FreeSpace freeSpace_ = backuproom::systemFreeSpace;
    bool restoring_ = false;
    std::shared_ptr<CopyJob> copy_;                  // the copy being written
    std::deque<std::shared_ptr<CopyJob>> waiting_;  // copies asked for meanwhile
    std::thread worker_;
    std::vector<std::shared_ptr<InspectJob>> inspecting_;  // each on its own thread
};

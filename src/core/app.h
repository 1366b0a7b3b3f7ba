#pragma once
#include "data/app_db.h"
#include "data/auth.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Factory;
class Reports;
class Backup;
class SyncService;
class FileDialogs;
class PrintPlatform;
class Registry;
class QWidget;

// The application state: one per process, alive until the process ends.
// It owns the database connection and every service over it, answers who
// is signed in and what they may do, keeps the counter's unfinished bill
// while the counter is closed, and announces changes with changed(), on
// which the root view and the visible screens read the database again.
class App : public QObject {
    Q_OBJECT
public:
    App(std::unique_ptr<AppDb> db, QString backupDir, QObject* parent = nullptr);
    ~App() override;

    // The App of the root view that the widget sits under. A widget outside
    // the root view is a programming error (std::logic_error).
    static App& of(const QWidget* widget);

    AppDb& db() { return *db_; }
    Auth& auth() { return auth_; }
    // The posting engine, made on first use and then kept.
    Factory& factory();
    // The shared read-only report queries, made on first use.
    Reports& reports();
    // The backup service over backupDir(), made on first use.
    Backup& backup();
    // The sync service, made on first use; a pull that changed data ends
    // in refresh().
    SyncService& sync();

    // What the features plugged into this App: menu pages, entry forms,
    // openers and the print service.
    Registry& registry() { return *registry_; }

    // The default folder of automatic backups.
    const QString& backupDir() const { return backupDir_; }

    // The signed-in user's users row with its role's name as role_name, or
    // none when nobody is signed in or the id has no row. Does not look at
    // is_active.
    OptRow user();
    // Whether the signed-in user may do the action on the module.
    bool can(const QString& module, const QString& action);
    // Announces a change: the root view and the screens rebuild.
    void refresh();
    // Drops the counter's unfinished bill, signs out and announces it.
    void logout();
    // Restores a backup over the open database: waits for a sync in flight
    // and holds further syncs back while the backup service restores (which
    // holds automatic backups back), then signs the user out and starts a
    // sync on the restored data. `done` runs once with the error, or the
    // safety copy's path (none when no copy was made). After an error the
    // user stays signed in and no sync is started.
    using RestoreDone = std::function<void(std::exception_ptr error, std::optional<QString> safetyCopy)>;
    void restore(const QString& path, RestoreDone done);

    // The counter's unfinished bill as a bill snapshot, kept in memory only.
    const std::optional<QJsonObject>& posDraft() const { return posDraft_; }
    void setPosDraft(std::optional<QJsonObject> draft) { posDraft_ = std::move(draft); }

    // The host's platform services; none when the host gave none.
    FileDialogs* fileDialogs() const { return fileDialogs_; }
    PrintPlatform* printing() const { return printing_; }
    void setPlatform(FileDialogs* dialogs, PrintPlatform* printing) {
        fileDialogs_ = dialogs;
        printing_ = printing;
    }

    // Makes widget and everything under it find this App through of().
    void attachTo(QWidget* root);

signals:
    void changed();

private:
    std::unique_ptr<AppDb> db_;
    Auth auth_;
    std::unique_ptr<Factory> factory_;
    std::unique_ptr<Reports> reports_;
    std::unique_ptr<Backup> backup_;
    std::unique_ptr<SyncService> sync_;
    std::unique_ptr<Registry> registry_;
    QString backupDir_;
    std::optional<QJsonObject> posDraft_;
    FileDialogs* fileDialogs_ = nullptr;
    PrintPlatform* printing_ = nullptr;
};

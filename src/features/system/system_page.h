#pragma once
#include <QDateTime>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class App;
class ErrorBox;
class LineField;
class PcsCard;
class QLabel;
class QPushButton;

// The "Backup & Server" screen: the backups (last copy, folder, the
// automatic backup's error) with Backup Now, Change Folder and Restore
// Backup; on a PC without a server the connect card; on a connected PC the
// server card (its errors, address, last sync, what waits to be sent, Sync
// Now, Disconnect) and the PCs of the unit. It follows the change notices of
// the backup service, the sync service and the application while shown, and
// reads again when shown after one.
class SystemPage : public QWidget {
    Q_OBJECT
public:
    // An action that talks to a service; it calls `finished` once it ends.
    using Finished = std::function<void(std::exception_ptr error)>;
    using Action = std::function<void(Finished finished)>;

    explicit SystemPage(App& app, QWidget* parent = nullptr);

    void reload();
    // The name offered by Backup Now: the local time of the last reload.
    QString suggestedName() const;
    // True while an action of the page runs.
    bool busy() const { return busy_ > 0; }

    void backupNow();
    void changeFolder();
    void restoreBackup();
    void connectServer();
    void syncNow();
    void disconnectServer();
    // Runs an action with the page busy: the page shows the busy state until
    // the action ends, then `done` as a message, or the error.
    void run(Action action, const std::optional<QString>& done = std::nullopt);

    ErrorBox* backupError() const { return backupError_; }
    QLabel* lastBackupLabel() const { return lastBackup_; }
    QLabel* folderLabel() const { return folder_; }
    QPushButton* backupNowButton() const { return backupNow_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QPushButton* restoreButton() const { return restore_; }
    QWidget* connectCard() const { return connectCard_; }
    LineField* addressField() const { return address_; }
    LineField* keyField() const { return key_; }
    QPushButton* connectButton() const { return connect_; }
    QLabel* queueProgressLabel() const { return queueProgress_; }
    QWidget* serverCard() const { return serverCard_; }
    ErrorBox* syncError() const { return syncError_; }
    ErrorBox* clockWarning() const { return clockWarning_; }
    QLabel* serverLabel() const { return server_; }
    QLabel* syncLabel() const { return sync_; }
    QPushButton* syncNowButton() const { return syncNow_; }
    QPushButton* disconnectButton() const { return disconnect_; }
    PcsCard* pcsCard() const { return pcs_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changedOutside();
    QWidget* makeBackupCard();
    QWidget* makeConnectCard();
    QWidget* makeServerCard();

    App& app_;
    ErrorBox* backupError_;
    QLabel* lastBackup_;
    QLabel* folder_;
    QPushButton* backupNow_;
    QPushButton* changeFolder_;
    QPushButton* restore_;
    QWidget* connectCard_;
    LineField* address_;
    LineField* key_;
    QPushButton* connect_;
    QLabel* queueProgress_;
    QWidget* serverCard_;
    ErrorBox* syncError_;
    ErrorBox* clockWarning_;
    QLabel* server_;
    QLabel* sync_;
    QPushButton* syncNow_;
    QPushButton* disconnect_;
    PcsCard* pcs_;
    QDateTime builtAt_;
    int busy_ = 0;  // actions running
    bool stale_ = false;
};

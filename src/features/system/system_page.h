#pragma once
#include <QDateTime>
#include <QWidget>

class App;
class ErrorBox;
class QLabel;
class QPushButton;

// The "Backup & Server" screen: the state of the backups (last copy, folder,
// the automatic backup's error) with Backup Now, Change Folder and Restore
// Backup; on a PC connected to a server, the server's address, this PC's
// code, the last sync and what waits to be sent. It follows the backup service's and the application's change
// notices while shown, and reads again when shown after one.
class SystemPage : public QWidget {
    Q_OBJECT
public:
    explicit SystemPage(App& app, QWidget* parent = nullptr);

    void reload();
    // The name offered by Backup Now: the local time of the last reload.
    QString suggestedName() const;

    void backupNow();
    void changeFolder();
    void restoreBackup();

    ErrorBox* backupError() const { return backupError_; }
    QLabel* lastBackupLabel() const { return lastBackup_; }
    QLabel* folderLabel() const { return folder_; }
    QPushButton* backupNowButton() const { return backupNow_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QPushButton* restoreButton() const { return restore_; }
    QWidget* serverCard() const { return serverCard_; }
    QLabel* serverLabel() const { return server_; }
    QLabel* syncLabel() const { return sync_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changedOutside();

    App& app_;
    ErrorBox* backupError_;
    QLabel* lastBackup_;
    QLabel* folder_;
    QPushButton* backupNow_;
    QPushButton* changeFolder_;
    QPushButton* restore_;
    QWidget* serverCard_;
    QLabel* server_;
    QLabel* sync_;
    QDateTime builtAt_;
    bool stale_ = false;
};

#include "restore_flow.h"

#include "system_state.h"

#include "core/app.h"
#include "core/format.h"
#include "core/messages.h"
#include "data/backup.h"
#include "platform/file_dialogs.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

const QString kBackupFilter = QStringLiteral("Velmora backup (*.db)");

namespace {

constexpr int kRestoredMs = 8000;

void showError(const QPointer<QWidget>& screen) {
    if (screen) showMessage(screen, errorText(std::current_exception()), true);
}

void restoreConfirmed(App& app, const QPointer<QWidget>& screen, const QPointer<QWidget>& window,
                      const QString& path) {
    std::optional<QString> safety;
    try {
        // Restored directly for now; once the sync service can hold its
        // runs back this goes through App so that no sync is in flight.
        safety = app.backup().restore(path);
    } catch (...) {
        showError(screen);
        return;
    }
    app.logout();
    if (!window) return;
    MessageBar* bar = MessageBar::of(window);
    bar->show(restoredMessage(safety), false);
    bar->timer()->start(kRestoredMs);
}

}  // namespace

void restoreFlow(QWidget* context) {
    App& app = App::of(context);
    // The window is kept now: the signed-in pages are gone when the result
    // is shown.
    const QPointer<QWidget> window(messageWindow(context));
    const QPointer<QWidget> screen(context);
    const bool noUnit = !app.db().setting(QStringLiteral("unit_id"));
    FileDialogs* dialogs = app.fileDialogs();
    if (!dialogs) {
        showMessage(context, QStringLiteral("File dialogs are not available."), true);
        return;
    }
    App* appPtr = &app;
    dialogs->openFile(context, QStringLiteral("Restore Backup"), kBackupFilter,
                      [appPtr, screen, window, noUnit](std::optional<QString> path) {
                          if (!path || path->isEmpty() || !screen) return;
                          BackupInfo info;
                          try {
                              info = appPtr->backup().inspect(*path);
                          } catch (...) {
                              showError(screen);
                              return;
                          }
                          const bool connected = appPtr->db().setting(QStringLiteral("server_token")).has_value();
                          const QString chosen = *path;
                          confirmDialog(screen, QStringLiteral("Restore this backup?"),
                                        restoreQuestion(info, noUnit, connected), QStringLiteral("Restore"),
                                        [appPtr, screen, window, chosen](bool confirmed) {
                                            if (confirmed) restoreConfirmed(*appPtr, screen, window, chosen);
                                        });
                      });
}

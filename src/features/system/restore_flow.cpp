/*
 * Runs a chain of callbacks from the choice of a backup file through its inspection and a question
 * to the restore itself. Each step starts the next from its own callback, and a widget may be
 * destroyed in between, so widgets travel as QPointer and are tested before use. The screen that
 * asked receives the errors, while its window, which outlives the sign-out, receives the final
 * message. RestoreBusy blocks input during the two long steps and gives way only to finish().
 */
#include "restore_flow.h"

#include "system_state.h"

#include "core/app.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "data/backup.h"
#include "data/kept_out.h"
#include "platform/file_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

const QString kBackupFilter = QStringLiteral("Velmora backup (*.db)");

const QString RestoreBusy::kRestoringText = QStringLiteral("Restoring the backup. Please wait...");
const QString RestoreBusy::kCheckingText = QStringLiteral("Checking the backup. Please wait...");

RestoreBusy::RestoreBusy(QWidget* window, const QString& message) : QDialog(window) {
    setObjectName("restoreBusy");
    setWindowTitle(QStringLiteral("Restore Backup"));
    // Over the whole application: nothing may be pressed until the data is
    // in place, but every window keeps painting.
    setWindowModality(Qt::ApplicationModal);
    // Taking the button away does not stop Esc or a close request from the window system; reject()
    // and closeEvent() turn those down.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* text = new QLabel(message, this);
    text->setObjectName("restoreBusy.text");
    text->setTextFormat(Qt::PlainText);
    text->setFont(theme::titleSmall());
    layout->addWidget(text);
    auto* bar = new QProgressBar(this);
    bar->setObjectName("restoreBusy.progress");
    bar->setRange(0, 0);  // no known end
    bar->setTextVisible(false);
    layout->addWidget(bar);
    setMinimumWidth(360);
}

void RestoreBusy::finish() {
    // Set before accept(), since closing the dialog may send a close event, which closeEvent()
    // ignores while the flag is false.
    finished_ = true;
    accept();
}

void RestoreBusy::reject() {
    // Esc and the window's close do nothing while the restore runs.
    if (finished_) QDialog::reject();
}

void RestoreBusy::closeEvent(QCloseEvent* event) {
    if (finished_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

namespace {

constexpr int kRestoredMs = 8000;

// Does nothing once the screen is destroyed, so callers need no test of their own.
void showError(const QPointer<QWidget>& screen, std::exception_ptr error) {
    if (screen) showMessage(screen, errorText(error), true);
}

// The result is null if the window is gone, and becomes null when the dialog deletes itself after
// finish(), so callers test it before each use.
QPointer<RestoreBusy> showBusy(const QPointer<QWidget>& window, const QString& text) {
    QPointer<RestoreBusy> busy;
    if (window) {
        busy = new RestoreBusy(window, text);
        busy->setAttribute(Qt::WA_DeleteOnClose);
        busy->show();
    }
    return busy;
}

void restoreConfirmed(App& app, const QPointer<QWidget>& screen, const QPointer<QWidget>& window,
                      const QString& path) {
    QPointer<RestoreBusy> busy = showBusy(window, RestoreBusy::kRestoringText);
    App* appPtr = &app;
    app.restore(path, [appPtr, screen, window, busy](std::exception_ptr error, std::optional<QString> safety) {
        // Closed first on success and failure alike: left open, the modal dialog would keep input
        // from the message and the page below.
        if (busy) busy->finish();
        if (error) {
            showError(screen, error);
            return;
        }
        // The user is signed out: the screen is gone, the window stays.
        if (!window) return;
        MessageBar* bar = MessageBar::of(window);
        // A backup of an older version may hold entries the totals leave out.
        bar->show(restoredMessage(safety, keptOutNotice(keptOutDocuments(appPtr->db()))), false);
        // QTimer::start() restarts a running timer with the new interval, so after show() the 8000
        // ms hold whatever was running before.
        bar->timer()->start(kRestoredMs);
    });
}

}  // namespace

void restoreFlow(QWidget* context) {
    App& app = App::of(context);
    // The window is kept now: the signed-in pages are gone when the result
    // is shown.
    const QPointer<QWidget> window(messageWindow(context));
    const QPointer<QWidget> screen(context);
    // Only the presence of the setting counts, and it only shapes the question asked later.
    const bool noUnit = !app.db().setting(QStringLiteral("unit_id"));
    FileDialogs* dialogs = app.fileDialogs();
    if (!dialogs) {
        showMessage(context, QStringLiteral("File dialogs are not available."), true);
        return;
    }
    App* appPtr = &app;
    // In the backup folder, where the copies are, as Backup Now saves there.
    dialogs->openFile(context, QStringLiteral("Restore Backup"), app.backup().folder(), kBackupFilter,
                      [appPtr, screen, window, noUnit](std::optional<QString> path) {
                          // Nothing has been shown or changed yet, so a cancelled choice simply
                          // ends the flow.
                          if (!path || path->isEmpty() || !screen) return;
                          const QString chosen = *path;
                          // A large file takes seconds to check: the window
                          // keeps painting behind the busy state meanwhile.
                          QPointer<RestoreBusy> busy = showBusy(window, RestoreBusy::kCheckingText);
                          appPtr->backup().inspect(chosen, [appPtr, screen, window, noUnit, chosen, busy](
                                                               std::exception_ptr error, const BackupInfo& info) {
                              // Must come before the test of the screen: returning first would
                              // leave a modal dialog that the user cannot close.
                              if (busy) busy->finish();
                              if (!screen) return;
                              if (error) {
                                  showError(screen, error);
                                  return;
                              }
                              bool connected = false;
                              // The settings read may throw; caught here, it becomes an error
                              // message and the flow ends before the question.
                              try {
                                  connected = appPtr->db().setting(QStringLiteral("server_token")).has_value();
                              } catch (...) {
                                  showError(screen, std::current_exception());
                                  return;
                              }
                              confirmDialog(screen, QStringLiteral("Restore this backup?"),
                                            restoreQuestion(info, noUnit, connected), QStringLiteral("Restore"),
                                            [appPtr, screen, window, chosen](bool confirmed) {
                                                if (confirmed) restoreConfirmed(*appPtr, screen, window, chosen);
                                            });
                          });
                      });
}

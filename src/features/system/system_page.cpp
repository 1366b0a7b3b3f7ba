/*
 * Builds one scrolling page of cards and keeps it in step with the application, the backup service
 * and the sync service. reload() copies their state into the widgets; it runs at construction, on
 * change signals while the page is visible, on the next showing after a missed change, and at both
 * ends of an action. Except for the restore, which has its own flow, user actions go through
 * run(), which counts them in busy_, reports the outcome and reloads. Answers may come after the
 * page is destroyed, so callbacks hold it as a QPointer and test it first.
 */
#include "system_page.h"

#include "restore_flow.h"
#include "system_pcs.h"
#include "system_state.h"

#include "core/app.h"
#include "core/format.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/line_field.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/sync_service.h"
#include "platform/file_dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kSystem = QStringLiteral("SYSTEM");
constexpr int kColumnWidth = 820;

QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* smallNote(const QString& name, const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(name, parent);
    label->setText(text);
    // A body font of 10 points gives a note of 9. The factor needs a font sized in points, since
    // pointSizeF() is -1 for one sized in pixels.
    QFont small = theme::body();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, theme::colors().muted);
    label->setPalette(pal);
    return label;
}

QVBoxLayout* cardColumn(QWidget* body) {
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

// An action that ends as soon as the call returns.
SystemPage::Action atOnce(std::function<void()> call) {
    return [call = std::move(call)](SystemPage::Finished finished) {
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            // Caught so that finished is called in either case; otherwise run() would never lower
            // busy_ and the page would stay busy.
            error = std::current_exception();
        }
        finished(error);
    };
}

// A null result has already been reported to the user, so callers just return.
FileDialogs* dialogsOf(App& app, QWidget* context) {
    FileDialogs* dialogs = app.fileDialogs();
    if (!dialogs) showMessage(context, QStringLiteral("File dialogs are not available."), true);
    return dialogs;
}

}  // namespace

SystemPage::SystemPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("system");

    QWidget* backupCard = makeBackupCard();
    connectCard_ = makeConnectCard();
    serverCard_ = makeServerCard();
    // The card's actions go through the page's run(), so they share its busy count and messages.
    // The captured this stays valid because the card becomes a descendant of the page and is
    // destroyed with it.
    pcs_ = new PcsCard(app_, [this](Action action, const std::optional<QString>& done) { run(std::move(action), done); });

    // A scrolling column at most 820 wide, at the top left.
    auto* column = new QWidget;
    column->setObjectName("system.column");
    column->setMaximumWidth(kColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(backupCard);
    columnLayout->addWidget(connectCard_);
    columnLayout->addWidget(serverCard_);
    columnLayout->addWidget(pcs_);
    columnLayout->addStretch(1);

    auto* inner = new QWidget;
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to its limit; the rest stays empty at
    // its right.
    innerLayout->addWidget(column, 1);
    // Takes over once the column is at its limit: with 1000 pixels of width the column gets 820
    // and this stretch 180; with 700 the column has them all.
    innerLayout->addStretch(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("system.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the width of the viewport, so the wrapped labels reflow instead
    // of keeping a fixed size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);

    auto* frame = new PageFrame(QStringLiteral("Backup & Server"), {}, scroll, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    connect(&app_, &App::changed, this, &SystemPage::changedOutside);
    connect(&app_.backup(), &Backup::changed, this, &SystemPage::changedOutside);
    connect(&app_.sync(), &SyncService::changed, this, &SystemPage::changedOutside);
    // Changes the text alone, so a long queue does not cause a full reload at each step; whether
    // the label is visible is left to reload().
    connect(&app_.sync(), &SyncService::queueProgress, this,
            [this](qint64 done, qint64 total) { queueProgress_->setText(queueProgressText(done, total)); });
    // Comes last because it writes to widgets of all the cards, which must exist by then.
    reload();
}

QWidget* SystemPage::makeBackupCard() {
    auto* body = new QWidget;
    QVBoxLayout* layout = cardColumn(body);
    backupError_ = new ErrorBox({}, body);
    backupError_->setObjectName("system.backupError");
    lastBackup_ = plainLabel("system.lastBackup", body);
    folder_ = plainLabel("system.folder", body);
    layout->addWidget(backupError_);
    layout->addWidget(lastBackup_);
    layout->addWidget(folder_);
    layout->addWidget(smallNote(
        "system.backupNote",
        QStringLiteral("A backup is made automatically every hour. The last 30 days are kept. Choose a USB drive "
                       "or a Google Drive / OneDrive folder, so the data is safe even if this PC fails."),
        body));
    backupNow_ = makeButton(QStringLiteral("Backup Now"), ButtonKind::filled, body);
    backupNow_->setObjectName("system.backupNow");
    changeFolder_ = makeButton(QStringLiteral("Change Folder"), ButtonKind::outlined, body);
    changeFolder_->setObjectName("system.changeFolder");
    restore_ = makeButton(QStringLiteral("Restore Backup"), ButtonKind::outlined, body);
    restore_->setObjectName("system.restore");
    layout->addSpacing(8);
    layout->addLayout(buttonRow({backupNow_, changeFolder_, restore_}));
    connect(backupNow_, &QPushButton::clicked, this, &SystemPage::backupNow);
    connect(changeFolder_, &QPushButton::clicked, this, &SystemPage::changeFolder);
    connect(restore_, &QPushButton::clicked, this, &SystemPage::restoreBackup);

    auto* card = new SectionCard(QStringLiteral("Backup"), body);
    card->setObjectName("system.backupCard");
    return card;
}

QWidget* SystemPage::makeConnectCard() {
    auto* body = new QWidget;
    QVBoxLayout* layout = cardColumn(body);
    QLabel* intro = plainLabel("system.connectNote", body);
    intro->setText(QStringLiteral(
        "Not connected. The app works fully on this PC. Connect a server only to use the same data on more PCs."));
    layout->addWidget(intro);
    address_ = new LineField(QStringLiteral("Server Address"), body);
    address_->setObjectName("system.address");
    address_->input()->setPlaceholderText(QStringLiteral("192.168.1.10"));
    key_ = new LineField(QStringLiteral("Server Key"), body);
    key_->setObjectName("system.key");
    key_->input()->setEchoMode(QLineEdit::Password);
    layout->addSpacing(6);
    layout->addWidget(new FieldRow({address_, key_}, {}, body));
    connect_ = makeButton(QStringLiteral("Connect"), ButtonKind::filled, body);
    connect_->setObjectName("system.connect");
    layout->addSpacing(6);
    layout->addLayout(buttonRow({connect_}));
    queueProgress_ = plainLabel("system.queueProgress", body);
    queueProgress_->hide();
    layout->addWidget(queueProgress_);
    connect(connect_, &QPushButton::clicked, this, &SystemPage::connectServer);
    connect(address_, &LineField::submitted, key_, [this] { key_->input()->setFocus(); });
    // Submitting from the field does not go through the button, so its enabled state is tested
    // here. That covers the edit right, which connectServer() does not check itself.
    connect(key_, &LineField::submitted, this, [this] {
        if (connect_->isEnabled()) connectServer();
    });

    auto* card = new SectionCard(QStringLiteral("Server (more than one PC)"), body);
    card->setObjectName("system.connectCard");
    return card;
}

QWidget* SystemPage::makeServerCard() {
    auto* body = new QWidget;
    QVBoxLayout* layout = cardColumn(body);
    syncError_ = new ErrorBox({}, body);
    syncError_->setObjectName("system.syncError");
    clockWarning_ = new ErrorBox({}, body);
    clockWarning_->setObjectName("system.clockWarning");
    server_ = plainLabel("system.server", body);
    sync_ = plainLabel("system.sync", body);
    layout->addWidget(syncError_);
    layout->addWidget(clockWarning_);
    layout->addWidget(server_);
    layout->addWidget(sync_);
    layout->addWidget(smallNote(
        "system.serverNote",
        QStringLiteral("Syncs by itself every minute. Without a network you can keep working; entries are sent later."),
        body));
    syncNow_ = makeButton(QStringLiteral("Sync Now"), ButtonKind::filled, body);
    syncNow_->setObjectName("system.syncNow");
    disconnect_ = makeButton(QStringLiteral("Disconnect"), ButtonKind::outlined, body);
    disconnect_->setObjectName("system.disconnect");
    layout->addSpacing(8);
    layout->addLayout(buttonRow({syncNow_, disconnect_}));
    connect(syncNow_, &QPushButton::clicked, this, &SystemPage::syncNow);
    connect(disconnect_, &QPushButton::clicked, this, &SystemPage::disconnectServer);

    auto* card = new SectionCard(QStringLiteral("Server"), body);
    card->setObjectName("system.serverCard");
    return card;
}

// While hidden, the page only notes that something changed, so any number of changes costs one
// reload at the next showing.
void SystemPage::changedOutside() {
    if (isVisible())
        reload();
    else
        stale_ = true;
}

void SystemPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) reload();
}

void SystemPage::reload() {
    stale_ = false;
    // suggestedName() is built from this moment, so the offered file name stays the same until the
    // next reload.
    builtAt_ = storeClock().now().toLocalTime();
    Backup& backup = app_.backup();
    backupError_->setText(backup.error().value_or(QString()));
    lastBackup_->setText(QStringLiteral("Last backup: ") + ago(backup.lastBackup()));
    folder_->setText(QStringLiteral("Folder: ") + backup.folder());
    // Asked again at each reload, so a change of rights announced by App::changed reaches the
    // buttons.
    const bool canEdit = app_.can(kSystem, QStringLiteral("edit"));
    changeFolder_->setEnabled(canEdit);
    restore_->setEnabled(canEdit);

    AppDb& db = app_.db();
    SyncService& sync = app_.sync();
    const bool connected = sync.connected();
    // The connect card and the server card exclude each other; the list of PCs goes with the
    // server card.
    connectCard_->setVisible(!connected);
    serverCard_->setVisible(connected);
    pcs_->setVisible(connected);
    // busy() counts all actions of the page, so a backup being saved also holds Connect back until
    // it ends.
    connect_->setText(busy() ? QStringLiteral("Please wait...") : QStringLiteral("Connect"));
    connect_->setEnabled(!busy() && canEdit);
    // While a connect queues every row, how far it has come.
    queueProgress_->setVisible(sync.queueing());
    // Fills in the count when the page reloads midway; the queueProgress signal brings the later
    // steps.
    if (sync.queueing()) queueProgress_->setText(queueProgressText(sync.queued().first, sync.queued().second));
    // The widgets below are hidden without a server, and the reload that shows them also fills
    // them.
    if (connected) {
        syncError_->setText(sync.error().value_or(QString()));
        clockWarning_->setText(sync.clockWarning().value_or(QString()));
        server_->setText(QStringLiteral("Address: ") + sync.server().value_or(QString()) + QString(5, u' ') +
                         QStringLiteral("This PC: ") + db.setting(QStringLiteral("device_code")).value_or(QString()));
        sync_->setText(syncStateText(sync.lastSync(), sync.store().pendingCount()));
        // Follows the service rather than busy(), so a sync that this page did not start disables
        // the button too.
        syncNow_->setText(sync.running() ? QStringLiteral("Syncing...") : QStringLiteral("Sync Now"));
        syncNow_->setEnabled(!sync.running());
        disconnect_->setEnabled(canEdit);
        pcs_->reload(canEdit, busy());
    }
}

QString SystemPage::suggestedName() const { return backupSuggestedName(builtAt_); }

// The action must call the function it receives exactly once: without the call the page stays
// busy, and a second call would lower the count below the running actions. busy_ is a count
// because actions can overlap; with two running, the first to end takes it from 2 to 1 and the
// page stays busy.
void SystemPage::run(Action action, const std::optional<QString>& done) {
    ++busy_;
    // Shown before the action starts, because an action may end within the call, as those from
    // atOnce() do; the reload in the callback must come last.
    reload();
    QPointer<SystemPage> self(this);
    action([self, done](std::exception_ptr error) {
        if (!self) return;
        if (!error && done) showMessage(self, *done);
        if (error) showMessage(self, errorText(error), true);
        // Lowered before the reload, which reads busy() to enable Connect and Add PC again.
        --self->busy_;
        self->reload();
    });
}

void SystemPage::backupNow() {
    FileDialogs* dialogs = dialogsOf(app_, this);
    if (!dialogs) return;
    QPointer<SystemPage> self(this);
    const QString suggested = QDir(app_.backup().folder()).filePath(suggestedName());
    dialogs->saveFile(this, QStringLiteral("Backup Now"), suggested, kBackupFilter,
                      [self](std::optional<QString> path) {
                          if (!self || !path || path->isEmpty()) return;
                          const QString target = withBackupSuffix(*path);
                          App* app = &self->app_;
                          // The copy is written off the event loop; the page
                          // stays busy until it has ended.
                          self->run([app, target](Finished finished) { app->backup().save(target, finished); },
                                    QStringLiteral("Backup saved."));
                      });
}

void SystemPage::changeFolder() {
    FileDialogs* dialogs = dialogsOf(app_, this);
    if (!dialogs) return;
    QPointer<SystemPage> self(this);
    dialogs->pickFolder(this, QStringLiteral("Change Folder"), [self](std::optional<QString> folder) {
        if (!self || !folder || folder->isEmpty()) return;
        App* app = &self->app_;
        const QString chosen = *folder;
        // No message on success: the reload at the end of run() shows the new folder instead.
        self->run(atOnce([app, chosen] { app->backup().setFolder(chosen); }));
    });
}

void SystemPage::restoreBackup() { restoreFlow(this); }

void SystemPage::connectServer() {
    // The method is public and can be called without the button, so a disabled button alone would
    // not stop a second connect.
    if (busy()) return;
    const QString address = address_->text();
    const QString key = key_->input()->text();
    QPointer<SystemPage> self(this);
    App* app = &app_;
    run(
        [self, app, address, key](Finished finished) {
            app->sync().connect(address, key, [self, finished](std::exception_ptr error) {
                // The key is needed no more once the connection is stored;
                // after a refusal it stays for another try.
                if (!error && self) self->key_->input()->clear();
                // Called even if the page is gone; run() tests for that in its own callback.
                finished(error);
            });
        },
        QStringLiteral("Connected. All data is on the server."));
}

void SystemPage::syncNow() {
    App* app = &app_;
    run([app](Finished finished) { app->sync().sync(finished); }, QStringLiteral("Sync complete."));
}

void SystemPage::disconnectServer() {
    QPointer<SystemPage> self(this);
    confirmDialog(this, QStringLiteral("Disconnect from the server?"),
                  QStringLiteral("This PC keeps its data but stops sharing it. The server key is needed to connect again."),
                  QStringLiteral("Disconnect"), [self](bool confirmed) {
                      // The page may be destroyed while the question is open. Only a confirmed
                      // answer makes it busy.
                      if (!confirmed || !self) return;
                      App* app = &self->app_;
                      // No message on success; the reload swaps the server card for the connect
                      // card once the service reports no connection.
                      self->run([app](Finished finished) { app->sync().disconnect(finished); });
                  });
}

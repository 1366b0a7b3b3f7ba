#include "system_page.h"

#include "restore_flow.h"
#include "system_state.h"

#include "core/app.h"
#include "core/format.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/outbox.h"
#include "platform/file_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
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
    QFont small = theme::body();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, theme::colors().muted);
    label->setPalette(pal);
    return label;
}

}  // namespace

SystemPage::SystemPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("system");

    auto* backupBody = new QWidget;
    auto* backupLayout = new QVBoxLayout(backupBody);
    backupLayout->setContentsMargins(0, 0, 0, 0);
    backupLayout->setSpacing(6);
    backupError_ = new ErrorBox({}, backupBody);
    backupError_->setObjectName("system.backupError");
    lastBackup_ = plainLabel("system.lastBackup", backupBody);
    folder_ = plainLabel("system.folder", backupBody);
    backupLayout->addWidget(backupError_);
    backupLayout->addWidget(lastBackup_);
    backupLayout->addWidget(folder_);
    backupLayout->addWidget(smallNote(
        "system.backupNote",
        QStringLiteral("A backup is made automatically every hour. The last 30 days are kept. Choose a USB drive "
                       "or a Google Drive / OneDrive folder, so the data is safe even if this PC fails."),
        backupBody));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    backupNow_ = makeButton(QStringLiteral("Backup Now"), ButtonKind::filled, backupBody);
    backupNow_->setObjectName("system.backupNow");
    changeFolder_ = makeButton(QStringLiteral("Change Folder"), ButtonKind::outlined, backupBody);
    changeFolder_->setObjectName("system.changeFolder");
    restore_ = makeButton(QStringLiteral("Restore Backup"), ButtonKind::outlined, backupBody);
    restore_->setObjectName("system.restore");
    buttons->addWidget(backupNow_);
    buttons->addWidget(changeFolder_);
    buttons->addWidget(restore_);
    buttons->addStretch(1);
    backupLayout->addSpacing(8);
    backupLayout->addLayout(buttons);
    connect(backupNow_, &QPushButton::clicked, this, &SystemPage::backupNow);
    connect(changeFolder_, &QPushButton::clicked, this, &SystemPage::changeFolder);
    connect(restore_, &QPushButton::clicked, this, &SystemPage::restoreBackup);

    auto* backupCard = new SectionCard(QStringLiteral("Backup"), backupBody);
    backupCard->setObjectName("system.backupCard");

    // The server card of a connected PC; its actions come with the sync
    // service.
    auto* serverBody = new QWidget;
    auto* serverLayout = new QVBoxLayout(serverBody);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->setSpacing(6);
    server_ = plainLabel("system.server", serverBody);
    sync_ = plainLabel("system.sync", serverBody);
    serverLayout->addWidget(server_);
    serverLayout->addWidget(sync_);
    serverLayout->addWidget(smallNote(
        "system.serverNote",
        QStringLiteral("Syncs by itself every minute. Without a network you can keep working; entries are sent later."),
        serverBody));
    serverCard_ = new SectionCard(QStringLiteral("Server"), serverBody);
    serverCard_->setObjectName("system.serverCard");

    // A scrolling column at most 820 wide, at the top left.
    auto* column = new QWidget;
    column->setObjectName("system.column");
    column->setMaximumWidth(kColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(backupCard);
    columnLayout->addWidget(serverCard_);
    columnLayout->addStretch(1);

    auto* inner = new QWidget;
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to its limit; the rest stays empty at
    // its right.
    innerLayout->addWidget(column, 1);
    innerLayout->addStretch(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("system.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);

    auto* frame = new PageFrame(QStringLiteral("Backup & Server"), {}, scroll, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    connect(&app_, &App::changed, this, &SystemPage::changedOutside);
    connect(&app_.backup(), &Backup::changed, this, &SystemPage::changedOutside);
    reload();
}

void SystemPage::changedOutside() {
    if (isVisible()) reload();
    else stale_ = true;
}

void SystemPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) reload();
}

void SystemPage::reload() {
    stale_ = false;
    builtAt_ = storeClock().now().toLocalTime();
    Backup& backup = app_.backup();
    backupError_->setText(backup.error().value_or(QString()));
    lastBackup_->setText(QStringLiteral("Last backup: ") + ago(backup.lastBackup()));
    folder_->setText(QStringLiteral("Folder: ") + backup.folder());
    const bool canEdit = app_.can(kSystem, QStringLiteral("edit"));
    changeFolder_->setEnabled(canEdit);
    restore_->setEnabled(canEdit);

    AppDb& db = app_.db();
    const bool connected = db.setting(QStringLiteral("server_token")).has_value();
    serverCard_->setVisible(connected);
    if (connected) {
        const QString gap(5, u' ');
        server_->setText(QStringLiteral("Address: ") + db.setting(QStringLiteral("server_url")).value_or(QString()) +
                         gap + QStringLiteral("This PC: ") +
                         db.setting(QStringLiteral("device_code")).value_or(QString()));
        const qint64 waiting = SyncStore(db).pendingCount();
        sync_->setText(QStringLiteral("Last sync: ") + ago(db.setting(QStringLiteral("last_sync"))) + gap +
                       (waiting != 0 ? QString::number(waiting) + QStringLiteral(" changes waiting to be sent.")
                                     : QStringLiteral("Everything is sent.")));
    }
}

QString SystemPage::suggestedName() const { return backupSuggestedName(builtAt_); }

void SystemPage::backupNow() {
    FileDialogs* dialogs = app_.fileDialogs();
    if (!dialogs) {
        showMessage(this, QStringLiteral("File dialogs are not available."), true);
        return;
    }
    QPointer<SystemPage> self(this);
    dialogs->saveFile(this, QStringLiteral("Backup Now"), suggestedName(), [self](std::optional<QString> path) {
        if (!self || !path || path->isEmpty()) return;
        const QString target = withBackupSuffix(*path);
        attempt(self, [&] { self->app_.backup().save(target); }, QStringLiteral("Backup saved."));
    });
}

void SystemPage::changeFolder() {
    FileDialogs* dialogs = app_.fileDialogs();
    if (!dialogs) {
        showMessage(this, QStringLiteral("File dialogs are not available."), true);
        return;
    }
    QPointer<SystemPage> self(this);
    dialogs->pickFolder(this, QStringLiteral("Change Folder"), [self](std::optional<QString> folder) {
        if (!self || !folder || folder->isEmpty()) return;
        attempt(self, [&] { self->app_.backup().setFolder(*folder); });
    });
}

void SystemPage::restoreBackup() { restoreFlow(this); }

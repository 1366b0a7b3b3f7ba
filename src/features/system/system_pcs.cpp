/*
 * Shows the PCs of the unit and lets the user block, allow or add one through the sync service.
 * loadDevices() asks for the list directly and numbers its requests; showDevices() rebuilds the
 * rows from the last stored answer. setActive() and addPc() go through the runner given by the
 * page, so the page is busy and reports errors while they run, and both load the list again after
 * a success. AddPcDialog shows the code for a new PC and keeps the action of addPc() open until it
 * is closed.
 */
#include "system_pcs.h"

#include "system_state.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "data/sync_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeSize = 36;

QLabel* plainLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QLabel* selectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Set after the flags, which change the focus policy themselves: for selectable text Qt picks
    // click focus, while StrongFocus lets Tab reach the label too.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

void setMuted(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, theme::colors().muted);
    label->setPalette(pal);
}

// The round badge with a PC's code.
QLabel* badge(const QString& code, QWidget* parent) {
    auto* label = plainLabel(QStringLiteral("system.device.badge"), code, parent);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(kBadgeSize, kBadgeSize);
    const theme::Colors& c = theme::colors();
    // The radius is half the side, 36 / 2 = 18 pixels, which turns the square label into a circle.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 600; }")
                             .arg(c.primary.name(), c.onPrimary.name())
                             .arg(kBadgeSize / 2));
    return label;
}

}  // namespace

AddPcDialog::AddPcDialog(const QString& address, const QString& code, QWidget* parent)
    : QDialog(parent), code_(code) {
    setObjectName("addPcDialog");
    setWindowTitle(QStringLiteral("Add a new PC"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* title = plainLabel(QStringLiteral("addPc.title"), QStringLiteral("Add a new PC"), this);
    title->setFont(theme::titleMedium());
    layout->addWidget(title);
    layout->addWidget(plainLabel(QStringLiteral("addPc.steps"),
                                 QStringLiteral("1. Install and open the app on the new PC.\n"
                                                "2. Choose \"Connect to existing unit\".\n"
                                                "3. Enter this address and code:"),
                                 this));
    QLabel* where = selectable(plainLabel(QStringLiteral("addPc.address"), address, this));
    layout->addWidget(where);
    QLabel* shown = selectable(plainLabel(QStringLiteral("addPc.code"), code, this));
    QFont big = theme::headlineSmall();
    big.setWeight(QFont::DemiBold);
    // The 3 pixels between characters are for display only; Copy Code takes the text from code_.
    big.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    shown->setFont(big);
    shown->setWordWrap(false);
    layout->addWidget(shown);
    QLabel* note = plainLabel(QStringLiteral("addPc.note"), QStringLiteral("The code works once, for 30 minutes."), this);
    setMuted(note);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* copy = makeButton(QStringLiteral("Copy Code"), ButtonKind::outlined, this);
    copy->setObjectName("addPc.copy");
    QPushButton* done = makeButton(QStringLiteral("Done"), ButtonKind::filled, this);
    done->setObjectName("addPc.done");
    // Enter closes the dialog; it never copies.
    done->setDefault(true);
    buttons->addWidget(copy);
    buttons->addWidget(done);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(code_); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
    // The labels above can take focus too, so it is put on Done for the dialog to open with it
    // there.
    done->setFocus();
}

PcsCard::PcsCard(App& app, Runner run, QWidget* parent) : QWidget(parent), app_(app), run_(std::move(run)) {
    setObjectName("system.pcs");
    auto* trailing = new QWidget;
    auto* actions = new QHBoxLayout(trailing);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    show_ = makeButton(QStringLiteral("Show"), ButtonKind::text, trailing);
    show_->setObjectName("system.showPcs");
    add_ = makeButton(QStringLiteral("Add PC"), ButtonKind::outlined, trailing);
    add_->setObjectName("system.addPc");
    add_->setIcon(icon(Icon::plus, theme::colors().primary, 18));
    actions->addWidget(show_);
    actions->addWidget(add_);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    hint_ = plainLabel(QStringLiteral("system.pcsHint"), QStringLiteral("Use \"Add PC\" to get a code for a new PC."),
                       body);
    progress_ = new QProgressBar(body);
    progress_->setObjectName("system.pcsProgress");
    progress_->setRange(0, 0);  // no known end
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    error_ = new ErrorBox({}, body);
    error_->setObjectName("system.pcsError");
    list_ = new QWidget(body);
    list_->setObjectName("system.pcsList");
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(4);
    column->addWidget(hint_);
    column->addWidget(progress_);
    column->addWidget(error_);
    column->addWidget(list_);

    auto* card = new SectionCard(QStringLiteral("PCs of this unit"), body, trailing, this);
    card->setObjectName("system.pcsCard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    connect(show_, &QPushButton::clicked, this, &PcsCard::loadDevices);
    connect(add_, &QPushButton::clicked, this, &PcsCard::addPc);
    // Sends no request; it only puts the widgets in the state that matches an empty card. The list
    // is fetched when Show is pressed or an action succeeds.
    showDevices();
}

void PcsCard::reload(bool canEdit, bool busy) {
    canEdit_ = canEdit;
    add_->setEnabled(canEdit && !busy);
    for (QPushButton* b : std::as_const(rowButtons_)) b->setEnabled(canEdit);
}

void PcsCard::loadDevices() {
    asked_ = true;
    loading_ = true;
    // Only the latest request counts. If request 4 is still open when 5 is sent, the answer to 4
    // finds request_ at 5 and is dropped, in whichever order the two arrive; loading_ then ends
    // with the answer to 5.
    const int request = ++request_;
    // Shown before the answer: the button becomes Refresh, the hint goes, and the bar appears if
    // there is nothing older to show.
    showDevices();
    QPointer<PcsCard> self(this);
    app_.sync().devices([self, request](std::exception_ptr error, const QJsonArray& list) {
        if (!self || request != self->request_) return;
        self->loading_ = false;
        if (error) {
            self->failure_ = errorText(error);
            // An answer leaves either a list or a failure, never both, so an old list does not
            // stand under a new error.
            self->devices_.reset();
        } else {
            self->failure_.reset();
            self->devices_ = list;
        }
        self->showDevices();
    });
}

void PcsCard::showDevices() {
    show_->setText(asked_ ? QStringLiteral("Refresh") : QStringLiteral("Show"));
    hint_->setVisible(!asked_);
    // A later request keeps the earlier answer on show until its own comes.
    const bool first = loading_ && !devices_ && !failure_;
    progress_->setVisible(first);
    error_->setText(failure_.value_or(QString()));
    // The rows are left alone while a refresh runs. A first load goes on and, having no list, ends
    // with the rows cleared and the area hidden.
    if (loading_ && !first) return;

    for (QWidget* row : std::as_const(rows_)) {
        // Hidden at once because deleteLater() waits for the event loop, and old rows would show
        // beside the new ones until then. Deleting directly could destroy a button whose click is
        // still being handled.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    // These point into the rows just given up; reload() would otherwise use buttons that are
    // already destroyed.
    rowButtons_.clear();
    if (!devices_) {
        list_->setVisible(false);
        return;
    }
    const std::optional<QString> own = app_.db().setting(QStringLiteral("device_id"));
    for (const QJsonValue& value : std::as_const(*devices_)) {
        const DeviceLine line = deviceLine(value.toObject(), own);
        auto* row = new QWidget(list_);
        row->setObjectName("system.device");
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(12);
        h->addWidget(badge(line.badge, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = plainLabel(QStringLiteral("system.device.title"), line.title, row);
        title->setFont(theme::titleSmall());
        QLabel* subtitle = plainLabel(QStringLiteral("system.device.subtitle"), line.subtitle, row);
        setMuted(subtitle);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        h->addLayout(texts, 1);
        // This PC gets a mark instead of a button, so it cannot be blocked from this card.
        if (line.thisPc) {
            QLabel* mark = plainLabel(QStringLiteral("system.device.thisPc"), QStringLiteral("This PC"), row);
            mark->setWordWrap(false);
            setMuted(mark);
            h->addWidget(mark);
        } else {
            QPushButton* action =
                makeButton(line.active ? QStringLiteral("Block") : QStringLiteral("Allow"), ButtonKind::outlined, row);
            action->setObjectName("system.device.action");
            action->setEnabled(canEdit_);
            // Copied because line lives for one pass of the loop and the click comes later. The
            // wish is the opposite of the state: an active PC shows Block, and its click calls
            // setActive(id, false).
            const QString id = line.id;
            const bool allow = !line.active;
            connect(action, &QPushButton::clicked, this, [this, id, allow] { setActive(id, allow); });
            h->addWidget(action);
            rowButtons_ << action;
        }
        listLayout_->addWidget(row);
        rows_ << row;
    }
    list_->setVisible(!rows_.isEmpty());
}

void PcsCard::setActive(const QString& id, bool active) {
    QPointer<PcsCard> self(this);
    App* app = &app_;
    run_(
        [self, app, id, active](SystemPage::Finished finished) {
            app->sync().setDeviceActive(id, active, [self, finished](std::exception_ptr error) {
                // The row is not changed here: Block or Allow appears once the fresh list arrives.
                // After an error the old list stays.
                if (!error && self) self->loadDevices();
                finished(error);
            });
        },
        std::nullopt);
}

void PcsCard::addPc() {
    QPointer<PcsCard> self(this);
    App* app = &app_;
    run_(
        [self, app](SystemPage::Finished finished) {
            app->sync().newPcCode([self, app, finished](std::exception_ptr error, const QString& code) {
                if (error || !self) {
                    // Also reached when the card is gone, with a null error, so the runner still
                    // learns that the action has ended.
                    finished(error);
                    return;
                }
                // The page stays busy until the dialog is closed; then the
                // list shows the new PC once it has joined.
                auto* dialog = new AddPcDialog(app->sync().server().value_or(QString()), code, self->window());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                // The dialog is the context object, not the card, so the handler runs even if the
                // card is destroyed first, and finished is still called. The signal comes however
                // the dialog is closed, by Done or by Esc.
                connect(dialog, &QDialog::finished, dialog, [self, finished] {
                    if (self) self->loadDevices();
                    finished(nullptr);
                });
                dialog->open();
            });
        },
        std::nullopt);
}

/*
 * Builds the add and edit dialog for one master row and sees a save through to the caller's
 * callback. The constructor lays out a scrolled column and the buttons, then makeFields() puts a
 * MasterFields into it. save() lets those inputs check themselves before their values go to the
 * factory, and either closes the dialog or swaps in fresh inputs. The saved flag outlives each
 * swap, so showMasterForm() can report it however the dialog is closed.
 */
#include "master_form.h"

#include "core/widgets/fit_scroll_area.h"

#include "core/widgets/focus_rules.h"
#include "master_fields.h"

#include "core/app.h"
#include "core/format.h"
#include "core/form.h"
#include "core/widgets/layout_parts.h"
#include "data/factory.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MasterFormDialog::MasterFormDialog(App& app, const MasterDef& def, const OptRow& row, QWidget* parent)
    : QDialog(parent), app_(app), def_(catalogued(def)), row_(row) {
    setObjectName("masterForm");
    saveShortcut(this, [this] { save(false); });
    setWindowTitle((row_ ? QStringLiteral("Edit ") : QStringLiteral("New ")) + def_.singular);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);

    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    error_ = new ErrorBox(QString(), body);
    error_->setObjectName("masterForm.error");
    column_->addWidget(error_);
    column_->addStretch(1);
    // 640 wide, as tall as its fields (scrolling beyond most of the screen).
    scroll_ = new FitScrollArea(this);
    scroll_->setObjectName("masterForm.scroll");
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body);
    // The dialog's 640 less its left and right margins of 24 leaves 592 for the scroll area.
    scroll_->setFixedWidth(640 - 24 - 24);
    scroll_->setMaximumHeight(FitScrollArea::screenRoom(parent));
    layout->addWidget(scroll_);
    // The dialog keeps to its layout's size hint, so it follows the fields' height and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    cancel_->setObjectName("masterForm.cancel");
    buttons->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &MasterFormDialog::reject);
    if (!row_) {
        saveNew_ = makeButton(QStringLiteral("Save & New"), ButtonKind::outlined, this);
        saveNew_->setObjectName("masterForm.saveNew");
        buttons->addWidget(saveNew_);
        connect(saveNew_, &QPushButton::clicked, this, [this] { save(true); });
    }
    save_ = makeButton(QStringLiteral("Save"), ButtonKind::filled, this);
    save_->setObjectName("masterForm.save");
    buttons->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, [this] { save(false); });
    layout->addLayout(buttons);

    // Needs the column with the error box and the stretch in place, since the fields are inserted
    // between them.
    makeFields(MasterFields::initial(def_, row_));
    // Choices of look-ups follow changes made elsewhere (a sync) while open.
    connect(&app_, &App::changed, this, [this] {
        if (fields_) fields_->reloadChoices();
    });
    noAutoDefault(this);
}

QString MasterFormDialog::errorText() const { return error_->text(); }

void MasterFormDialog::makeFields(const Row& values) {
    if (fields_) {
        column_->removeWidget(fields_);
        fields_->hide();
        fields_->setParent(nullptr);  // gone from the dialog at once
        // Deletion waits for the event loop, so calls still running in the old inputs can return
        // first.
        fields_->deleteLater();
    }
    fields_ = new MasterFields(app_.db(), def_, values, column_->parentWidget());
    // Place 1 is below the error box at 0 and above the stretch.
    column_->insertWidget(1, fields_);
    fields_->focusFirst();
}

void MasterFormDialog::save(bool another) {
    if (another && row_) return;  // "Save & New" is only for new rows
    if (!fields_->validate()) return;
    try {
        const std::optional<QString> id =
            row_ ? std::optional<QString>(row_->text(QStringLiteral("id"))) : std::nullopt;
        app_.factory().saveMaster(def_.key, fields_->values(), id);
    } catch (...) {
        // The :: picks the free function, which the member of the same name would hide. The
        // current exception exists only inside this handler.
        error_->setText(::errorText(std::current_exception()));
        // The error box heads the scrolled column and could be out of view after a long form.
        scroll_->ensureVisible(0, 0);
        return;
    }
    if (!another) {
        saved_ = true;
        done(QDialog::Accepted);
        return;
    }
    // From here even Cancel or Escape ends as Accepted, because a row has been stored.
    saved_ = true;
    ++savedCount_;
    error_->setText(QString());
    cancel_->setText(QStringLiteral("Close"));
    makeFields(MasterFields::initial(def_));
}

void MasterFormDialog::reject() { done(saved_ ? QDialog::Accepted : QDialog::Rejected); }

QPointer<MasterFormDialog> showMasterForm(App& app, QWidget* context, const MasterDef& def,
                                          const OptRow& row, std::function<void(bool)> done) {
    auto* dialog = new MasterFormDialog(app, def, row, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(context);
    // Tells a caller that gave no context, who still gets the callback, from one whose context was
    // destroyed, who does not.
    const bool hadContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, guard, hadContext, done = std::move(done)](int) {
                         if (hadContext && !guard) return;
                         if (done) done(dialog->saved());
                     });
    dialog->open();
    return dialog;
}

/*
 * Builds the two frames in which a document is entered, a full page and a modal dialog, and the
 * small routine that chooses between posting and editing. Both frames take a save callback and run
 * it only after their Form finds the visible fields valid; an exception from the callback is the
 * sign of failure, and its text goes into the error box. The page ends through finish(), which
 * emits closed(), and open_ blocks what comes later. The dialog can save several entries in a row,
 * and saved_ decides its button text, its count line and its result on closing.
 */
#include "entry_frame.h"

#include "format.h"
#include "messages.h"
#include "theme.h"
#include "widgets/fit_scroll_area.h"
#include "widgets/focus_rules.h"
#include "widgets/icons.h"
#include "widgets/layout_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both classes have a member errorText() that hides the free function of that name inside their
// methods, so they reach it through this helper.
QString failureText(std::exception_ptr e) { return ::errorText(e); }

}  // namespace

// --- page -------------------------------------------------------------------

EntryPage::EntryPage(const QString& title, std::function<void()> onSave,
                     const QList<QWidget*>& children, Totals* totals, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)), form_(this), totals_(totals) {
    setObjectName("entryPage");
    saveShortcut(this, [this] { save(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName("entry.topBar");
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 8, 16, 8);
    auto* back = new QToolButton(top);
    back->setObjectName("entry.back");
    back->setIcon(icon(Icon::back));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    auto* titleLabel = new QLabel(title, top);
    titleLabel->setObjectName("entry.title");
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(theme::titleMedium());
    topRow->addWidget(back);
    topRow->addWidget(titleLabel, 1);
    outer->addWidget(top);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("entry.scroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Made without a parent; scroll_ takes ownership in setWidget() below.
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* content = new QWidget(holder);
    content->setObjectName("entry.content");
    content->setMaximumWidth(1150);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    error_ = new ErrorBox(QString(), content);
    error_->setObjectName("entry.error");
    column_->addWidget(error_);
    for (QWidget* c : children) column_->addWidget(c);
    // This stretch keeps the fields at the top and must stay the last item, because addChild()
    // counts on it.
    column_->addStretch(1);
    // As wide as there is room for, up to 1150, centred.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(1);
    // The stretch factors 1, 1000 and 1 give the content nearly all the width until it reaches its
    // maximum; from there the two sides share the rest equally.
    centre->addWidget(content, 1000);
    centre->addStretch(1);
    scroll_->setWidget(holder);
    outer->addWidget(scroll_, 1);

    auto* bar = new QFrame(this);
    bar->setObjectName("entry.bottomBar");
    theme::setKind(bar, "bottomBar");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(24, 12, 24, 12);
    barRow->setSpacing(8);
    if (totals_) {
        totals_->setParent(bar);
        barRow->addWidget(totals_, 1);
    } else {
        barRow->addStretch(1);
    }
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, bar);
    cancel->setObjectName("entry.cancel");
    QPushButton* saveButton = makeButton(QStringLiteral("Save Entry"), ButtonKind::filled, bar);
    saveButton->setObjectName("entry.save");
    saveButton->setIcon(icon(Icon::save, theme::colors().onPrimary));
    barRow->addWidget(cancel);
    barRow->addWidget(saveButton);
    outer->addWidget(bar);

    // Tab goes round in reading order: the back arrow, the form, "Cancel",
    // "Save Entry", and on to the back arrow (the form's parts come in
    // later, after the bars in Qt's order of creation).
    QWidget::setTabOrder(saveButton, back);

    connect(back, &QToolButton::clicked, this, &EntryPage::leave);
    connect(cancel, &QPushButton::clicked, this, &EntryPage::leave);
    connect(saveButton, &QPushButton::clicked, this, &EntryPage::save);
}

// Inserts just before the closing stretch: with the error box, two fields and the stretch the
// count is 4, so the child goes to index 3.
void EntryPage::addChild(QWidget* child) { column_->insertWidget(column_->count() - 1, child); }

QString EntryPage::errorText() const { return error_->text(); }

void EntryPage::save() {
    // The page can outlive its closing, so a late click or shortcut must not run onSave_ a second
    // time.
    if (!open_) return;
    if (!form_.validate()) return;
    try {
        if (onSave_) onSave_();
    } catch (...) {
        error_->setText(failureText(std::current_exception()));
        // The error box is first in the column, while the user may have scrolled far down when
        // saving.
        scroll_->verticalScrollBar()->setValue(0);
        scroll_->ensureWidgetVisible(error_);
        return;
    }
    // Outside the try block, so an exception from a slot on closed() is not shown as a failed
    // save.
    finish(true);
}

void EntryPage::leave() {
    if (!open_) return;
    // The answer can come after the page was deleted or closed another way; the guarded pointer
    // and open_ are therefore both tested when it arrives.
    QPointer<EntryPage> self(this);
    askToLeave([self](bool leave) {
        if (leave && self && self->open_) self->finish(false);
    });
}

QDialog* EntryPage::askToLeave(std::function<void(bool leave)> answered) {
    return askLeave(this, QStringLiteral("This entry has not been saved."), std::move(answered));
}

void EntryPage::finish(bool saved) {
    // The members are set before the signal, so a slot on closed() already finds isOpen() false
    // and result() filled.
    open_ = false;
    result_ = saved;
    emit closed(saved);
}

void EntryPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- dialog -----------------------------------------------------------------

EntryDialog::EntryDialog(const QString& title, std::function<void()> onSave,
                         std::function<void()> onNew, const QList<QWidget*>& children,
                         QWidget* parent)
    : QDialog(parent), onSave_(std::move(onSave)), onNew_(std::move(onNew)), form_(this) {
    setObjectName("entryDialog");
    saveShortcut(this, [this] { save(false); });
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 12, 24, 16);
    auto* scroll = new FitScrollArea(this);
    scroll->setObjectName("entry.scroll");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName("entry.content");
    content->setFixedWidth(460);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 8, 0, 0);
    column_->setSpacing(14);
    error_ = new ErrorBox(QString(), content);
    error_->setObjectName("entry.error");
    count_ = new QLabel(content);
    count_->setObjectName("entry.savedCount");
    count_->setTextFormat(Qt::PlainText);
    column_->addWidget(error_);
    column_->addWidget(count_);
    for (QWidget* c : children) column_->addWidget(c);
    scroll->setWidget(content);
    // Only as tall as the form needs, scrolling beyond most of the screen.
    scroll->setMaximumHeight(FitScrollArea::screenRoom(parent));
    // The dialog follows its size hint, so it grows and shrinks as the count line comes and goes,
    // and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    close_->setObjectName("entry.cancel");
    buttons->addWidget(close_);
    if (onNew_) {
        QPushButton* saveNew = makeButton(QStringLiteral("Save & New"), ButtonKind::outlined, this);
        saveNew->setObjectName("entry.saveNew");
        buttons->addWidget(saveNew);
        connect(saveNew, &QPushButton::clicked, this, [this] { save(true); });
    }
    QPushButton* saveButton = makeButton(QStringLiteral("Save"), ButtonKind::filled, this);
    saveButton->setObjectName("entry.save");
    buttons->addWidget(saveButton);
    outer->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &EntryDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(false); });
    redraw();
}

void EntryDialog::addChild(QWidget* child) { column_->addWidget(child); }

QString EntryDialog::errorText() const { return error_->text(); }

void EntryDialog::save(bool next) {
    if (!form_.validate()) return;
    try {
        if (onSave_) onSave_();
    } catch (...) {
        error_->setText(failureText(std::current_exception()));
        redraw();
        return;
    }
    // Without onNew_ there is no next entry to prepare, so next is ignored and the dialog closes.
    if (!next || !onNew_) {
        accept();
        return;
    }
    // Fields go back to their start values before onNew_ runs, so what onNew_ sets is kept.
    // redraw() comes last because it reads both the error text and saved_.
    form_.reset();
    onNew_();
    error_->setText(QString());
    ++saved_;
    redraw();
}

// Also reached by Escape and the window's close button, which QDialog sends through reject().
void EntryDialog::reject() {
    // Closing after a "Save & New" still reports that something was saved.
    if (saved_ > 0) done(QDialog::Accepted);
    else QDialog::reject();
}

void EntryDialog::redraw() {
    close_->setText(saved_ > 0 ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    // After a failed save the count line gives way to the error; with two saved and no error it
    // reads "2 saved. Enter the next one."
    const bool showCount = saved_ > 0 && error_->text().isEmpty();
    count_->setText(QString::number(saved_) + QStringLiteral(" saved. Enter the next one."));
    count_->setVisible(showCount);
}

// --- save routine -------------------------------------------------------------

void saveDoc(const QString& table, const OptRow& saved, const PostFn& post, const EditFn& edit) {
    if (!saved) {
        post(std::nullopt);
        return;
    }
    // post is not called here but handed on, since edit runs it itself after voiding the saved
    // document.
    edit(table, saved->text(QStringLiteral("id")), post);
}

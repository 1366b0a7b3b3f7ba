/*
 * Shows short results in a bar laid over a window and asks for confirmation in a modal dialog.
 * showMessage() and attempt() look up the window with messageWindow(), take its single bar from
 * MessageBar::of(), and let show() fill, place and time it. attempt() also turns an exception into
 * the bar's error text. confirmDialog() works apart from the bar: it returns while the question is
 * still open, and the answer arrives later through the callback.
 */
#include "messages.h"

#include "format.h"
#include "form.h"
#include "theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The widest a question's text is laid out on one line before it wraps.
constexpr int kOneLineQuestion = 420;
}  // namespace

MessageBar::MessageBar(QWidget* window) : QFrame(window) {
    setObjectName("messageBar");
    theme::setKind(this, "messageBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    label_ = new QLabel(this);
    label_->setObjectName("messageBar.text");
    // Plain text, so that a message holding "<" or "&" from data is not read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    layout->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setObjectName("messageBar.timer");
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    // The bar is in no layout of the window, so it has to watch the window's resize events to keep
    // its place.
    window->installEventFilter(this);
    // Hidden explicitly, or a bar made before its window is shown would appear together with it.
    QFrame::hide();
}

// The window must not be null; it becomes the bar's parent and owns it. The search stays with
// direct children because a dialog opened over the window is its child too, and a deeper search
// could return the dialog's bar.
MessageBar* MessageBar::of(QWidget* window) {
    if (auto* bar = window->findChild<MessageBar*>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    return new MessageBar(window);
}

void MessageBar::show(const QString& text, bool error) {
    // The shown message goes first; only the newest is seen.
    hide();
    timer_->stop();
    error_ = error;
    theme::setKind(this, error ? "messageBarError" : "messageBar");
    // Set before place(), which works out the height from the wrapped text.
    label_->setText(text);
    place();
    QFrame::show();
    raise();
    timer_->start(error ? errorMs : normalMs);
}

QString MessageBar::text() const { return label_->text(); }

void MessageBar::place() {
    QWidget* w = parentWidget();
    // Leaves 16 pixels free at both sides of a narrow window: 400 wide gives a bar of 368 at x =
    // 16, while 1000 wide gives the full 480 at x = 260.
    const int wide = std::min(MessageBar::barWidth, std::max(0, w->width() - 32));
    // heightForWidth() is not positive when the layout has no height that depends on the width;
    // the size hint serves then.
    const int h = heightForWidth(wide) > 0 ? heightForWidth(wide) : sizeHint().height();
    setGeometry((w->width() - wide) / 2, w->height() - h - 16, wide, h);
}

// A hidden bar is skipped, since show() places it anew. The event is passed on, so the window
// still handles its own resize.
bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QFrame::eventFilter(watched, event);
}

// Climbs through dialogs opened over dialogs to the first window that is not one. A dialog without
// a parent is itself the result. Without a context the active window is the start, and the result
// is null when there is none.
QWidget* messageWindow(QWidget* context) {
    QWidget* w = context ? context->window() : QApplication::activeWindow();
    while (w && qobject_cast<QDialog*>(w) && w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}

void showMessage(QWidget* context, const QString& text, bool error) {
    if (QWidget* w = messageWindow(context)) MessageBar::of(w)->show(text, error);
}

// The return value reports the action even when no message can be shown.
bool attempt(QWidget* context, const std::function<void()>& action,
             const std::optional<QString>& done) {
    // The window is taken first: the action may rebuild the screen part
    // that asked.
    QPointer<QWidget> window(messageWindow(context));
    // The guarded pointer turns null if the action destroys the window; the message is then
    // dropped.
    auto show = [&window](const QString& text, bool error) {
        if (window) MessageBar::of(window)->show(text, error);
    };
    try {
        action();
    } catch (...) {
        show(errorText(std::current_exception()), true);
        return false;
    }
    if (done) show(*done, false);
    return true;
}

int titleRoom(const QString& title) {
    QFont f = QApplication::font();
    f.setBold(true);
    // The window's icon at the left and three buttons at the right.
    return QFontMetrics(f).horizontalAdvance(title) + 160;
}

// Call it after the window title is set. It only raises the minimum width, so a larger one set
// earlier stays.
void fitTitle(QDialog* dialog) {
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), titleRoom(dialog->windowTitle())));
}

QDialog* confirmDialog(QWidget* context, const QString& title, const QString& message,
                       const QString& confirmLabel, std::function<void(bool)> answered) {
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName("confirmDialog");
    // The dialog deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* text = new QLabel(message, dialog);
    text->setObjectName("confirmDialog.message");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // A short question stays on one line; a long one wraps at a readable
    // width.
    text->setMinimumWidth(std::min(text->fontMetrics().horizontalAdvance(message) + 2, kOneLineQuestion));
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, dialog);
    cancel->setObjectName("confirmDialog.cancel");
    QPushButton* confirm = makeButton(confirmLabel, ButtonKind::danger, dialog);
    confirm->setObjectName("confirmDialog.confirm");
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    fitTitle(dialog);
    // What it confirms cannot be taken back, so Enter does not confirm:
    // Enter is "Cancel", and the confirming button takes a click, Space
    // once Tab has reached it, or Alt with its first letter.
    confirm->setDefault(false);
    cancel->setDefault(true);
    // "Delete" gives Alt+D. A label that is empty or starts with a sign gets no shortcut.
    if (const QString label = confirmLabel.trimmed(); !label.isEmpty() && label.front().isLetterOrNumber()) {
        auto* alt = new QShortcut(QKeySequence(QStringLiteral("Alt+") + label.front().toUpper()), dialog);
        alt->setObjectName("confirmDialog.altKey");
        QObject::connect(alt, &QShortcut::activated, confirm, &QPushButton::click);
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // A null guard alone could mean either that no context was given or that it has been
    // destroyed. hadContext tells the two apart, so a question asked without a context still gets
    // its answer.
    QPointer<QWidget> guard(context);
    const bool hadContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [guard, hadContext, answered = std::move(answered)](int result) {
                         if (hadContext && !guard) return;
                         if (answered) answered(result == QDialog::Accepted);
                     });
    dialog->open();
    return dialog;
}

/*
 * Wraps a QLineEdit whose characters are masked or plain depending on shown_. The end button flips
 * that flag and redraw() derives the echo mode, icon and texts from it, so they cannot disagree.
 * Enter is caught by an event filter before the input handles it.
 */
#include "password_field.h"

#include "icons.h"

#include <QAction>
#include <QLineEdit>
#include <QMetaMethod>

PasswordField::PasswordField(const QString& label, QWidget* parent) : FormField(label, parent) {
    input_ = new QLineEdit(this);
    input_->setObjectName("passwordField.input");
    input_->addAction(icon(Icon::lock), QLineEdit::LeadingPosition);
    toggle_ = input_->addAction(icon(Icon::eye), QLineEdit::TrailingPosition);
    toggle_->setObjectName("passwordField.toggle");
    setInput(input_);
    setFocusProxy(input_);
    connect(toggle_, &QAction::triggered, this, &PasswordField::toggle);
    // Fires for typing only; setText and restoreStart do not count as edits.
    connect(input_, &QLineEdit::textEdited, this, [this] { userEdited(); });
    input_->installEventFilter(this);
    // Needs input_ and toggle_, so it runs at the end; it masks the input from the start.
    redraw();
}

QString PasswordField::text() const { return input_->text(); }
void PasswordField::setText(const QString& text) { input_->setText(text); }

void PasswordField::toggle() {
    shown_ = !shown_;
    redraw();
}

void PasswordField::redraw() {
    input_->setEchoMode(shown_ ? QLineEdit::Normal : QLineEdit::Password);
    // The icon and tooltip tell what the next click does, not the present state.
    toggle_->setIcon(icon(shown_ ? Icon::eyeOff : Icon::eye));
    toggle_->setToolTip(shown_ ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    toggle_->setText(toggle_->toolTip());
}

QString PasswordField::checkedText() const { return text(); }
// No start text is kept, so a reset empties the field. It leaves shown_ as it is.
void PasswordField::restoreStart() { input_->clear(); }

std::optional<QString> PasswordField::defaultCheck(const QString& text) const {
    if (text.isEmpty()) return label() + QStringLiteral(" is required");
    return std::nullopt;
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
    // Enter does what the screen connected to submitted() and nothing
    // else; without a listener it goes on to the dialog's default button.
    if (watched == input_ && isEnterPress(event) &&
        isSignalConnected(QMetaMethod::fromSignal(&PasswordField::submitted))) {
        emit submitted();
        return true;
    }
    return FormField::eventFilter(watched, event);
}

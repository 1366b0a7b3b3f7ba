/*
 * Puts a QLineEdit into a form field and keeps the text that a reset puts back. Typing runs
 * through userEdited() and then edited(), while Enter is caught by an event filter before the
 * input sees it.
 */
#include "line_field.h"

#include <QAction>
#include <QLineEdit>
#include <QMetaMethod>

LineField::LineField(const QString& label, QWidget* parent) : FormField(label, parent) {
    input_ = new QLineEdit(this);
    input_->setObjectName("lineField.input");
    setInput(input_);
    setFocusProxy(input_);
    // textEdited fires for the user's edits only, so setStartText and restoreStart do not report
    // an edit.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        userEdited();
        emit edited(text);
    });
    input_->installEventFilter(this);
}

LineField::LineField(const QString& label, const QString& startText, QWidget* parent) : LineField(label, parent) {
    setStartText(startText);
}

QString LineField::text() const { return input_->text(); }

// Each call adds one more icon, so call it once per field.
void LineField::setLeadingIcon(Icon which) {
    QAction* a = input_->addAction(icon(which, QColor(0x5f, 0x6b, 0x78), 18), QLineEdit::LeadingPosition);
    a->setObjectName(QStringLiteral("lineField.icon"));
}

void LineField::setStartText(const QString& text) {
    start_ = text;
    input_->setText(text);
}

void LineField::restoreStart() { input_->setText(start_); }

bool LineField::eventFilter(QObject* watched, QEvent* event) {
    // Enter does what the screen connected to submitted() and nothing
    // else; without a listener it goes on to the dialog's default button.
    if (watched == input_ && isEnterPress(event) &&
        isSignalConnected(QMetaMethod::fromSignal(&LineField::submitted))) {
        emit submitted();
        // Consumes the key, so the dialog does not act on it as well.
        return true;
    }
    return FormField::eventFilter(watched, event);
}

/*
 * Makes the buttons and runs the field checks that entry forms share. Form looks up the FormFields
 * under its root at each call, so fields added later take part without registering; each field
 * runs its own check and shows the outcome through showMessage(). A failed check sets failedOnce_,
 * and from then on userEdited() checks again until reset().
 */
#include "form.h"

#include "theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* makeButton(const QString& text, ButtonKind kind, QWidget* parent) {
    // "&" would mark a shortcut letter; a label shows it as it is.
    auto* b = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    b->setAutoDefault(false);
    // A dialog has one filled (or, in a question, one danger) button: the
    // one Enter presses. A page ignores the flag.
    b->setDefault(kind == ButtonKind::filled || kind == ButtonKind::danger);
    // Indexed by the enum value, so the order must match ButtonKind.
    const char* names[] = {"text", "outlined", "filled", "danger"};
    theme::setKind(b, names[int(kind)]);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void noAutoDefault(QWidget* root) {
    if (!root) return;
    for (QPushButton* b : root->findChildren<QPushButton*>()) b->setAutoDefault(false);
}

bool isEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

FormField::FormField(const QString& label, QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    label_ = new QLabel(label, this);
    label_->setObjectName("fieldLabel");
    label_->setTextFormat(Qt::PlainText);
    label_->setVisible(!label.isEmpty());
    helper_ = new QLabel(this);
    helper_->setObjectName("fieldHelper");
    helper_->setTextFormat(Qt::PlainText);
    helper_->setWordWrap(true);
    theme::setKind(helper_, "fieldHelper");
    helper_->hide();
    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName("fieldMessage");
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    theme::setKind(messageLabel_, "fieldMessage");
    messageLabel_->hide();
    layout_->addWidget(label_);
    layout_->addWidget(helper_);
    layout_->addWidget(messageLabel_);
}

// Index 1 is right after the label, before helper and message.
void FormField::setInput(QWidget* input) { layout_->insertWidget(1, input); }

QString FormField::label() const { return label_->text(); }

void FormField::setLabel(const QString& label) {
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
}

void FormField::setHelper(const QString& helper) {
    helper_->setText(helper);
    helper_->setVisible(!helper.isEmpty());
}

bool FormField::validate() {
    const QString text = checkedText();
    // A check set from outside replaces defaultCheck() rather than adding to it.
    const std::optional<QString> m = check_ ? check_(text) : defaultCheck(text);
    if (m) failedOnce_ = true;
    showMessage(m);
    return !m.has_value();
}

void FormField::reset() {
    // Cleared before restoreStart(), so an edit signalled while the start value goes back does not
    // bring up a message.
    failedOnce_ = false;
    restoreStart();
    showMessage(std::nullopt);
}

void FormField::userEdited() {
    if (failedOnce_) validate();
}

void FormField::showMessage(const std::optional<QString>& message) {
    message_ = message;
    messageLabel_->setText(message.value_or(QString()));
    messageLabel_->setVisible(message.has_value());
}

bool Form::validate() {
    if (!root_) return true;
    bool valid = true;
    for (FormField* f : root_->findChildren<FormField*>()) {
        // Measured against the root, so a form that is not on screen still has its shown fields
        // checked.
        if (!f->isVisibleTo(root_)) continue;
        // No early return: every failing field is to show its message at once.
        if (!f->validate()) valid = false;
    }
    return valid;
}

void Form::reset() {
    if (!root_) return;
    // Hidden fields are reset too, unlike in validate().
    for (FormField* f : root_->findChildren<FormField*>()) f->reset();
}

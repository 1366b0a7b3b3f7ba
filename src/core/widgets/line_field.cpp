#include "line_field.h"

#include <QLineEdit>

LineField::LineField(const QString& label, QWidget* parent) : FormField(label, parent) {
    input_ = new QLineEdit(this);
    input_->setObjectName("lineField.input");
    setInput(input_);
    setFocusProxy(input_);
    connect(input_, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(input_, &QLineEdit::returnPressed, this, &LineField::submitted);
}

QString LineField::text() const { return input_->text(); }

void LineField::setStartText(const QString& text) {
    start_ = text;
    input_->setText(text);
}

void LineField::restoreStart() { input_->setText(start_); }

#include "num_field.h"

#include "../format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

NumberFilter::NumberFilter(QLineEdit* input, int decimals)
    : QValidator(input), decimals_(decimals), before_(input->text()) {
    connect(input, &QLineEdit::textChanged, this, [this](const QString& t) {
        before_ = t;
    });
}

QValidator::State NumberFilter::validate(QString& text, int& pos) const {
    const QString kept = filterNumberEdit(before_, text, decimals_);
    if (kept == text) return Acceptable;
    // A refused key: the input puts its previous text and cursor back.
    if (kept == before_ && fitsDecimals(before_, decimals_)) return Invalid;
    text = kept;
    pos = std::min<int>(pos, int(text.size()));
    return Acceptable;
}

NumberFilter* decimals(QLineEdit* input, int n) {
    auto* filter = new NumberFilter(input, n);
    input->setText(longestFitting(input->text(), n));
    input->setValidator(filter);
    return filter;
}

NumField::NumField(const QString& label, int decimals, bool required, QWidget* parent)
    : FormField(label, parent), required_(required) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    input_ = new QLineEdit(box);
    input_->setObjectName("numField.input");
    input_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filter_ = ::decimals(input_, decimals);
    suffix_ = new QLabel(box);
    suffix_->setObjectName("numField.suffix");
    suffix_->setTextFormat(Qt::PlainText);
    suffix_->hide();
    row->addWidget(input_, 1);
    row->addWidget(suffix_);
    setInput(box);
    setFocusProxy(input_);
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) {
        userEdited();
        emit changed(t);
    });
}

QString NumField::text() const { return input_->text(); }

void NumField::setText(const QString& text) {
    input_->setText(longestFitting(text, filter_->decimals()));
}

void NumField::setStartText(const QString& text) {
    start_ = longestFitting(text, filter_->decimals());
    setText(start_);
}

double NumField::number() const { return numOf(text()); }
qint64 NumField::integer() const { return intOf(text()); }

void NumField::setSuffix(const QString& suffix) {
    suffix_->setText(suffix);
    suffix_->setVisible(!suffix.isEmpty());
}

QString NumField::checkedText() const { return text(); }

void NumField::restoreStart() { setText(start_); }

std::optional<QString> NumField::defaultCheck(const QString& text) const {
    if (required_ && !(numOf(text) > 0)) return QStringLiteral("Required");
    return std::nullopt;
}

/*
 * Wraps a combo box as a form field whose entries carry an option id as item data, null for the
 * none entry. setChoices() fills it without signals; a user's pick, or choose() in its place, goes
 * through the combo's activated signal, which calls userEdited() and then emits chosen.
 */
#include "choice_field.h"

#include "core/format.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// A combo box that cuts the shown choice off with an ellipsis when its slot
// is too narrow, instead of clipping it.
class ElidingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // Shortens only the copy being painted; the combo's own text stays whole.
        opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

}  // namespace

ChoiceField::ChoiceField(const QString& label, bool required, QWidget* parent)
    : FormField(required ? label + QStringLiteral(" *") : label, parent), required_(required) {
    combo_ = new ElidingCombo(this);
    combo_->setObjectName("choiceField.combo");
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps long choices from widening the form: the size hint follows the minimum length, not the
    // longest entry.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(6);
    combo_->view()->setTextElideMode(Qt::ElideRight);
    setInput(combo_);
    // activated comes from user picks and not from setCurrentIndex(), so filling the box does not
    // count as an edit.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = combo_->itemData(index);
        const std::optional<QString> id =
            data.isNull() ? std::nullopt : std::optional<QString>(data.toString());
        userEdited();
        emit chosen(id);
    });
}

void ChoiceField::setChoices(const Choices& choices, const std::optional<QString>& noneText,
                             const std::optional<QString>& value, bool enabled) {
    // value_ is the value last given, not the current pick, so repeating the same call leaves the
    // user's pick alone.
    if (shown_ && choices == choices_ && noneText == noneText_ && value == value_ &&
        enabled == enabled_)
        return;
    shown_ = true;
    choices_ = choices;
    noneText_ = noneText;
    value_ = value;
    enabled_ = enabled;

    const QSignalBlocker block(combo_);
    combo_->clear();
    if (noneText) combo_->addItem(*noneText, QVariant());
    // -1 shows no choice. With a none entry and ids a, b, the value b gives 2, as count() is read
    // before its item is added.
    int current = noneText ? 0 : -1;
    for (const auto& c : choices) {
        if (value && c.first == *value) current = combo_->count();
        combo_->addItem(c.second, c.first);
        combo_->setItemData(combo_->count() - 1, plainTip(c.second), Qt::ToolTipRole);
    }
    combo_->setCurrentIndex(current);
    combo_->setEnabled(enabled);
}

bool ChoiceField::choose(const std::optional<QString>& id) {
    const int index = id ? combo_->findData(*id) : (noneText_ ? 0 : -1);
    if (index < 0 || !combo_->isEnabled()) return false;
    combo_->setCurrentIndex(index);
    // Sent by hand because setCurrentIndex() does not emit it; the handler then runs as for a
    // user's pick.
    emit combo_->activated(index);
    return true;
}

std::optional<QString> ChoiceField::defaultCheck(const QString& text) const {
    if (required_ && text.trimmed().isEmpty()) return QStringLiteral("Required");
    return std::nullopt;
}

#pragma once
#include "core/form.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QComboBox;

// A drop-down input of a form (the item form's recipe lines, the entry
// forms' reasons, accounts and staff): it fills its slot's width, cuts long
// names off with an ellipsis and always shows the value it was given. An
// optional leading choice stands for "none". The caller owns the value: a
// choice is reported through chosen() and set back with setChoices. A required field without a value fails with "Required".
class ChoiceField : public FormField {
    Q_OBJECT
public:
    using Choices = QList<QPair<QString, QString>>;

    ChoiceField(const QString& label, bool required, QWidget* parent = nullptr);

    // Shows the choices, an optional leading choice for none, the value and
    // whether the input can be used; nothing changes when all are as shown.
    void setChoices(const Choices& choices, const std::optional<QString>& noneText,
                    const std::optional<QString>& value, bool enabled = true);
    const std::optional<QString>& value() const { return value_; }
    QComboBox* combo() const { return combo_; }
    // Picks the choice of that identifier (none: the leading choice) as the
    // user would; false when it is not offered.
    bool choose(const std::optional<QString>& id);

signals:
    void chosen(const std::optional<QString>& id);

protected:
    QString checkedText() const override { return value_.value_or(QString()); }
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    QComboBox* combo_;
    bool required_;
    Choices choices_;
    std::optional<QString> noneText_;
    std::optional<QString> value_;
    bool enabled_ = true;
    bool shown_ = false;
};

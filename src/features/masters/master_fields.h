#pragma once
#include "master_defs.h"

#include "core/form.h"
#include "core/picker.h"
#include "data/app_db.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

// "<label> is required" when a required input holds nothing.
std::optional<QString> requiredCheck(const FieldDef& field, const QString& text);

// A text input of a master field.
class MasterTextInput : public FormField {
    Q_OBJECT
public:
    MasterTextInput(const FieldDef& field, const QString& text, QWidget* parent = nullptr);
    QLineEdit* input() const { return input_; }
signals:
    void edited(const QString& text);

protected:
    QString checkedText() const override;
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    FieldDef field_;
    QLineEdit* input_;
};

// A drop-down over a choice field's options or a look-up's rows. A value
// that is not among the choices shows as nothing selected, which a
// required field refuses, so the user must choose again.
class MasterChoiceInput : public FormField {
    Q_OBJECT
public:
    MasterChoiceInput(const FieldDef& field, const PickOptions& choices, const QVariant& value,
                      QWidget* parent = nullptr);
    QComboBox* input() const { return combo_; }
    // The chosen key; empty when nothing is selected.
    QString chosen() const;
    // New choices; the selection stays on the same key when it is still there.
    void setChoices(const PickOptions& choices);
    const PickOptions& choices() const { return choices_; }
signals:
    void chose(const QString& key);

protected:
    QString checkedText() const override { return chosen(); }
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    void fill(const QString& selectKey);
    FieldDef field_;
    PickOptions choices_;
    QComboBox* combo_;
    bool filling_ = false;
};

// The on/off switch of a flag field: the label as its title, the help text
// as its second line.
class MasterFlagInput : public FormField {
    Q_OBJECT
public:
    MasterFlagInput(const FieldDef& field, bool on, QWidget* parent = nullptr);
    QCheckBox* input() const { return box_; }
signals:
    void toggled(bool on);

protected:
    QString checkedText() const override;

private:
    QCheckBox* box_;
};

// The inputs of one master definition over its values: one input per field,
// in field order, two to a line when there is room (a wide field alone on
// its line). Every change is stored at once in values() as the field's
// stored form, and changed() follows.
class MasterFields : public QWidget {
    Q_OBJECT
public:
    MasterFields(AppDb& db, const MasterDef& def, Row values, QWidget* parent = nullptr);

    // The values of a new row (no row) or of the given row.
    static Row initial(const MasterDef& def, const OptRow& row = std::nullopt);

    const MasterDef& definition() const { return def_; }
    const Row& values() const { return values_; }
    // The input of a field, or nullptr.
    FormField* input(const QString& key) const;
    // Runs every input's check, showing the messages; true when all pass.
    bool validate();
    // Reads the look-up choices again, keeping the present values.
    void reloadChoices();
    // Gives the keyboard focus to the first field's input.
    void focusFirst();
    bool isTwoColumns() const { return twoColumns_; }

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void store(const QString& key, const QVariant& value);
    void arrange(bool twoColumns);

    AppDb& db_;
    const MasterDef& def_;
    Row values_;
    QList<QPair<const FieldDef*, FormField*>> inputs_;
    QGridLayout* grid_;
    bool twoColumns_ = true;
};

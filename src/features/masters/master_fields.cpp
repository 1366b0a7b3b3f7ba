/*
 * Builds the body of a master form from its definition, with one input per field in one or two
 * columns. An input reports an edit by signal, MasterFields converts it to the stored form, and
 * store() puts it in values_ and emits changed(). values_ therefore follows the inputs edit by
 * edit, whether or not they are valid; validate() is a separate step that asks the inputs
 * themselves.
 */
#include "master_fields.h"

#include "lookup.h"
#include "master_values.h"

#include "core/widgets/num_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QResizeEvent>

namespace {

QString starred(const FieldDef& f) { return f.required ? f.label + QStringLiteral(" *") : f.label; }

// Matches what the columns hold: two decimals for rupees kept as paisa, three for quantities, none
// for whole numbers.
int decimalsOf(F kind) {
    switch (kind) {
    case F::money:
        return 2;
    case F::qty:
        return 3;
    default:
        return 0;
    }
}

// The choices of a field: its options, or the look-up's rows with the
// present value kept.
PickOptions choicesOf(AppDb& db, const FieldDef& f, const QVariant& value) {
    if (f.kind == F::choice) return f.options;
    const MasterDef* table = f.lookupTable ? findMaster(*f.lookupTable) : nullptr;
    // A field without a known look-up table gets an empty list, which the input shows as "Nothing
    // defined yet".
    if (!table) return {};
    // Passing the present value keeps an inactive row on offer, so opening an old record does not
    // lose its choice.
    return lookup(db, *table, value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
}

constexpr int kGap = 14;
// From this width on there are two columns: 560 gives two, 559 gives one.
constexpr int kTwoColumnWidth = 560;

}  // namespace

std::optional<QString> requiredCheck(const FieldDef& field, const QString& text) {
    // Spaces alone count as empty, and the message uses the label without the star that starred()
    // adds.
    if (field.required && text.trimmed().isEmpty()) return field.label + QStringLiteral(" is required");
    return std::nullopt;
}

// --- text -------------------------------------------------------------------

MasterTextInput::MasterTextInput(const FieldDef& field, const QString& text, QWidget* parent)
    : FormField(starred(field), parent), field_(field) {
    input_ = new QLineEdit(text, this);
    input_->setObjectName("masterField." + field.key + ".input");
    setInput(input_);
    setFocusProxy(input_);
    // textEdited fires for the user's typing only, so text set by the program does not count as an
    // edit.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) {
        userEdited();
        emit edited(t);
    });
}

// Returned untrimmed; requiredCheck() trims for the test and MasterFields trims before storing.
QString MasterTextInput::checkedText() const { return input_->text(); }

std::optional<QString> MasterTextInput::defaultCheck(const QString& text) const {
    return requiredCheck(field_, text);
}

// --- choice and look-up -----------------------------------------------------

MasterChoiceInput::MasterChoiceInput(const FieldDef& field, const PickOptions& choices,
                                     const QVariant& value, QWidget* parent)
    : FormField(starred(field), parent), field_(field) {
    combo_ = new QComboBox(this);
    combo_->setObjectName("masterField." + field.key + ".input");
    // Together with the minimum of eight characters this keeps a long name from widening the box
    // and its column.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(8);
    setInput(combo_);
    setFocusProxy(combo_);
    choices_ = choices;
    fill(value.isNull() ? QString() : value.toString());
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing and refilling the box also changes the index; filling_ keeps that from being
        // reported as the user's choice.
        if (filling_ || i < 0) return;
        userEdited();
        // The index fits choices_ because fill() adds the items in that same order.
        emit chose(choices_[i].first);
    });
}

QString MasterChoiceInput::chosen() const {
    const int i = combo_->currentIndex();
    return i >= 0 && i < choices_.size() ? choices_[i].first : QString();
}

void MasterChoiceInput::setChoices(const PickOptions& choices) {
    // Read before choices_ is replaced, since chosen() translates the current index through the
    // old list.
    const QString key = chosen();
    choices_ = choices;
    fill(key);
}

void MasterChoiceInput::fill(const QString& selectKey) {
    filling_ = true;
    combo_->clear();
    int selected = -1;
    for (int i = 0; i < choices_.size(); ++i) {
        combo_->addItem(choices_[i].second);
        if (!selectKey.isEmpty() && choices_[i].first == selectKey) selected = i;
    }
    // Needed even when nothing matches: Qt makes the first item added to an empty box current, and
    // -1 undoes that. With choices a and b, key "b" selects index 1 and an empty key selects none.
    combo_->setCurrentIndex(selected);
    filling_ = false;
    setHelper(choices_.isEmpty() ? QStringLiteral("Nothing defined yet") : QString());
}

std::optional<QString> MasterChoiceInput::defaultCheck(const QString& text) const {
    return requiredCheck(field_, text);
}

// --- flag -------------------------------------------------------------------

MasterFlagInput::MasterFlagInput(const FieldDef& field, bool on, QWidget* parent)
    : FormField(QString(), parent) {
    // The box carries the label itself, which is why FormField is given an empty one.
    box_ = new QCheckBox(field.label, this);
    box_->setObjectName("masterField." + field.key + ".input");
    box_->setChecked(on);
    setInput(box_);
    setFocusProxy(box_);
    if (field.help) setHelper(*field.help);
    connect(box_, &QCheckBox::toggled, this, [this](bool v) { emit toggled(v); });
}

QString MasterFlagInput::checkedText() const { return box_->isChecked() ? "1" : "0"; }

// --- the form body ----------------------------------------------------------

Row MasterFields::initial(const MasterDef& def, const OptRow& row) { return initialValues(def, row); }

// Uses the catalogue's own definition, so a key outside it throws before any input is made. Each
// input gets its starting value before its signal is connected, so filling the form emits no
// changed().
MasterFields::MasterFields(AppDb& db, const MasterDef& def, Row values, QWidget* parent)
    : QWidget(parent), db_(db), def_(catalogued(def)), values_(std::move(values)) {
    setObjectName("masterFields");
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kGap);
    grid_->setVerticalSpacing(kGap);
    for (const FieldDef& f : def_.fields) {
        const QVariant v = values_.value(f.key);
        FormField* input = nullptr;
        switch (f.kind) {
        case F::text: {
            auto* t = new MasterTextInput(f, v.isNull() ? QString() : v.toString(), this);
            connect(t, &MasterTextInput::edited, this, [this, key = f.key](const QString& s) {
                const QString trimmed = s.trimmed();
                // Empty or blank text is stored as null, and " Ali " as "Ali".
                store(key, trimmed.isEmpty() ? QVariant() : QVariant(trimmed));
            });
            input = t;
            break;
        }
        case F::choice:
        case F::lookup: {
            auto* c = new MasterChoiceInput(f, choicesOf(db_, f, v), v, this);
            connect(c, &MasterChoiceInput::chose, this,
                    [this, key = f.key](const QString& k) { store(key, k); });
            input = c;
            break;
        }
        case F::flag: {
            // Only a stored 1 shows as on; null and other numbers show as off.
            auto* s = new MasterFlagInput(f, !v.isNull() && v.toLongLong() == 1, this);
            connect(s, &MasterFlagInput::toggled, this,
                    [this, key = f.key](bool on) { store(key, qint64(on ? 1 : 0)); });
            input = s;
            break;
        }
        case F::money:
        case F::qty:
        case F::integer: {
            auto* n = new NumField(f.label, decimalsOf(f.kind), false, this);
            n->input()->setObjectName("masterField." + f.key + ".input");
            n->input()->setPlaceholderText(QStringLiteral("0"));
            n->setText(inputTextOf(f, v));
            if (f.help) n->setHelper(*f.help);
            // `f` refers to the element of def_.fields, not to something local to the loop, so the
            // capture remains valid as long as that list is not altered. The pointers in inputs_
            // rely on the same rule.
            connect(n, &NumField::changed, this, [this, &f](const QString& s) {
                // Each kind is stored in its column's own form; money typed as 12.50 rupees
                // becomes 1250 paisa.
                if (f.kind == F::money) store(f.key, paisaOfInput(s));
                else if (f.kind == F::qty) store(f.key, qtyOfInput(s));
                else store(f.key, integerOfInput(s));
            });
            input = n;
            break;
        }
        }
        input->setObjectName("masterField." + f.key);
        inputs_.append({&f, input});
    }
    arrange(true);
}

FormField* MasterFields::input(const QString& key) const {
    for (const auto& [f, w] : inputs_)
        if (f->key == key) return w;
    return nullptr;
}

bool MasterFields::validate() {
    bool ok = true;
    for (const auto& entry : inputs_)
        if (!entry.second->validate()) ok = false;
    return ok;
}

// Only look-ups are read again, as options are fixed. The value comes from values_, so the current
// choice is kept even if its row has become inactive, and no edit is reported.
void MasterFields::reloadChoices() {
    for (const auto& [f, w] : inputs_)
        if (f->kind == F::lookup)
            if (auto* c = qobject_cast<MasterChoiceInput*>(w))
                c->setChoices(choicesOf(db_, *f, values_.value(f->key)));
}

void MasterFields::focusFirst() {
    if (!inputs_.isEmpty()) inputs_.first().second->setFocus(Qt::OtherFocusReason);
}

void MasterFields::store(const QString& key, const QVariant& value) {
    // Stored before the signal, so a listener reads the new value.
    values_.set(key, value);
    emit changed();
}

void MasterFields::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool two = event->size().width() >= kTwoColumnWidth;
    // Rearranges only when the width crosses the limit, not at every resize.
    if (two != twoColumns_) arrange(two);
}

// Wide fields take a row of their own, leaving a half-filled row as it is. For customers in two
// columns: name and phone share row 0, the credit limit stands alone in row 1, and the wide
// address moves on to row 2.
void MasterFields::arrange(bool twoColumns) {
    twoColumns_ = twoColumns;
    // This takes the inputs out of the layout only; they remain children of the form and keep
    // their content.
    for (const auto& entry : inputs_) grid_->removeWidget(entry.second);
    int row = 0, col = 0;
    for (const auto& [f, w] : inputs_) {
        if (!twoColumns || f->wide) {
            if (col != 0) ++row;
            grid_->addWidget(w, row++, 0, 1, 2, Qt::AlignTop);
            col = 0;
        } else {
            grid_->addWidget(w, row, col, Qt::AlignTop);
            if (++col == 2) {
                col = 0;
                ++row;
            }
        }
    }
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(row + (col ? 1 : 0), 1);
}

#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// The fixed description of the unit's twelve master tables: titles, menu
// place, icon, whether the list is fully managed, and the ordered fields a
// user sees and edits. Built into the program; never read from the database.

// The kind of a field, with the value it stores in its column.
enum class F {
    text,     // trimmed text; empty stores none
    lookup,   // the id of a row of the field's look-up table
    choice,   // one key of the field's options
    money,    // integer paisa (typed in rupees)
    qty,      // a real number of three decimals
    flag,     // 1 or 0
    integer,  // a whole number
};

// What a master's icon pictures; drawn by masterIcon().
enum class MasterIcon {
    garment, fabric, shapes, ruler, palette, lorry, people, badge, receipt, warehouse, robotArm,
    factory
};

// Stored value -> shown label, in the order the choices are offered.
using FieldOptions = QList<QPair<QString, QString>>;

struct FieldDef {
    QString key;    // column name
    QString label;  // input label; list heading unless `shortLabel`
    F kind = F::text;
    bool required = false;
    bool inList = false;
    bool wide = false;
    FieldOptions options{};
    std::optional<QString> lookupTable{};
    QVariant initial{};  // a null QVariant: none
    std::optional<QString> help{};
    std::optional<QString> shortLabel{};  // list heading in place of the label

    QString heading() const { return shortLabel.value_or(label); }
    bool isNumeric() const { return kind == F::money || kind == F::qty || kind == F::integer; }
    // The label of an option key; none when the key is not an option.
    std::optional<QString> optionLabel(const QString& key) const;
};

struct MasterDef {
    QString key;       // the table; also the menu key of its list page
    QString title;     // plural
    QString singular;
    QString group;     // menu group heading
    MasterIcon icon = MasterIcon::garment;
    QList<FieldDef> fields;
    bool managed = true;  // search, "Show inactive", New and (de)activation

    const FieldDef* field(const QString& fieldKey) const;
};

// The twelve definitions in menu order.
const QList<MasterDef>& masterDefs();
// The definition of that key, or nullptr.
const MasterDef* findMaster(const QString& key);
// The definition of a key known to be in the catalogue (std::logic_error
// otherwise).
const MasterDef& masterDef(const QString& key);
// The catalogue's own definition of def's key: what reads and writes use,
// so a definition made elsewhere never brings its own table name into SQL.
// A key outside the catalogue is refused with "Unknown form: " and the key.
const MasterDef& catalogued(const MasterDef& def);

// The checklist of a new unit: the nine masters in the order they are best
// filled in.
const QStringList& checklistKeys();

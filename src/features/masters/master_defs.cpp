/*
 * Builds the definitions of the master tables and finds them by key. Small helpers make the
 * fields, build() puts them together, and masterDefs() keeps the one resulting list for the life
 * of the program. The three finders search that list and differ in how they answer an unknown key:
 * a null pointer, a logic_error or an AppError.
 */
#include "master_defs.h"

#include "data/app_error.h"

#include <QStringList>
#include <stdexcept>

namespace {

// Unlike of(), this leaves inList to the caller, so long or rarely needed texts such as an address
// can stay out of the list.
FieldDef text(const QString& key, const QString& label, bool required, bool inList, bool wide = false) {
    FieldDef f;
    f.key = key;
    f.label = label;
    f.kind = F::text;
    f.required = required;
    f.inList = inList;
    f.wide = wide;
    return f;
}

FieldDef name(const QString& label = QStringLiteral("Name")) {
    return text(QStringLiteral("name"), label, true, true);
}

// Fields made here are in the list and not required; a caller that needs otherwise changes the
// result. The optional arguments go by position: `{}, {}, "Cutting"` means no initial value, no
// help and the short heading "Cutting".
FieldDef of(F kind, const QString& key, const QString& label, QVariant initial = {},
            std::optional<QString> help = {}, std::optional<QString> shortLabel = {}) {
    FieldDef f;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.inList = true;
    f.initial = std::move(initial);
    f.help = std::move(help);
    f.shortLabel = std::move(shortLabel);
    return f;
}

// `initial` has to be one of the option keys, because the input selects by key: "gents" preselects
// Gents, while an unlisted key would select nothing.
FieldDef choice(const QString& key, const QString& label, FieldOptions options, const QString& initial) {
    FieldDef f = of(F::choice, key, label, initial);
    f.required = true;
    f.options = std::move(options);
    return f;
}

// The first text of each pair is what rows store, the second what is shown. A label can be
// reworded freely, but changing a key leaves stored rows with a value that optionLabel() no longer
// knows.
const FieldOptions kSegments{{"gents", "Gents"}, {"ladies", "Ladies"}, {"children", "Children"},
                             {"unisex", "Unisex"}};
const FieldOptions kUnits{{"meter", "Meter"}, {"gaz", "Gaz (Yard)"}, {"kg", "Kg"},
                          {"pcs", "Pcs"},     {"cone", "Cone"},      {"roll", "Roll"},
                          {"dozen", "Dozen"}, {"packet", "Packet"}};
const FieldOptions kStaffKinds{{"worker", "Worker (per pc)"}, {"employee", "Employee (salary)"}};
const FieldOptions kWork{{"cutting", "Cutting"}, {"stitching", "Stitching"},
                         {"both", "Cutting + Stitching"}, {"other", "Other"}};
const FieldOptions kPayCycles{{"weekly", "Weekly"}, {"fortnightly", "Every 15 days"},
                              {"monthly", "Monthly"}};
const FieldOptions kLocationKinds{{"godam", "Godam"}, {"outlet", "Outlet"}};

// The order of the additions is the menu order, and the order inside each field list is the order
// of the inputs. Each definition key doubles as the table name, and field keys are column names,
// so both must match the schema.
QList<MasterDef> build() {
    QList<MasterDef> d;

    // Made separately because of() has no parameter for the look-up table or the required mark.
    // The table name must be the key of another definition, which choicesOf() finds through
    // findMaster().
    FieldDef category = of(F::lookup, "category_id", "Category");
    category.required = true;
    category.lookupTable = QStringLiteral("categories");
    d << MasterDef{"items", "Items & Recipes", "Item", "Products", MasterIcon::garment,
                   {name("Item Name"), category, choice("segment", "For", kSegments, "gents"),
                    of(F::money, "cutting_rate", "Cutting Rate / pc (Rs)", {}, {}, "Cutting"),
                    of(F::money, "stitching_rate", "Stitching Rate / pc (Rs)", {}, {}, "Stitching"),
                    of(F::money, "wholesale_price", "Wholesale Price (Rs)", {}, {}, "Wholesale"),
                    of(F::money, "retail_price", "Retail / POS Price (Rs)", {}, {}, "Retail")}};

    // The flag starts as a qint64, the same type the flag input stores when it is toggled.
    d << MasterDef{"materials", "Raw Materials", "Material", "Products", MasterIcon::fabric,
                   {name("Material Name"), choice("uom", "Unit", kUnits, "meter"),
                    of(F::qty, "min_qty", "Low Stock Alert Qty"),
                    of(F::flag, "has_color", "Color wise stock", qint64(0),
                       QStringLiteral("On for cloth: each color has its own stock"))}};

    d << MasterDef{"categories", "Categories", "Category", "Products", MasterIcon::shapes, {name()}};
    // lookup() orders sizes by this sort_order before the name, so the number decides their place
    // in pickers.
    d << MasterDef{"sizes", "Sizes", "Size", "Products", MasterIcon::ruler,
                   {name(), of(F::integer, "sort_order", "Sort Order")}};
    d << MasterDef{"colors", "Colors", "Color", "Products", MasterIcon::palette, {name()}};

    d << MasterDef{"suppliers", "Suppliers", "Supplier", "Parties & Staff", MasterIcon::lorry,
                   {name(), text("phone", "Phone", false, true),
                    text("address", "Address", false, false, true)}};
    d << MasterDef{"customers", "Customers", "Customer", "Parties & Staff", MasterIcon::people,
                   {name(), text("phone", "Phone", false, true),
                    of(F::money, "credit_limit", "Credit Limit (Rs)", {}, QStringLiteral("0 = no limit"),
                       QStringLiteral("Credit Limit")),
                    text("address", "Address", false, false, true)}};
    // earns_wages starts at 1, so wages are earned unless the flag is switched off.
    d << MasterDef{"staff", "Workers & Employees", "Staff Member", "Parties & Staff", MasterIcon::badge,
                   {name(), choice("kind", "Type", kStaffKinds, "worker"),
                    choice("work", "Work", kWork, "stitching"),
                    choice("pay_cycle", "Paid", kPayCycles, "weekly"),
                    of(F::money, "monthly_salary", "Monthly Salary (Rs)", {},
                       QStringLiteral("Employees only"), QStringLiteral("Salary")),
                    of(F::flag, "earns_wages", "Earns wages", qint64(1),
                       QStringLiteral("Off for the owner: no wages on own work")),
                    text("phone", "Phone", false, true), text("cnic", "CNIC", false, false)}};

    d << MasterDef{"expense_heads", "Expense Heads", "Expense Head", "Setup", MasterIcon::receipt,
                   {name()}};
    d << MasterDef{"locations", "Godam & Outlets", "Location", "Setup", MasterIcon::warehouse,
                   {name(), choice("kind", "Type", kLocationKinds, "outlet")}};
    d << MasterDef{"machines", "Machines", "Machine", "Setup", MasterIcon::robotArm, {name()}};
    // The trailing false switches `managed` off; the other definitions keep the default true.
    d << MasterDef{"units", "Unit Profile", "Unit", "Setup", MasterIcon::factory,
                   {name(), text("phone", "Phone", false, true),
                    text("address", "Address", false, false, true)},
                   false};
    return d;
}

}  // namespace

// Gives none for a field without options too, since the loop then has nothing to search.
std::optional<QString> FieldDef::optionLabel(const QString& key) const {
    for (const auto& o : options)
        if (o.first == key) return o.second;
    return std::nullopt;
}

// The pointer leads into this definition's own list and is valid only as long as the definition
// is.
const FieldDef* MasterDef::field(const QString& fieldKey) const {
    for (const FieldDef& f : fields)
        if (f.key == fieldKey) return &f;
    return nullptr;
}

const QList<MasterDef>& masterDefs() {
    // Built on the first call and never changed afterwards, so pointers and references into it
    // stay valid until the program ends. That first call must come after this file's option lists
    // are initialised, not from the constructor of a global elsewhere.
    static const QList<MasterDef> defs = build();
    return defs;
}

const MasterDef* findMaster(const QString& key) {
    for (const MasterDef& d : masterDefs())
        if (d.key == key) return &d;
    return nullptr;
}

// For keys written in the program itself, where a miss is a programming mistake.
const MasterDef& masterDef(const QString& key) {
    if (const MasterDef* d = findMaster(key)) return *d;
    throw std::logic_error("masterDef: no master " + key.toStdString());
}

// Only the key of `def` is used. The result refers to the catalogue's entry, so it outlives a
// temporary passed in.
const MasterDef& catalogued(const MasterDef& def) {
    if (const MasterDef* d = findMaster(def.key)) return *d;
    throw AppError("Unknown form: " + def.key);
}

const QStringList& checklistKeys() {
    // Categories, sizes, colours and materials stand before items, which draws on them. Locations,
    // machines and units are not part of the list.
    static const QStringList keys{"categories", "sizes",     "colors",  "materials",    "items",
                                  "suppliers",  "customers", "staff",   "expense_heads"};
    return keys;
}

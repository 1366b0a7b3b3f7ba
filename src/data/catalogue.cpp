// The 35 synced tables of the unit's database, in creation order: every
// table comes after the tables its columns reference.
#include "schema.h"
#include "accounts.h"

namespace {

using Opt = std::optional<QString>;

// The trailing arguments are the default, the referenced table and the check, in that order; the
// helpers below fill them by position and leave the unused ones empty.
Col col(const QString& name, T type, bool nullable, Opt def = {}, Opt ref = {}, Opt check = {}) {
    return Col{name, type, nullable, std::move(def), std::move(ref), std::move(check)};
}

// Text, not null, optionally holding the id of a row of `ref`.
Col _t(const QString& name, Opt ref = {}) { return col(name, T::text, false, {}, std::move(ref)); }
// Text, nullable, optionally holding the id of a row of `ref`.
Col _tn(const QString& name, Opt ref = {}) { return col(name, T::text, true, {}, std::move(ref)); }
// An amount in paisa that is never below 0.
Col _money(const QString& name) { return col(name, T::integer, false, "0", {}, name + " >= 0"); }
// A worked-out cost in paisa.
Col _cost(Col c) {
    // Only the mark is added; type, default and check stay those of the wrapped column. So
    // _cost(_money("debit")) still refuses a value below 0, while _cost(_int("value")) accepts
    // one.
    c.workedOut = true;
    return c;
}
// 0 or 1 with the given default.
Col _flag(const QString& name, int def) {
    return col(name, T::integer, false, QString::number(def), {}, name + " IN (0,1)");
}
// Text limited to the listed words, with `def` as its default when given.
Col _in(const QString& name, const QStringList& words, Opt def = {}) {
    QStringList quoted;
    // The words go between the quotes as they are, so none may contain an apostrophe. For "kind"
    // with godam and outlet the check reads kind IN ('godam','outlet').
    for (const QString& w : words) quoted << "'" + w + "'";
    Opt sqlDef;
    if (def) sqlDef = "'" + *def + "'";
    return col(name, T::text, false, std::move(sqlDef), {}, name + " IN (" + quoted.join(',') + ")");
}
// Rows with this flag at 1 fall outside the keys below that require is_void = 0, which frees their
// number for another row.
const Col& _void() {
    static const Col c = _flag("is_void", 0);
    return c;
}
const Col& _active() {
    static const Col c = _flag("is_active", 1);
    return c;
}
// A document header: number and date, the given columns, then notes and the void flag.
QList<Col> _doc(const QList<Col>& cols) {
    // The result runs doc_no, doc_date, the table's own columns, notes, is_void. kDocNo names the
    // first and the last of these, so a table with that key needs this header.
    QList<Col> all{_t("doc_no"), col("doc_date", T::date, false)};
    all += cols;
    all << _tn("notes") << _void();
    return all;
}

Col _int(const QString& name, Opt check = {}) { return col(name, T::integer, false, {}, {}, std::move(check)); }
Col _intn(const QString& name) { return col(name, T::integer, true); }
Col _qty(const QString& name, Opt check = {}) { return col(name, T::qty, false, {}, {}, std::move(check)); }

// One live document per number in a unit. An edit voids the saved document and posts it again
// under the same number, so the void has to come first or the two rows clash.
const QString kDocNo = "unit_id, doc_no WHERE is_void = 0";
// There is no condition on is_active: a deactivated row still holds its name. "Red" clashes with
// "red", but SQLite's own lower() folds ASCII letters only.
const QString kName = "unit_id, lower(name)";
const QStringList kStock{"material", "wip", "ready"};
const QStringList kStages{"cutting", "stitching"};

// Each entry gives the table's name, its own columns, its unique keys, its further indexes and its
// checks, in that order. A key or index may end in a WHERE, which limits it to the rows that meet
// it.
QList<Tbl> build() {
    QList<Tbl> t;

    t << Tbl{"units", {_t("name"), _tn("phone"), _tn("address"), _active()}, {}, {}, {}};

    t << Tbl{"accounts",
             {_t("code"), _t("name"), _in("type", {"asset", "liability", "equity", "income", "expense"})},
             {"unit_id, code"}, {}, {}};

    t << Tbl{"locations", {_t("name"), _in("kind", {"godam", "outlet"}), _active()}, {kName}, {}, {}};

    t << Tbl{"roles", {_t("name"), _flag("is_admin", 0), _active()}, {kName}, {}, {}};

    t << Tbl{"role_permissions",
             {_t("role_id", "roles"), _t("module"), _flag("can_view", 0), _flag("can_add", 0),
              _flag("can_edit", 0), _flag("can_delete", 0), _flag("can_print", 0)},
             {"role_id, module"}, {}, {}};

    t << Tbl{"users",
             {_t("username"), _t("full_name"), _t("password_hash"), _t("role_id", "roles"), _active()},
             {"unit_id, lower(username)"}, {}, {}};

    t << Tbl{"suppliers", {_t("name"), _tn("phone"), _tn("address"), _active()}, {kName}, {}, {}};

    t << Tbl{"customers",
             {_t("name"), _tn("phone"), _tn("address"), _money("credit_limit"), _active()},
             {kName}, {}, {}};

    t << Tbl{"staff",
             {_t("name"), _in("kind", {"worker", "employee"}),
              _in("work", {"cutting", "stitching", "both", "other"}, "other"),
              _in("pay_cycle", {"weekly", "fortnightly", "monthly"}, "weekly"), _money("monthly_salary"),
              _flag("earns_wages", 1), _tn("phone"), _tn("cnic"), _active()},
             {kName}, {}, {}};

    t << Tbl{"machines", {_t("name"), _active()}, {kName}, {}, {}};
    t << Tbl{"colors", {_t("name"), _active()}, {kName}, {}, {}};
    t << Tbl{"sizes", {_t("name"), col("sort_order", T::integer, false, "0"), _active()}, {kName}, {}, {}};
    t << Tbl{"categories", {_t("name"), _active()}, {kName}, {}, {}};

    t << Tbl{"materials",
             {_t("name"), _t("uom"), _flag("has_color", 0), col("min_qty", T::qty, false, "0"), _active()},
             {kName}, {}, {}};

    t << Tbl{"items",
             {_t("name"), _t("category_id", "categories"),
              _in("segment", {"gents", "ladies", "children", "unisex"}), _money("cutting_rate"),
              _money("stitching_rate"), _money("wholesale_price"), _money("retail_price"), _active()},
             {kName}, {}, {}};

    // The first key covers inactive variants too, so a dropped combination has to be activated
    // again, not inserted anew. The barcode key passes over rows without a barcode, so many
    // variants may lack one.
    t << Tbl{"variants",
             {_t("item_id", "items"), _t("size_id", "sizes"), _t("color_id", "colors"), _tn("barcode"),
              _active()},
             {"item_id, size_id, color_id", "unit_id, barcode WHERE barcode IS NOT NULL"}, {}, {}};

    // SQLite treats NULLs in a unique index as different, so without coalesce two equal lines with
    // no size or colour would both be accepted. Only active lines are compared, so a retired line
    // can stay beside its replacement.
    t << Tbl{"recipe_lines",
             {_t("item_id", "items"), _t("material_id", "materials"), _tn("size_id", "sizes"),
              _tn("color_id", "colors"), _qty("qty_per_pc", "qty_per_pc > 0"),
              _in("stage", kStages, "cutting"), _active()},
             {"item_id, material_id, stage, coalesce(size_id,''), coalesce(color_id,'') WHERE is_active = 1"},
             {}, {}};

    t << Tbl{"production_docs",
             _doc({_in("stage", kStages), _t("staff_id", "staff"), _tn("machine_id", "machines"),
                   _money("wages"), _money("material_value")}),
             {kDocNo}, {"unit_id, stage, doc_date", "staff_id, doc_date"}, {}};

    t << Tbl{"production_lines",
             {_t("doc_id", "production_docs"), _t("variant_id", "variants"), _intn("bundles"),
              _intn("pcs_per_bundle"), _int("qty", "qty > 0"), _money("rate"), _money("wages"), _cost(_money("cost"))},
             {}, {"doc_id", "variant_id"}, {}};

    t << Tbl{"production_materials",
             {_t("doc_id", "production_docs"), _t("material_id", "materials"), _tn("color_id", "colors"),
              _qty("recipe_qty"), _qty("used_qty", "used_qty >= 0"), _money("value")},
             {}, {"doc_id"}, {}};

    // A cash purchase may leave the supplier out; a credit purchase or a return cannot.
    t << Tbl{"purchases",
             _doc({_in("kind", {"credit", "cash", "return"}), _tn("supplier_id", "suppliers"), _tn("bill_no"),
                   _money("total")}),
             {kDocNo}, {"unit_id, doc_date"}, {"kind = 'cash' OR supplier_id IS NOT NULL"}};

    t << Tbl{"purchase_lines",
             {_t("doc_id", "purchases"), _t("material_id", "materials"), _tn("color_id", "colors"),
              _qty("qty", "qty > 0"), _money("rate"), _money("amount")},
             {}, {"doc_id", "material_id"}, {}};

    // The second key allows a device one live shift that is still open, so that shift must be
    // closed or voided before the next one is inserted. expected_cash has no lower bound, and
    // closing_cash may be null.
    t << Tbl{"pos_shifts",
             _doc({_t("device_id"), _t("user_id", "users"), col("opened_at", T::ts, false),
                   col("closed_at", T::ts, true), _money("opening_cash"),
                   col("expected_cash", T::integer, false, "0"), _intn("closing_cash")}),
             {kDocNo, "device_id WHERE closed_at IS NULL AND is_void = 0"}, {"unit_id, doc_date"}, {}};

    // subtotal and total may be negative, because a counter bill can take back more than it sells;
    // the other kinds need a total of at least 0. A subtotal of 1000 with a discount of 100
    // requires a total of exactly 900.
    t << Tbl{"sales",
             _doc({_in("kind", {"credit", "pos", "return"}), _tn("customer_id", "customers"),
                   _t("location_id", "locations"), _tn("shift_id", "pos_shifts"), _tn("walkin_name"),
                   _tn("walkin_phone"), _int("subtotal"), _money("discount"), _int("total"), _int("cost"),
                   _money("tendered"), _money("change_given")}),
             {kDocNo}, {"unit_id, doc_date", "customer_id", "shift_id", "walkin_phone WHERE walkin_phone IS NOT NULL"},
             {"(kind = 'pos' AND shift_id IS NOT NULL) OR (kind <> 'pos' AND customer_id IS NOT NULL)",
              "total = subtotal - discount", "kind = 'pos' OR total >= 0"}};

    // The discount is per piece: qty 3, rate 500 and discount 50 require an amount of 3 * 450 =
    // 1350, and a piece brought back (qty -1) gives -450. With the discount capped at the rate,
    // the amount never takes the opposite sign to qty.
    t << Tbl{"sale_lines",
             {_t("doc_id", "sales"), _t("variant_id", "variants"), _int("qty", "qty <> 0"), _money("rate"),
              _money("discount"), _int("amount"), _int("cost")},
             {}, {"doc_id", "variant_id"}, {"amount = qty * (rate - discount)", "discount <= rate"}};

    t << Tbl{"sale_payments",
             {_t("doc_id", "sales"), _in("method", {"cash", "card", "bank", "wallet"}),
              _int("amount", "amount <> 0"), _tn("reference")},
             {}, {"doc_id"}, {}};

    t << Tbl{"expense_heads", {_t("name"), _active()}, {kName}, {}, {}};

    // Only a wages payment may deduct an advance, so for the other kinds the first check comes
    // down to amount > 0. Wages settled wholly from an advance of 5000 pass with amount 0 and
    // advance_deducted 5000.
    t << Tbl{"payments",
             _doc({_in("kind", {"customer_receipt", "supplier_payment", "staff_advance", "wages_payment", "expense",
                                "owner_capital", "owner_drawing"}),
                   _in("account_code", {account::kCash, account::kBank}, account::kCash),
                   _tn("customer_id", "customers"),
                   _tn("supplier_id", "suppliers"), _tn("staff_id", "staff"),
                   _tn("expense_head_id", "expense_heads"), _money("amount"), _money("advance_deducted")}),
             {kDocNo}, {"unit_id, kind, doc_date", "customer_id", "supplier_id", "staff_id"},
             {"amount + advance_deducted > 0", "advance_deducted = 0 OR kind = 'wages_payment'",
              "kind <> 'customer_receipt' OR customer_id IS NOT NULL",
              "kind <> 'supplier_payment' OR supplier_id IS NOT NULL",
              "kind NOT IN ('staff_advance','wages_payment') OR staff_id IS NOT NULL",
              "kind <> 'expense' OR expense_head_id IS NOT NULL"}};

    // The second key allows one live salary per person and month; voiding it frees the month
    // again.
    t << Tbl{"salaries",
             _doc({_t("staff_id", "staff"), col("month", T::text, false, {}, {}, "length(month) = 7"),
                   _money("amount")}),
             {kDocNo, "staff_id, month WHERE is_void = 0"}, {"unit_id, doc_date"}, {}};

    // amount is signed, a value below 0 standing on the account's opposite side. party_id names no
    // referenced table, so the column itself does not prove that the party exists.
    t << Tbl{"opening_balances",
             _doc({_in("account_code", {account::kCash, account::kBank, account::kReceivable, account::kAdvances,
                                        account::kPayable, account::kWagesDue}),
                   _tn("party_id"),
                   _int("amount")}),
             {kDocNo}, {"unit_id, doc_date"}, {}};

    t << Tbl{"adjustments",
             _doc({_in("reason", {"opening", "damage", "count", "other"}), _in("stock", kStock),
                   _t("location_id", "locations"), _tn("material_id", "materials"), _tn("color_id", "colors"),
                   _tn("variant_id", "variants"), _qty("qty", "qty <> 0"), _int("value")}),
             {kDocNo}, {"unit_id, doc_date"}, {}};

    t << Tbl{"transfers",
             _doc({_t("from_location_id", "locations"), _t("to_location_id", "locations")}),
             {kDocNo}, {"unit_id, doc_date"}, {"from_location_id <> to_location_id"}};

    t << Tbl{"transfer_lines",
             {_t("doc_id", "transfers"), _t("variant_id", "variants"), _int("qty", "qty > 0"), _cost(_money("value"))},
             {}, {"doc_id"}, {}};

    // Stock is the sum of the live moves, so qty and value need both signs and have no range
    // check. The check ties a move to exactly one thing: a material for stock 'material', a
    // variant for wip and ready.
    t << Tbl{"stock_moves",
             {col("doc_date", T::date, false), _in("stock", kStock), _t("location_id", "locations"),
              _tn("material_id", "materials"), _tn("color_id", "colors"), _tn("variant_id", "variants"),
              _qty("qty"), _cost(_int("value")), _t("source"), _t("source_id"), _void()},
             {}, {"unit_id, stock, material_id, color_id", "variant_id, stock, location_id", "source_id"},
             {"(stock = 'material' AND material_id IS NOT NULL AND variant_id IS NULL) OR "
              "(stock <> 'material' AND variant_id IS NOT NULL AND material_id IS NULL)"}};

    // Exactly one side is above 0: 500 and 0 passes, while 0 and 0 or 500 and 500 is refused, so
    // zero amounts must be skipped before the insert. account_code holds an account's code, not
    // the id of its row.
    t << Tbl{"journal_lines",
             {col("doc_date", T::date, false), _t("account_code"), _tn("party_id"), _cost(_money("debit")),
              _cost(_money("credit")), _t("source"), _t("source_id"), _t("doc_no"), _tn("memo"), _void()},
             {}, {"unit_id, account_code, doc_date", "party_id, account_code", "source_id"},
             {"(debit = 0 AND credit > 0) OR (credit = 0 AND debit > 0)"}};

    return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so references into the list stay valid.
// build() reads constants of this file, so the first call must not come from another file's static
// initialiser.
const QList<Tbl>& tables() {
    static const QList<Tbl> list = build();
    return list;
}

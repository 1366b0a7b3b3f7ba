/*
 * Builds the table that drives the document lists: SQL, columns, entry forms, details and print
 * for each kind of document. build() runs on the first call of docConfigs(), and docConfig()
 * searches that same static list by key. A list query gives one row per document, while its parts
 * are separate queries over the same period that supply line-based columns such as qty and items.
 * addPartColumns() reserves places for those columns in the list query. The SQL must alias the
 * document table as d, since the shared period filter and the insertion both rely on it. The icons
 * named by the configs are drawn here too.
 */
#include "doc_kinds.h"

#include "data/accounts.h"
#include "core/widgets/icons.h"
#include "data/factory.h"
#include "doc_details.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <stdexcept>

// --- constant tables -----------------------------------------------------

const QList<PaymentKindLabel>& paymentKindLabels() {
    // The name and table of each kind's party; the kind's label and party
    // column are those of its document kind.
    static const QList<PaymentKindLabel> list = [] {
        // A kind without an entry here, such as owner_capital, keeps its party label and party
        // table unset.
        const QHash<QString, QPair<QString, QString>> parties{
            {"customer_receipt", {"Customer", "customers"}}, {"supplier_payment", {"Supplier", "suppliers"}},
            {"staff_advance", {"Worker", "staff"}},         {"wages_payment", {"Worker", "staff"}},
            {"expense", {"Expense Head", "expense_heads"}},
        };
        QList<PaymentKindLabel> out;
        for (const Factory::PaymentKind& k : Factory::paymentKinds()) {
            // A prefix unknown to docTypeLabel gives an empty label, not an error. That label is
            // later used both in the SQL of the payment lists and in the text of their "New ..."
            // buttons.
            PaymentKindLabel label{k.kind, docTypeLabel(k.prefix).value_or(QString()), std::nullopt, std::nullopt,
                                   k.partyColumn};
            if (const auto it = parties.constFind(k.kind); it != parties.constEnd()) {
                label.partyLabel = it->first;
                label.partyTable = it->second;
            }
            out << label;
        }
        return out;
    }();
    return list;
}

// The pointer leads into the static list, so it stays valid and is not the caller's to delete. An
// unknown kind gives nullptr, which payments() turns into an exception.
const PaymentKindLabel* paymentKindLabel(const QString& kind) {
    for (const PaymentKindLabel& k : paymentKindLabels())
        if (k.kind == kind) return &k;
    return nullptr;
}

// The third value is the table of the party, unset for cash and bank, which have none.
// openingBalances() builds its Type column from these codes and labels, so a code that is not
// listed here would show a NULL type.
const QList<OpeningAccount>& openingAccounts() {
    static const QList<OpeningAccount> list{
        {account::kCash, "Cash in hand", std::nullopt},
        {account::kBank, "Bank balance", std::nullopt},
        {account::kReceivable, "Customer owes us", QString("customers")},
        {account::kPayable, "We owe supplier", QString("suppliers")},
        {account::kWagesDue, "Wages due to worker", QString("staff")},
        {account::kAdvances, "Advance with worker", QString("staff")},
    };
    return list;
}

// The reason 'opening' is not among these, so rows that carry it get a NULL reason_name. The
// opening stock list has no Reason column and is not affected.
const QList<QPair<QString, QString>>& adjustReasons() {
    static const QList<QPair<QString, QString>> list{
        {"damage", "Damaged / Lost"},
        {"count", "Physical Count"},
        {"other", "Other"},
    };
    return list;
}

// --- the kinds -----------------------------------------------------------

namespace {

// Every list reads only this PC's unit. The condition lets the document
// tables' (unit_id, ..., doc_date) indexes serve the period as a range
// whether or not the planner has statistics, and keeps the list's two
// arguments the period's days.
// The rows of this unit over the period, of the table named by alias.
QString unitAndPeriod(const QString& alias = QStringLiteral("d")) {
    // The two placeholders are the first and the last day, in that order. BETWEEN includes both
    // ends, so the list of a single day binds the same date twice.
    return alias + QStringLiteral(".unit_id = (SELECT value FROM local_settings WHERE key = 'unit_id') AND ") + alias +
           QStringLiteral(".doc_date BETWEEN ? AND ?");
}
// The filter is joined by AND without parentheses, so it must not hold a bare OR: "a OR b AND
// unit" would let rows of other units and days through. It must not hold a ? either, which would
// shift the two day arguments.
QString periodWhere(const QString& filter = {}) {
    return QStringLiteral(" WHERE ") + (filter.isEmpty() ? QString() : filter + QStringLiteral(" AND ")) +
           unitAndPeriod();
}

// A constant of this file as an SQL text literal.
QString lit(const QString& text) {
    // Doubling the quote keeps it inside the literal: Worker's becomes 'Worker''s'.
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A part of a list: one row per line (or payment) of the period's documents.
DocListPart sumPart(const QString& select, const QString& from, const QString& where,
                    QList<QPair<QString, QVariant>> columns) {
    // The select has to deliver doc_id, which ties each row to its document. Nothing is grouped
    // here: lines of 5 and 7 pieces come back as two rows, and combining them is left to whoever
    // runs the part.
    return DocListPart{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from + periodWhere(where),
                       std::move(columns), false};
}

// The distinct names of each document's lines, joined with ", " in the
// order of their first line (a name that holds a comma keeps its text).
DocListPart namesPart(const QString& nameExpr, const QString& from, const QString& where, const QString& linesAlias) {
    // The query has no ORDER BY and no DISTINCT, so the rowid travels along as "line" to let the
    // order be restored, and two lines of the same item give two rows. The result column is called
    // items whatever the names are, and the last flag tells this kind of part from a sumPart.
    return DocListPart{QStringLiteral("SELECT d.id AS doc_id, ") + linesAlias + QStringLiteral(".rowid AS line, ") +
                           nameExpr + QStringLiteral(" AS name FROM ") + from + periodWhere(where),
                       {{QStringLiteral("items"), QVariant()}}, true};
}

// A sale's pieces from its kept totals (t): none without lines.
const QString kSaleQty = QStringLiteral("(CASE WHEN t.lines > 0 THEN t.qty END)");

// withDateNo() puts these two in front of every list's columns. Like kSaleQty they are set up
// during static initialization, so docConfigs() must not be called from the initializer of a
// global in another file, where they may not exist yet.
const DocCol kDate{QStringLiteral("doc_date"), QStringLiteral("Date"), C::date};
const DocCol kNo{QStringLiteral("doc_no"), QStringLiteral("No"), C::text};

// The key has to be a column of the list query: one from d.*, an alias in the SELECT, or a column
// of a part.
DocCol col(const char* key, const char* label, C kind = C::text) {
    return DocCol{QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

QList<DocCol> withDateNo(const QList<DocCol>& rest) {
    QList<DocCol> all{kDate, kNo};
    all += rest;
    return all;
}

FormRequest request(FormClass form, FormArgs args = {}) { return FormRequest{form, std::move(args)}; }

// Works on its own copy of the arguments, so the set held by an edit function stays without a row
// and can serve the next one.
FormArgs withRow(FormArgs args, const Row& row) {
    args.row = row;
    return args;
}

// Cutting and stitching share one table and differ only by stage. The stage text serves as list
// key, SQL filter and form argument, and in upper case as the module: "cutting" gives CUTTING.
DocConfig production(const QString& stage, const QString& title, DocIcon icon) {
    DocConfig c;
    c.key = stage;
    c.title = title;
    c.group = QStringLiteral("Daily Work");
    c.module = stage.toUpper();
    c.table = QStringLiteral("production_docs");
    c.icon = icon;
    const QString where = QStringLiteral("d.stage = ") + lit(stage);
    // The inner join on staff means that a document is listed only if its worker is found.
    c.listSql = QStringLiteral("SELECT d.*, st.name AS party FROM production_docs d JOIN staff st ON st.id = d.staff_id") +
                periodWhere(where);
    // Pieces and item names live in the lines, so they are read apart. Joined into the list query,
    // a document of 3 lines would appear three times, each time with its full wages. Both parts
    // repeat the list's stage filter to cover the same documents.
    c.listParts = {
        sumPart(QStringLiteral("d.id AS doc_id, l.qty"),
                QStringLiteral("production_docs d JOIN production_lines l ON l.doc_id = d.id"), where,
                {{QStringLiteral("qty"), QVariant()}}),
        namesPart(QStringLiteral("i.name"),
                  QStringLiteral("production_docs d JOIN production_lines l ON l.doc_id = d.id "
                                 "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id"),
                  where, QStringLiteral("l")),
    };
    c.columns = withDateNo({col("party", "Worker"), col("items", "Items"), col("qty", "Pcs", C::qty),
                            col("wages", "Wages", C::money)});
    FormArgs args;
    args.stage = stage;
    c.newForms = {{QStringLiteral("New ") + title, request(FormClass::production, args)}};
    // The arguments are captured by copy, since this function is called long after the local
    // variable is gone.
    c.editForm = [args](const Row& row) { return request(FormClass::production, withRow(args, row)); };
    c.details = productionDetails;
    return c;
}

// What differs between the payment lists beyond their kinds. Without a party heading the list has
// no party column, and the extra columns go just before the amount.
struct PaymentsOptions {
    std::optional<QString> party{};
    QString group = QStringLiteral("Wages & Payments");
    std::function<void(App&, const Row&)> print{};
    QList<DocCol> extra{};
};

// Serves every list over the payments table. The kinds must not be empty, or the SQL would hold a
// CASE without a WHEN and an empty IN list.
DocConfig payments(const QString& key, const QString& title, DocIcon icon, const QString& module,
                   const QStringList& kinds, const PaymentsOptions& o = {}) {
    DocConfig c;
    c.key = key;
    c.title = title;
    c.group = o.group;
    c.module = module;
    c.table = QStringLiteral("payments");
    c.icon = icon;
    QStringList whens;
    QStringList quoted;
    for (const QString& k : kinds) {
        const PaymentKindLabel* label = paymentKindLabel(k);
        // Stops the whole build at an unknown kind, so no list ever runs with a missing label. The
        // loop over the new forms below relies on this check when it uses the pointer untested.
        if (!label) throw std::logic_error("docConfigs: unknown payment kind " + k.toStdString());
        whens << QStringLiteral("WHEN ") + lit(k) + QStringLiteral(" THEN ") + lit(label->label);
        quoted << lit(k);
    }
    // All four party tables are joined whatever the kinds are, and COALESCE takes the first name
    // found, so a payment is expected to have a single party. An account code other than
    // account::kCash reads 'Bank'.
    c.listSql = QStringLiteral(
                    "SELECT d.*, COALESCE(s.name, st.name, e.name, cu.name) AS party, "
                    "CASE d.account_code WHEN ") +
                lit(account::kCash) + QStringLiteral(" THEN 'Cash' ELSE 'Bank' END AS paid_from, CASE d.kind ") +
                whens.join(u' ') +
                QStringLiteral(
                    " END AS kind_name FROM payments d "
                    "LEFT JOIN suppliers s ON s.id = d.supplier_id "
                    "LEFT JOIN staff st ON st.id = d.staff_id "
                    "LEFT JOIN expense_heads e ON e.id = d.expense_head_id "
                    "LEFT JOIN customers cu ON cu.id = d.customer_id") +
                periodWhere(QStringLiteral("d.kind IN (") + quoted.join(u',') + u')');
    QList<DocCol> cols;
    // The type tells rows apart only where a list mixes kinds: worker_payments has two and shows
    // it, recoveries has one and does not. The query returns kind_name in both cases.
    if (kinds.size() >= 2) cols << col("kind_name", "Type");
    if (o.party) cols << DocCol{QStringLiteral("party"), *o.party, C::text};
    cols << col("paid_from", "Cash / Bank") << col("notes", "Notes");
    cols += o.extra;
    cols << col("amount", "Amount", C::money);
    c.columns = withDateNo(cols);
    // One button for each kind, in the order the kinds were passed.
    for (const QString& k : kinds) {
        FormArgs args;
        args.paymentKind = k;
        c.newForms << NewForm{QStringLiteral("New ") + paymentKindLabel(k)->label,
                              request(FormClass::payment, args)};
    }
    // The kind comes from the row and not from the list, because a list can hold several: a
    // staff_advance in worker_payments must open as one, not as a wages_payment.
    c.editForm = [](const Row& row) {
        FormArgs args;
        args.paymentKind = row.text(QStringLiteral("kind"));
        args.row = row;
        return request(FormClass::payment, args);
    };
    // Stays an empty function unless the options set it, as only recoveries does, so it has to be
    // tested before it is called.
    c.print = o.print;
    return c;
}

// Serves two lists over one table, parted by the filter on the reason: 'opening' on one side,
// everything else on the other.
DocConfig adjustments(const QString& key, const QString& title, DocIcon icon, const QString& group,
                      const QString& module, const QString& filter, const QString& button,
                      const QList<DocCol>& extra = {}, bool opening = false) {
    DocConfig c;
    c.key = key;
    c.title = title;
    c.group = group;
    c.module = module;
    c.table = QStringLiteral("adjustments");
    c.icon = icon;
    QStringList whens;
    for (const auto& [reason, label] : adjustReasons())
        whens << QStringLiteral("WHEN ") + lit(reason) + QStringLiteral(" THEN ") + lit(label);
    // In SQL a text joined with NULL is NULL. Without a material the first name is therefore NULL
    // and COALESCE moves on to the variant's item, color and size. The inner COALESCE keeps a
    // missing color from wiping out the material: "Thread" with "Red" reads "Thread  Red", without
    // a color just "Thread".
    c.listSql = QStringLiteral(
                    "SELECT d.*, CASE d.stock WHEN 'material' THEN 'Material' WHEN 'wip' THEN 'Cut Goods' "
                    "ELSE 'Ready Goods' END AS stock_name, CASE d.reason ") +
                whens.join(u' ') +
                QStringLiteral(
                    " END AS reason_name, "
                    "COALESCE(m.name || COALESCE('  ' || mc.name, ''), "
                    "i.name || '  ' || vc.name || '  ' || s.name) AS item, l.name AS location "
                    "FROM adjustments d JOIN locations l ON l.id = d.location_id "
                    "LEFT JOIN materials m ON m.id = d.material_id "
                    "LEFT JOIN colors mc ON mc.id = d.color_id "
                    "LEFT JOIN variants v ON v.id = d.variant_id "
                    "LEFT JOIN items i ON i.id = v.item_id "
                    "LEFT JOIN colors vc ON vc.id = v.color_id "
                    "LEFT JOIN sizes s ON s.id = v.size_id") +
                periodWhere(filter);
    QList<DocCol> cols{col("stock_name", "Type"), col("item", "Item"), col("location", "Location")};
    cols += extra;
    cols << col("qty", "Qty", C::qty) << col("value", "Cost", C::money);
    c.columns = withDateNo(cols);
    // New and edit forms share these arguments, so an opening row is also edited with the opening
    // flag set.
    FormArgs args;
    args.opening = opening;
    c.newForms = {{button, request(FormClass::stock, args)}};
    c.editForm = [args](const Row& row) { return request(FormClass::stock, withRow(args, row)); };
    return c;
}

DocConfig purchases() {
    DocConfig c;
    c.key = QStringLiteral("purchases");
    c.title = QStringLiteral("Material Purchase");
    c.group = QStringLiteral("Daily Work");
    c.module = QStringLiteral("PURCHASE");
    c.table = QStringLiteral("purchases");
    c.icon = DocIcon::cart;
    // A return counts against the purchases: a total of 500 is shown as -500 in net. Suppliers are
    // LEFT JOINed, so a purchase without one stays in the list with a NULL party.
    c.listSql = QStringLiteral(
                    "SELECT d.*, s.name AS party, CASE d.kind WHEN 'credit' THEN 'Credit' WHEN 'cash' THEN 'Cash' "
                    "ELSE 'Return' END AS kind_name, "
                    "CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END AS net "
                    "FROM purchases d LEFT JOIN suppliers s ON s.id = d.supplier_id") +
                periodWhere();
    c.listParts = {namesPart(QStringLiteral("m.name"),
                             QStringLiteral("purchases d JOIN purchase_lines l ON l.doc_id = d.id "
                                            "JOIN materials m ON m.id = l.material_id"),
                             {}, QStringLiteral("l"))};
    // The material names sit under the key items because namesPart() uses that name for every
    // list.
    c.columns = withDateNo({col("kind_name", "Type"), col("party", "Supplier"), col("items", "Materials"),
                            col("bill_no", "Bill No"), col("net", "Amount", C::money)});
    c.newForms = {{QStringLiteral("New Purchase"), request(FormClass::purchase)}};
    c.editForm = [](const Row& row) { return request(FormClass::purchase, withRow({}, row)); };
    c.details = purchaseDetails;
    return c;
}

// This list sets neither new forms nor an edit form: from here a bill offers its details and a
// receipt copy.
DocConfig posSales() {
    DocConfig c;
    c.key = QStringLiteral("pos_sales");
    c.title = QStringLiteral("POS Bills");
    c.group = QStringLiteral("Sales");
    c.module = QStringLiteral("POS");
    c.table = QStringLiteral("sales");
    c.icon = DocIcon::receipt;
    // Pieces and payments from the kept totals, found by their key with each
    // bill (one row per sale: no grouping, nothing matched afterwards).
    c.listSql = QStringLiteral(
                    "SELECT d.*, s.doc_no AS till, u.full_name AS cashier, "
                    "COALESCE(d.walkin_name, '') || ' ' || COALESCE(d.walkin_phone, '') AS party, ") +
                kSaleQty +
                QStringLiteral(
                    " AS qty, COALESCE(t.cash, 0) AS cash, COALESCE(t.other, 0) AS card "
                    "FROM sales d JOIN pos_shifts s ON s.id = d.shift_id JOIN users u ON u.id = s.user_id "
                    "LEFT JOIN sale_totals t ON t.unit_id = d.unit_id AND t.doc_date = d.doc_date AND t.doc_id = d.id") +
                periodWhere(QStringLiteral("d.kind = 'pos'"));
    // A bill without a row in sale_totals shows 0 for cash and card but NULL for pieces, as the
    // CASE in kSaleQty has no ELSE. The party is never NULL: without name and phone it is a single
    // space. The Card column holds the totals' "other" amount.
    c.columns = withDateNo({col("till", "Till"), col("cashier", "Cashier"), col("party", "Customer"),
                            col("qty", "Pcs", C::qty), col("cash", "Cash", C::money), col("card", "Card", C::money),
                            col("total", "Total", C::money)});
    c.details = saleDetails;
    c.print = printReceiptCopy;
    return c;
}

// Reads the same table as the POS bills; the filter on kind keeps the two lists apart.
DocConfig creditSales() {
    DocConfig c;
    c.key = QStringLiteral("sales");
    c.title = QStringLiteral("Credit Sales");
    c.group = QStringLiteral("Sales");
    c.module = QStringLiteral("SALE");
    c.table = QStringLiteral("sales");
    c.icon = DocIcon::sellTag;
    // Returns are shown as negative: 12 pieces for 3000 become -12 and -3000. The minus stands
    // directly before the parenthesis of kSaleQty, and a NULL quantity stays NULL under it.
    // kSaleQty needs the totals joined under the alias t.
    c.listSql = QStringLiteral(
                    "SELECT d.*, c.name AS party, CASE d.kind WHEN 'credit' THEN 'Sale' ELSE 'Return' END AS kind_name, "
                    "w.name AS location, "
                    "CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END AS net, "
                    "CASE d.kind WHEN 'return' THEN -") +
                kSaleQty + QStringLiteral(" ELSE ") + kSaleQty +
                QStringLiteral(
                    " END AS qty FROM sales d JOIN customers c ON c.id = d.customer_id "
                    "JOIN locations w ON w.id = d.location_id LEFT JOIN sale_totals t ON t.unit_id = d.unit_id "
                    "AND t.doc_date = d.doc_date AND t.doc_id = d.id") +
                periodWhere(QStringLiteral("d.kind IN ('credit', 'return')"));
    // The pieces already come from the totals, so only the names need a part. Its filter must stay
    // the same as the list's, or names would be missing or be fetched for documents that are not
    // shown.
    c.listParts = {
        namesPart(QStringLiteral("i.name"),
                  QStringLiteral("sales d JOIN sale_lines l ON l.doc_id = d.id "
                                 "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id"),
                  QStringLiteral("d.kind IN ('credit', 'return')"), QStringLiteral("l")),
    };
    c.columns = withDateNo({col("kind_name", "Type"), col("party", "Customer"), col("items", "Items"),
                            col("qty", "Pcs", C::qty), col("net", "Amount", C::money)});
    FormArgs sale;
    FormArgs ret;
    ret.isReturn = true;
    c.newForms = {{QStringLiteral("New Credit Sale"), request(FormClass::sale, sale)},
                  {QStringLiteral("New Sale Return"), request(FormClass::sale, ret)}};
    // Sales and returns share the list, so the row's kind decides which way the form opens.
    c.editForm = [](const Row& row) {
        FormArgs args;
        args.isReturn = row.text(QStringLiteral("kind")) == QLatin1String("return");
        args.row = row;
        return request(FormClass::sale, args);
    };
    c.details = saleDetails;
    c.print = printInvoice;
    return c;
}

DocConfig transfers() {
    DocConfig c;
    c.key = QStringLiteral("transfers");
    c.title = QStringLiteral("Stock Transfer (STR)");
    c.group = QStringLiteral("Stock");
    c.module = QStringLiteral("STOCK");
    c.table = QStringLiteral("transfers");
    c.icon = DocIcon::swap;
    // Locations are joined twice under two aliases, one for each end of the transfer; both must
    // exist for the row to appear.
    c.listSql = QStringLiteral(
                    "SELECT d.*, a.name AS from_name, b.name AS to_name "
                    "FROM transfers d JOIN locations a ON a.id = d.from_location_id "
                    "JOIN locations b ON b.id = d.to_location_id") +
                periodWhere();
    // The empty filter leaves only the unit and the period as conditions, just like the list
    // query.
    c.listParts = {sumPart(QStringLiteral("d.id AS doc_id, l.qty"),
                           QStringLiteral("transfers d JOIN transfer_lines l ON l.doc_id = d.id"), {},
                           {{QStringLiteral("qty"), QVariant()}})};
    c.columns = withDateNo({col("from_name", "From"), col("to_name", "To"), col("notes", "Notes"),
                            col("qty", "Pcs", C::qty)});
    FormArgs out;
    FormArgs back;
    back.toGodam = true;
    c.newForms = {{QStringLiteral("New Transfer"), request(FormClass::transfer, out)},
                  {QStringLiteral("Return to Godam"), request(FormClass::transfer, back)}};
    // The form takes both locations from the row, whichever way it went.
    c.editForm = [](const Row& row) { return request(FormClass::transfer, withRow({}, row)); };
    c.details = transferDetails;
    c.print = printTransferNote;
    return c;
}

DocConfig salaries() {
    DocConfig c;
    c.key = QStringLiteral("salaries");
    c.title = QStringLiteral("Salaries");
    c.group = QStringLiteral("Wages & Payments");
    c.module = QStringLiteral("WAGES");
    c.table = QStringLiteral("salaries");
    c.icon = DocIcon::requestQuote;
    c.listSql = QStringLiteral("SELECT d.*, s.name AS party FROM salaries d JOIN staff s ON s.id = d.staff_id") +
                periodWhere();
    // Month and amount are columns of the table itself, delivered by d.*. With no parts to add,
    // the query is used as written.
    c.columns = withDateNo({col("party", "Employee"), col("month", "Month"), col("amount", "Amount", C::money)});
    c.newForms = {{QStringLiteral("New Salary"), request(FormClass::salary)}};
    c.editForm = [](const Row& row) { return request(FormClass::salary, withRow({}, row)); };
    return c;
}

DocConfig openingBalances() {
    DocConfig c;
    c.key = QStringLiteral("opening_balances");
    c.title = QStringLiteral("Opening Balances");
    c.group = QStringLiteral("Setup");
    c.module = QStringLiteral("OPENING");
    c.table = QStringLiteral("opening_balances");
    c.icon = DocIcon::flag;
    QStringList whens;
    for (const OpeningAccount& a : openingAccounts())
        whens << QStringLiteral("WHEN ") + lit(a.code) + QStringLiteral(" THEN ") + lit(a.label);
    // party_id can point to a customer, a supplier or a worker, so all three tables are tried and
    // the first match gives the name. This counts on an id being found in only one of them. Cash
    // and bank balances have no party and show a NULL name.
    c.listSql = QStringLiteral("SELECT d.*, CASE d.account_code ") + whens.join(u' ') +
                QStringLiteral(
                    " END AS kind_name, COALESCE(c.name, s.name, st.name) AS party "
                    "FROM opening_balances d LEFT JOIN customers c ON c.id = d.party_id "
                    "LEFT JOIN suppliers s ON s.id = d.party_id LEFT JOIN staff st ON st.id = d.party_id") +
                periodWhere();
    c.columns = withDateNo({col("kind_name", "Type"), col("party", "Name"), col("amount", "Amount", C::money)});
    c.newForms = {{QStringLiteral("New Opening Balance"), request(FormClass::openingBalance)}};
    c.editForm = [](const Row& row) { return request(FormClass::openingBalance, withRow({}, row)); };
    return c;
}

// The parts' columns at the end of the list query's columns, each as its
// value for a document without lines (NULL or a whole number).
void addPartColumns(DocConfig& c) {
    if (c.listParts.isEmpty()) return;
    // For cutting this becomes ", NULL AS qty, NULL AS items". The leading comma lets the text
    // follow the last selected column directly.
    QString columns;
    for (const DocListPart& part : c.listParts)
        for (const auto& [name, value] : part.columns)
            columns += QStringLiteral(", ") + (value.isNull() ? QStringLiteral("NULL") : QString::number(value.toLongLong())) +
                       QStringLiteral(" AS ") + name;
    // The search is for the exact text, for example " FROM purchases d", so a list query has to be
    // written with single spaces, the table in c.table and the alias d. The first match is the
    // outer FROM, as the subquery on local_settings comes later and names another table.
    const QString from = QStringLiteral(" FROM ") + c.table + QStringLiteral(" d");
    const qsizetype at = c.listSql.indexOf(from);
    // A query that does not fit fails when the lists are built, not later as a column that is
    // missing from a result.
    if (at < 0) throw std::logic_error("docConfigs: no " + from.toStdString() + " in " + c.key.toStdString());
    c.listSql.insert(at, columns);
}

// docConfigs() keeps this order. Keys have to be unique, because docConfig() returns the first
// match and a second list with the same key could not be reached.
QList<DocConfig> build() {
    const QString stock = QStringLiteral("Stock");
    QList<DocConfig> list;
    list << purchases();
    list << production(QStringLiteral("cutting"), QStringLiteral("Cutting"), DocIcon::scissors);
    list << production(QStringLiteral("stitching"), QStringLiteral("Stitching"), DocIcon::dryCleaning);
    list << posSales();
    list << creditSales();
    PaymentsOptions recovery;
    recovery.party = QStringLiteral("Customer");
    recovery.group = QStringLiteral("Sales");
    recovery.print = printRecovery;
    list << payments(QStringLiteral("recoveries"), QStringLiteral("Recovery"), DocIcon::savings,
                     QStringLiteral("RECOVERY"), {QStringLiteral("customer_receipt")}, recovery);
    list << transfers();
    list << adjustments(QStringLiteral("adjustments"), QStringLiteral("Stock Adjustment"), DocIcon::tune, stock,
                        QStringLiteral("STOCK"), QStringLiteral("d.reason <> 'opening'"),
                        QStringLiteral("New Adjustment"), {col("reason_name", "Reason"), col("notes", "Notes")});
    PaymentsOptions workers;
    workers.party = QStringLiteral("Worker");
    // Shown between the notes and the amount of each worker payment.
    workers.extra = {col("advance_deducted", "Advance Cut", C::money)};
    list << payments(QStringLiteral("worker_payments"), QStringLiteral("Wages & Advances"), DocIcon::payments,
                     QStringLiteral("WAGES"), {QStringLiteral("wages_payment"), QStringLiteral("staff_advance")},
                     workers);
    list << salaries();
    PaymentsOptions suppliers;
    suppliers.party = QStringLiteral("Supplier");
    list << payments(QStringLiteral("supplier_payments"), QStringLiteral("Supplier Payments"), DocIcon::outbox,
                     QStringLiteral("PAYMENT"), {QStringLiteral("supplier_payment")}, suppliers);
    PaymentsOptions expenses;
    expenses.party = QStringLiteral("Expense Head");
    list << payments(QStringLiteral("expenses"), QStringLiteral("Expenses"), DocIcon::longReceipt,
                     QStringLiteral("PAYMENT"), {QStringLiteral("expense")}, expenses);
    // Default options: these payments have no party, so there is no party column, while the two
    // kinds bring in the Type column.
    list << payments(QStringLiteral("owner_cash"), QStringLiteral("Owner Cash"), DocIcon::wallet,
                     QStringLiteral("PAYMENT"), {QStringLiteral("owner_capital"), QStringLiteral("owner_drawing")});
    // The counterpart of the adjustments list above: its filter takes exactly the rows that the
    // other leaves out, and the final true sets the opening flag of its forms.
    list << adjustments(QStringLiteral("opening_stock"), QStringLiteral("Opening Stock"), DocIcon::inventory,
                        QStringLiteral("Setup"), QStringLiteral("OPENING"), QStringLiteral("d.reason = 'opening'"),
                        QStringLiteral("New Opening Stock"), {}, true);
    list << openingBalances();
    // Comes last, when table, query and parts of each list are set, and goes by reference because
    // the queries are changed in place.
    for (DocConfig& c : list) addPartColumns(c);
    return list;
}

}  // namespace

// Built once, on the first call, and never changed afterwards, so references into it stay valid.
// If build() throws, the list is not kept and the next call tries again.
const QList<DocConfig>& docConfigs() {
    static const QList<DocConfig> list = build();
    return list;
}

// An unknown key is treated as a programming error and throws, so a key from outside the code has
// to be checked before it gets here.
const DocConfig& docConfig(const QString& key) {
    for (const DocConfig& c : docConfigs())
        if (c.key == key) return c;
    throw std::logic_error("docConfig: no document kind " + key.toStdString());
}

// --- icons ---------------------------------------------------------------

namespace {

// Drawn on a 24 x 24 grid with the pen set by the caller.
void draw(QPainter& p, DocIcon which) {
    // x grows to the right and y downward. There is no default branch: a new icon without a case
    // here would come out blank.
    switch (which) {
    case DocIcon::cart: {
        QPainterPath path;
        path.moveTo(2, 4);
        path.lineTo(5, 4);
        path.lineTo(7.5, 15);
        path.lineTo(18.5, 15);
        path.lineTo(21, 7);
        path.lineTo(6, 7);
        p.drawPath(path);
        p.drawEllipse(QPointF(9, 19), 1.6, 1.6);
        p.drawEllipse(QPointF(17, 19), 1.6, 1.6);
        break;
    }
    case DocIcon::scissors:
        p.drawEllipse(QPointF(6, 6.5), 3, 3);
        p.drawEllipse(QPointF(6, 17.5), 3, 3);
        p.drawLine(QPointF(8.4, 8.3), QPointF(20, 18));
        p.drawLine(QPointF(8.4, 15.7), QPointF(20, 6));
        break;
    case DocIcon::dryCleaning: {  // a coat hanger
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc starts at the bottom, at (12, 6.5) where the stem begins, and runs 270 degrees
        // to the left side, which leaves the hook open at the lower left.
        p.drawArc(QRectF(10, 2.5, 4, 4), -90 * 16, 270 * 16);
        p.drawLine(QPointF(12, 6.5), QPointF(12, 8.5));
        QPainterPath hanger;
        hanger.moveTo(12, 8.5);
        hanger.lineTo(2.5, 16);
        hanger.lineTo(21.5, 16);
        hanger.closeSubpath();
        p.drawPath(hanger);
        p.drawLine(QPointF(6, 19.5), QPointF(18, 19.5));
        break;
    }
    case DocIcon::receipt:
    case DocIcon::longReceipt: {
        // Both receipts share one outline; the long one only reaches 1.5 further up and down.
        const double top = which == DocIcon::receipt ? 4 : 2.5;
        const double bottom = which == DocIcon::receipt ? 20 : 21.5;
        QPainterPath paper;
        paper.moveTo(6, bottom);
        paper.lineTo(6, top);
        paper.lineTo(18, top);
        paper.lineTo(18, bottom);
        // Four teeth, each 3 wide, fill the 12 units from x = 18 back to x = 6. The last point is
        // (6, bottom), where the path began, so the outline closes by itself.
        for (int i = 0; i < 4; ++i) {  // the torn edge
            paper.lineTo(16.5 - i * 3, bottom - 1.5);
            paper.lineTo(15 - i * 3, bottom);
        }
        p.drawPath(paper);
        const int lines = which == DocIcon::receipt ? 3 : 4;
        // The text lines are 3.5 apart and end above the torn edge: at 8, 11.5 and 15 on the short
        // receipt, whose teeth reach up to 18.5.
        for (int i = 0; i < lines; ++i)
            p.drawLine(QPointF(9, top + 4 + i * 3.5), QPointF(15, top + 4 + i * 3.5));
        break;
    }
    case DocIcon::sellTag: {
        QPainterPath tag;
        tag.moveTo(3, 3);
        tag.lineTo(11, 3);
        tag.lineTo(21, 13);
        tag.lineTo(13, 21);
        tag.lineTo(3, 11);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(7.5, 7.5), 1.5, 1.5);
        break;
    }
    case DocIcon::savings: {  // a piggy bank
        p.drawEllipse(QRectF(4, 7, 15, 11));
        p.drawLine(QPointF(7, 17), QPointF(7, 20.5));
        p.drawLine(QPointF(15, 17), QPointF(15, 20.5));
        p.drawLine(QPointF(10, 9.5), QPointF(13, 9.5));
        p.drawLine(QPointF(19, 11.5), QPointF(21, 11.5));
        // The upper half of a circle just above the body, like a coin going in.
        p.drawArc(QRectF(9, 3, 4, 4), 0, 180 * 16);
        break;
    }
    case DocIcon::swap:
        p.drawLine(QPointF(4, 8), QPointF(20, 8));
        p.drawLine(QPointF(20, 8), QPointF(16, 4));
        p.drawLine(QPointF(20, 8), QPointF(16, 12));
        p.drawLine(QPointF(4, 16), QPointF(20, 16));
        p.drawLine(QPointF(4, 16), QPointF(8, 12));
        p.drawLine(QPointF(4, 16), QPointF(8, 20));
        break;
    case DocIcon::tune:
        // Three sliders at y = 6, 12 and 18. Each line breaks off 2 units either side of its knob,
        // where a short bar marks the edge: the middle one runs from 3 to 13 and from 17 to 21.
        for (int i = 0; i < 3; ++i) {
            const double y = 6 + i * 6;
            const double knob = i == 1 ? 15 : 8;
            p.drawLine(QPointF(3, y), QPointF(knob - 2, y));
            p.drawLine(QPointF(knob + 2, y), QPointF(21, y));
            p.drawLine(QPointF(knob - 2, y - 2.5), QPointF(knob - 2, y + 2.5));
            p.drawLine(QPointF(knob + 2, y - 2.5), QPointF(knob + 2, y + 2.5));
        }
        break;
    case DocIcon::payments:  // two notes
        p.drawRect(QRectF(2.5, 5, 15, 10));
        p.drawEllipse(QPointF(10, 10), 2.3, 2.3);
        // Of the second note only the lower and right edges are drawn, so it seems to lie behind
        // the first.
        p.drawLine(QPointF(6.5, 18.5), QPointF(21.5, 18.5));
        p.drawLine(QPointF(21.5, 18.5), QPointF(21.5, 9));
        break;
    case DocIcon::requestQuote: {
        QPainterPath page;
        page.moveTo(14, 3);
        page.lineTo(5, 3);
        page.lineTo(5, 21);
        page.lineTo(19, 21);
        page.lineTo(19, 8);
        // Closing the path draws the slanted corner from (19, 8) back to (14, 3); the two lines
        // that follow add the fold.
        page.closeSubpath();
        p.drawPath(page);
        p.drawLine(QPointF(14, 3), QPointF(14, 8));
        p.drawLine(QPointF(14, 8), QPointF(19, 8));
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
        p.drawLine(QPointF(8.5, 16.5), QPointF(13, 16.5));
        break;
    }
    case DocIcon::outbox:
        p.drawRect(QRectF(3, 11, 18, 9));
        p.drawLine(QPointF(12, 15), QPointF(12, 3));
        p.drawLine(QPointF(12, 3), QPointF(8, 7));
        p.drawLine(QPointF(12, 3), QPointF(16, 7));
        break;
    case DocIcon::wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        // The clasp ends at x = 21, flush with the right side of the wallet.
        p.drawRect(QRectF(14, 11, 7, 4));
        break;
    case DocIcon::inventory:
        p.drawRect(QRectF(3, 4, 18, 5));
        p.drawRect(QRectF(4.5, 9, 15, 11));
        p.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
        break;
    case DocIcon::flag:
        p.drawLine(QPointF(5, 21), QPointF(5, 3));
        p.drawLine(QPointF(5, 4), QPointF(19, 4));
        // The notch of the flag lies at y = 8.5, halfway between its upper edge at 4 and its lower
        // edge at 13.
        p.drawLine(QPointF(19, 4), QPointF(16, 8.5));
        p.drawLine(QPointF(16, 8.5), QPointF(19, 13));
        p.drawLine(QPointF(19, 13), QPointF(5, 13));
        break;
    }
}

}  // namespace

QIcon docIcon(DocIcon which, const QColor& color, int size) {
    // The icon's kind is captured by value, so the drawing function does not depend on this call's
    // variables whenever it is run.
    return lineIcon(color, size, 1.6, [which](QPainter& p) { draw(p, which); });
}

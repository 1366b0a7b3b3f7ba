// The fifteen document kinds: their menu fields and forms, the list query of
// each on a unit with one document of every kind, the column texts, the
// detail sections and the prints.
#include "core/registry.h"
#include "core/app.h"
#include "core/pdf_probe.h"
#include "data/factory.h"
#include "features/entries/doc_details.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/doc_list_page.h"
#include "support/app_fixture.h"
#include "support/fake_print_service.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <algorithm>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures of QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Puts a list of texts on one line with " | " between them, so that a whole row, heading or table
// is compared with one literal and a failure shows both sides in full. An empty text still leaves
// its two separators, which keeps a blank cell visible in the expected string.
QString dump(const QStringList& l) { return l.join(QStringLiteral(" | ")); }

// A unit with one document (at least) of every kind, all in March 2025.
class SeededUnit : public UnitFixture {
protected:
    // The fixture's time is 20 March, later than every document date used by the seed and the
    // tests, the last of which is the 18th.
    SeededUnit() : UnitFixture(QDateTime(QDate(2025, 3, 20), QTime(9, 0))) {}
    // The base runs first because seed() works through its builder and database. After seeding,
    // the books are checked once: a fatal failure in SetUp keeps the test body from running, so a
    // broken seed shows up here and not as a puzzling difference in some list.
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        seed();
        ASSERT_TRUE(brokenInvariants(db()).isEmpty()) << brokenInvariants(db()).join("\n").toStdString();
    }

    // Money is given in paisa, so 20000 is Rs 200. Numbers are counted per document type in the
    // order of creation, and the tests name them: the opening stock below is ADJ-A-00003 because
    // two adjustments come before it. A document inserted in the middle therefore shifts later
    // numbers and row counts. The order also follows the goods: material is bought, cut, stitched,
    // moved to the shop and then sold.
    void seed() {
        godam = b->godam();
        shop = b->location("Shop");
        red = b->color("Red");
        const QString s = b->size("S", 1);
        const QString m = b->size("M", 2);
        // The two amounts are the wages per piece for cutting and stitching, Rs 5 and Rs 8.
        const QString kurta = b->item("Kurta", 500, 800);
        kurtaS = b->variant(kurta, s, red);
        kurtaM = b->variant(kurta, m, red);
        lawn = b->material("Lawn");
        // Thread comes in colors and is counted in cones, so its lines carry red. Lawn has no
        // color and is measured in meters. The comma in the name is deliberate test data for the
        // joined lists of material names.
        thread = b->material("Thread, fine", true, "cone");
        // 2.5 meters for each piece: the cutting of 16 pieces below takes 40 meters.
        b->recipe(kurta, lawn, 2.5);
        ali = b->supplier("Ali Cloth");
        bilal = b->customer("Bilal Store");
        ghani = b->worker("Ghani");
        sara = b->worker("Sara", "employee", false);
        const QString power = db().tx([&] { return db().insert("expense_heads", Row{{"name", "Electricity"}}); });

        // 100 x Rs 200 + 10 x Rs 50 = Rs 20,500, the amount in the purchase list.
        purchaseId = f().purchase({.bill = "B-77", .date = "2025-03-01", .kind = "credit",
                                   .lines = {PurchaseLine{lawn, std::nullopt, 100, 20000},
                                             PurchaseLine{thread, red, 10, 5000}},
                                   .supplierId = ali});
        // Entered with a positive quantity; the list shows 5 x Rs 200 as -1,000. It has no bill
        // number, which gives a blank cell.
        f().purchase({.date = "2025-03-02", .kind = "return", .lines = {PurchaseLine{lawn, std::nullopt, 5, 20000}},
                      .notes = "torn", .supplierId = ali});
        cuttingId = f().cutting({.date = "2025-03-03", .staffId = ghani,
                                 .lines = {WorkLine{.variantId = kurtaS, .qty = 10}, WorkLine{.variantId = kurtaM, .qty = 6}}});
        // Two bundles of four make the 8 pieces. They cover the 3 moved to the shop and the 4 sold
        // from the godam afterwards.
        stitchingId = f().stitching({.date = "2025-03-04", .staffId = ghani,
                                     .lines = {WorkLine{.bundles = 2, .variantId = kurtaS, .qty = 8, .pcsPerBundle = 4}},
                                     .notes = "first lot"});
        transferId = f().transfer({.from = godam, .to = shop, .pieces = {{kurtaS, 3}}, .date = "2025-03-05",
                                   .notes = "for the shop"});
        // A POS bill belongs to a till shift, and its list shows the shift's number, so the till
        // is opened before the sale.
        f().openTill("2025-03-06", 0);
        // Paid in two ways so that the Cash and Card columns differ: 2,000 + 500 = 2,500.
        posId = f().posSale({.date = "2025-03-06", .lines = {SaleLine{kurtaS, 1, 250000, 0}}, .locationId = shop,
                             .pays = {Pay{"cash", 200000}, Pay{"card", 50000}}});
        // The last number of a sale line is the discount per piece: 4 x (1,500 - 100) = 5,600.
        saleId = f().creditSale({.customerId = bilal, .date = "2025-03-07", .lines = {SaleLine{kurtaS, 4, 150000, 10000}},
                                 .locationId = godam});
        // The same price and discount for one piece, again entered as a positive quantity; only
        // isReturn makes it count the other way.
        returnId = f().creditSale({.customerId = bilal, .date = "2025-03-08", .isReturn = true,
                                   .lines = {SaleLine{kurtaS, 1, 150000, 10000}}, .locationId = godam});
        recoveryId = f().payment({.amount = 100000, .date = "2025-03-09", .kind = "customer_receipt", .notes = "part",
                                  .party = bilal});
        // No value is given for the meter taken off, and the list shows it at the purchase rate,
        // -200. The next adjustment adds stock and states its own value, Rs 90.
        f().adjustStock({.stock = "material", .location = godam, .material = lawn, .qty = -1, .reason = "damage",
                         .date = "2025-03-10", .notes = "wet"});
        f().adjustStock({.stock = "material", .location = godam, .material = thread, .color = red, .qty = 2,
                         .value = 9000, .reason = "count", .date = "2025-03-10"});
        f().payment({.amount = 3000, .date = "2025-03-11", .kind = "wages_payment", .party = ghani});
        f().payment({.amount = 20000, .date = "2025-03-11", .bank = true, .kind = "staff_advance", .party = ghani});
        // The month is the one the salary is for. It lies before the date of payment, so the list
        // can show that the two are kept apart.
        f().salary({.amount = 2500000, .date = "2025-03-12", .month = "2025-02", .staffId = sara});
        f().payment({.amount = 500000, .date = "2025-03-13", .kind = "supplier_payment", .party = ali});
        f().payment({.amount = 123450, .date = "2025-03-14", .kind = "expense", .notes = "March bill",
                     .party = power});
        f().payment({.amount = 1000000, .date = "2025-03-15", .bank = true, .kind = "owner_capital"});
        f().payment({.amount = 50000, .date = "2025-03-15", .kind = "owner_drawing"});
        // The reason "opening" puts this document under Opening Stock instead of Stock Adjustment,
        // although both kinds read the same table.
        f().adjustStock({.stock = "ready", .location = godam, .variant = kurtaM, .qty = 3, .value = 240000,
                         .reason = "opening", .date = "2025-03-16"});
        // Dated after the sale and its return, so neither of their invoices counts it in the
        // previous balance. The second opening balance is for cash and names no party.
        f().openingBalance({.account = "1100", .amount = 70000, .date = "2025-03-17", .party = bilal});
        f().openingBalance({.account = "1000", .amount = 1500000, .date = "2025-03-17"});
    }

    // The shown texts of every row the kind lists in March 2025.
    QList<QStringList> cells(const QString& key) {
        // The empty search and the final true ask for everything in the period, void documents
        // included.
        return readDocList(db(), docConfig(key), "2025-03-01", "2025-03-31", {}, true).cells;
    }
    // The number is the second column in each of the fifteen kinds. A number that is not listed
    // gives an empty list, which then fails the comparison with the expected text.
    QStringList rowOf(const QString& key, const QString& docNo) {
        for (const QStringList& r : cells(key))
            if (r.value(1) == docNo) return r;
        return {};
    }
    // Finds a row by document id and returns an empty Row if the kind does not list it in March
    // 2025. Details and prints are called with the result, just as they would be with a row of the
    // list.
    Row listed(const QString& key, const QString& id) {
        for (const Row& r : readDocList(db(), docConfig(key), "2025-03-01", "2025-03-31", {}, true).rows)
            if (r.text("id") == id) return r;
        return {};
    }
    // Joins the cells with plain commas, although amounts and names may hold commas too:
    // "Lawn,,100,meter,200,20,000" has six cells, the last being 20,000. The result is meant for
    // comparing whole, not for splitting again.
    static QStringList sectionTexts(const DetailSection& s) {
        QStringList out;
        for (const Row& r : s.rows) {
            QStringList cells;
            for (const DocCol& c : s.columns) cells << c.show(r);
            out << cells.join(",");
        }
        return out;
    }
    static QStringList headings(const QList<DocCol>& cols) {
        QStringList out;
        for (const DocCol& c : cols) out << c.label;
        return out;
    }

    QString godam, shop, red, kurtaS, kurtaM, lawn, thread, ali, bilal, ghani, sara;
    QString purchaseId, cuttingId, stitchingId, transferId, posId, saleId, returnId, recoveryId;
};

TEST(DocKinds, FifteenKindsInMenuOrderWithTheirFieldsAndButtons) {
    struct Case {
        const char* key;
        const char* title;
        const char* group;
        const char* module;
        const char* table;
        const char* columns;
        const char* buttons;
        // Whether the kind can edit a document, open its details and print it. POS bills are the
        // one kind without an edit form, and also the one without a New button.
        bool edit, details, print;
    };
    const Case cases[] = {
        {"purchases", "Material Purchase", "Daily Work", "PURCHASE", "purchases",
         "Date|No|Type|Supplier|Materials|Bill No|Amount", "New Purchase", true, true, false},
        {"cutting", "Cutting", "Daily Work", "CUTTING", "production_docs", "Date|No|Worker|Items|Pcs|Wages",
         "New Cutting", true, true, false},
        {"stitching", "Stitching", "Daily Work", "STITCHING", "production_docs", "Date|No|Worker|Items|Pcs|Wages",
         "New Stitching", true, true, false},
        {"pos_sales", "POS Bills", "Sales", "POS", "sales", "Date|No|Till|Cashier|Customer|Pcs|Cash|Card|Total", "",
         false, true, true},
        {"sales", "Credit Sales", "Sales", "SALE", "sales", "Date|No|Type|Customer|Items|Pcs|Amount",
         "New Credit Sale|New Sale Return", true, true, true},
        {"recoveries", "Recovery", "Sales", "RECOVERY", "payments", "Date|No|Customer|Cash / Bank|Notes|Amount",
         "New Recovery", true, false, true},
        {"transfers", "Stock Transfer (STR)", "Stock", "STOCK", "transfers", "Date|No|From|To|Notes|Pcs",
         "New Transfer|Return to Godam", true, true, true},
        {"adjustments", "Stock Adjustment", "Stock", "STOCK", "adjustments",
         "Date|No|Type|Item|Location|Reason|Notes|Qty|Cost", "New Adjustment", true, false, false},
        {"worker_payments", "Wages & Advances", "Wages & Payments", "WAGES", "payments",
         "Date|No|Type|Worker|Cash / Bank|Notes|Advance Cut|Amount", "New Wages Payment|New Advance", true, false,
         false},
        {"salaries", "Salaries", "Wages & Payments", "WAGES", "salaries", "Date|No|Employee|Month|Amount",
         "New Salary", true, false, false},
        {"supplier_payments", "Supplier Payments", "Wages & Payments", "PAYMENT", "payments",
         "Date|No|Supplier|Cash / Bank|Notes|Amount", "New Supplier Payment", true, false, false},
        {"expenses", "Expenses", "Wages & Payments", "PAYMENT", "payments",
         "Date|No|Expense Head|Cash / Bank|Notes|Amount", "New Expense", true, false, false},
        {"owner_cash", "Owner Cash", "Wages & Payments", "PAYMENT", "payments", "Date|No|Type|Cash / Bank|Notes|Amount",
         "New Owner Cash In|New Owner Withdrawal", true, false, false},
        {"opening_stock", "Opening Stock", "Setup", "OPENING", "adjustments", "Date|No|Type|Item|Location|Qty|Cost",
         "New Opening Stock", true, false, false},
        {"opening_balances", "Opening Balances", "Setup", "OPENING", "opening_balances", "Date|No|Type|Name|Amount",
         "New Opening Balance", true, false, false},
    };
    const QList<DocConfig>& kinds = docConfigs();
    // A fatal check, because the loop below uses the same index for both lists. Comparing by
    // position also pins the menu order.
    ASSERT_EQ(kinds.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const DocConfig& k = kinds[int(i)];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(k.key, c.key);
        EXPECT_EQ(k.title, c.title);
        EXPECT_EQ(k.group, c.group);
        EXPECT_EQ(k.module, c.module);
        EXPECT_EQ(k.table, c.table);
        QStringList cols;
        for (const DocCol& col : k.columns) cols << col.label;
        EXPECT_EQ(cols.join("|"), c.columns);
        // A kind without New buttons gives an empty join, which matches the empty text in the
        // table.
        QStringList buttons;
        for (const NewForm& n : k.newForms) buttons << n.label;
        EXPECT_EQ(buttons.join("|"), c.buttons);
        // Only the presence of the function is tested here; what it returns is checked in the next
        // test.
        EXPECT_EQ(bool(k.editForm), c.edit);
        EXPECT_EQ(bool(k.details), c.details);
        EXPECT_EQ(bool(k.print), c.print);
        // The period must close the statement, because the readers bind the two dates to it and
        // put their ORDER BY straight behind it. That is also why the statement may not bring an
        // order of its own.
        EXPECT_TRUE(k.listSql.endsWith("d.doc_date BETWEEN ? AND ?"));
        EXPECT_FALSE(k.listSql.contains("ORDER BY"));
    }
}

TEST(DocKinds, FormsAreAskedWithTheArgumentsOfTheirKind) {
    // The button is an index into newForms in the order shown on the page: for sales, 0 is the
    // sale and 1 the return.
    auto reqOf = [](const char* key, int button) { return docConfig(key).newForms[button].request; };
    EXPECT_EQ(reqOf("cutting", 0).args.stage, "cutting");
    // Cutting and stitching are told apart by the stage argument, not by the form class.
    EXPECT_EQ(reqOf("stitching", 0).form, FormClass::production);
    EXPECT_EQ(reqOf("stitching", 0).args.stage, "stitching");
    EXPECT_FALSE(reqOf("sales", 0).args.isReturn);
    EXPECT_TRUE(reqOf("sales", 1).args.isReturn);
    EXPECT_FALSE(reqOf("transfers", 0).args.toGodam);
    EXPECT_TRUE(reqOf("transfers", 1).args.toGodam);
    EXPECT_EQ(reqOf("worker_payments", 0).args.paymentKind, "wages_payment");
    EXPECT_EQ(reqOf("worker_payments", 1).args.paymentKind, "staff_advance");
    EXPECT_EQ(reqOf("owner_cash", 1).args.paymentKind, "owner_drawing");
    EXPECT_FALSE(reqOf("adjustments", 0).args.opening);
    EXPECT_TRUE(reqOf("opening_stock", 0).args.opening);
    EXPECT_EQ(reqOf("opening_balances", 0).form, FormClass::openingBalance);
    // A form for a new document carries no row; the presence of a row is what marks an edit.
    EXPECT_FALSE(reqOf("salaries", 0).args.row.has_value());

    // Edits carry the row; a sale return and the payment kind come from it,
    // a transfer back to the godam opens as any transfer.
    const Row ret{{"id", "r1"}, {"kind", "return"}};
    const FormRequest sale = docConfig("sales").editForm(ret);
    EXPECT_EQ(sale.form, FormClass::sale);
    EXPECT_TRUE(sale.args.isReturn);
    ASSERT_TRUE(sale.args.row.has_value());
    EXPECT_EQ(sale.args.row->text("id"), "r1");
    EXPECT_FALSE(docConfig("sales").editForm(Row{{"kind", "credit"}}).args.isReturn);
    EXPECT_FALSE(docConfig("transfers").editForm(Row{{"id", "t"}}).args.toGodam);
    const FormRequest pay = docConfig("worker_payments").editForm(Row{{"kind", "staff_advance"}});
    EXPECT_EQ(pay.form, FormClass::payment);
    EXPECT_EQ(pay.args.paymentKind, "staff_advance");
    // Opening stock and the production stage are fixed by the kind, so even an empty row gives the
    // right arguments.
    EXPECT_TRUE(docConfig("opening_stock").editForm(Row{}).args.opening);
    EXPECT_EQ(docConfig("stitching").editForm(Row{}).args.stage, "stitching");
}

TEST(DocKinds, ShowTurnsEachKindOfValueIntoItsText) {
    struct Case {
        C kind;
        QVariant value;
        const char* shown;
    };
    // Money and rates are stored as paisa: 123450 becomes 1,234.50, while a whole amount such as
    // -100 drops its decimals and becomes -1. An empty value is blank as text but 0 as money or
    // quantity. Text passes through unchanged, markup included.
    const Case cases[] = {
        {C::text, QVariant(), ""},
        {C::text, QString("<b>x</b>"), "<b>x</b>"},
        {C::text, qint64(7), "7"},
        {C::date, QString("2025-03-07"), "07-Mar-2025"},
        {C::money, QVariant(), "0"},
        {C::money, qint64(123450), "1,234.50"},
        {C::money, qint64(-100), "-1"},
        {C::money, 1234.9, "12.34"},  // a real is cut toward zero
        {C::money, -1234.9, "-12.34"},
        {C::rate, qint64(333), "3.33"},
        {C::qty, QVariant(), "0"},
        {C::qty, 2.0, "2"},
        {C::qty, 2.5, "2.5"},
        {C::qty, qint64(-3), "-3"},
        {C::num, 0.125, "0.125"},
    };
    for (const Case& c : cases) {
        const DocCol col{"v", "V", c.kind};
        EXPECT_EQ(col.show(Row{{"v", c.value}}), c.shown) << c.value.toString().toStdString();
    }
    // A key that the row does not have at all is treated like an empty value.
    EXPECT_EQ(DocCol({"missing", "M", C::money}).show(Row{}), "0");
    // Only money and qty are summed; every kind but text and date is numeric.
    for (C k : {C::text, C::date, C::money, C::rate, C::qty, C::num}) {
        const DocCol col{"v", "V", k};
        // A rate is numeric but not summed, since adding up prices per piece or meter gives no
        // useful total.
        EXPECT_EQ(col.summed(), k == C::money || k == C::qty);
        EXPECT_EQ(col.numeric(), k != C::text && k != C::date);
    }
}

TEST(DocKinds, ConstantTablesAndDocumentTypes) {
    ASSERT_EQ(docTypeLabels().size(), 19);
    EXPECT_EQ(docTypeLabels().first().first, "EXP");
    EXPECT_EQ(docTypeLabels().last().second, "Stock Transfer");
    // The type is read from the part before the first "-", so TIL-A-1-2 is found under TIL however
    // many parts follow. An unknown prefix and an empty number give no label rather than an error.
    const QList<QPair<const char*, std::optional<QString>>> types{
        {"ADJ-A-00001", QString("Adjustment / Opening")},
        {"PRT-B7-00012", QString("Purchase Return")},
        {"POS", QString("POS Sale")},  // no "-": the whole number is the prefix
        {"TIL-A-1-2", QString("Till Closing")},
        {"XYZ-A-00001", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [no, label] : types) EXPECT_EQ(docTypeLabel(no), label) << no;

    QStringList kinds;
    // The labels are joined in table order, so the comparison also notices a kind that has only
    // changed its place.
    for (const PaymentKindLabel& k : paymentKindLabels()) kinds << k.kind + "=" + k.label;
    EXPECT_EQ(dump(kinds),
              "customer_receipt=Recovery | supplier_payment=Supplier Payment | staff_advance=Advance | "
              "wages_payment=Wages Payment | expense=Expense | owner_capital=Owner Cash In | "
              "owner_drawing=Owner Withdrawal");
    // An expense names its expense head as the party, while an owner withdrawal has no party and
    // so no table to choose one from.
    EXPECT_EQ(paymentKindLabel("expense")->partyColumn, QString("expense_head_id"));
    EXPECT_FALSE(paymentKindLabel("owner_drawing")->partyTable.has_value());
    QStringList accounts;
    for (const OpeningAccount& a : openingAccounts()) accounts << a.code + "=" + a.label;
    EXPECT_EQ(dump(accounts),
              "1000=Cash in hand | 1010=Bank balance | 1100=Customer owes us | 2000=We owe supplier | "
              "2100=Wages due to worker | 1300=Advance with worker");
    EXPECT_EQ(adjustReasons().size(), 3);
    EXPECT_EQ(adjustReasons()[0].second, "Damaged / Lost");
}

TEST_F(SeededUnit, EachKindListsItsDocumentsWithTheirColumnsInOrder) {
    struct Case {
        const char* key;
        const char* docNo;
        // The texts as shown, joined by dump(). The customer cell of the POS bill is a single
        // space, because the query joins walk-in name and phone with a space even when both are
        // empty; this gives the three spaces between the bars.
        const char* cells;
        // The number of all rows the kind lists in March, not just the one compared. Kinds with
        // two rows appear twice in the table, once for each document.
        int rows;
    };
    // Wages: cutting 16 pcs x Rs 5, stitching 8 x Rs 8. Sale: 4 x (1500 - 100).
    const Case cases[] = {
        {"purchases", "PUR-A-00001", "01-Mar-2025 | PUR-A-00001 | Credit | Ali Cloth | Lawn, Thread, fine | B-77 | 20,500", 2},
        {"purchases", "PRT-A-00001", "02-Mar-2025 | PRT-A-00001 | Return | Ali Cloth | Lawn |  | -1,000", 2},
        {"cutting", "CUT-A-00001", "03-Mar-2025 | CUT-A-00001 | Ghani | Kurta | 16 | 80", 1},
        {"stitching", "STC-A-00001", "04-Mar-2025 | STC-A-00001 | Ghani | Kurta | 8 | 64", 1},
        {"pos_sales", "POS-A-00001",
         "06-Mar-2025 | POS-A-00001 | TIL-A-00001 | Administrator |   | 1 | 2,000 | 500 | 2,500", 1},
        {"sales", "SAL-A-00001", "07-Mar-2025 | SAL-A-00001 | Sale | Bilal Store | Kurta | 4 | 5,600", 2},
        {"sales", "SRT-A-00001", "08-Mar-2025 | SRT-A-00001 | Return | Bilal Store | Kurta | -1 | -1,400", 2},
        {"recoveries", "REC-A-00001", "09-Mar-2025 | REC-A-00001 | Bilal Store | Cash | part | 1,000", 1},
        {"transfers", "STR-A-00001", "05-Mar-2025 | STR-A-00001 | Godam | Shop | for the shop | 3", 1},
        {"adjustments", "ADJ-A-00001", "10-Mar-2025 | ADJ-A-00001 | Material | Lawn | Godam | Damaged / Lost | wet | -1 | -200", 2},
        {"adjustments", "ADJ-A-00002",
         "10-Mar-2025 | ADJ-A-00002 | Material | Thread, fine  Red | Godam | Physical Count |  | 2 | 90", 2},
        {"worker_payments", "WGP-A-00001", "11-Mar-2025 | WGP-A-00001 | Wages Payment | Ghani | Cash |  | 0 | 30", 2},
        {"worker_payments", "ADV-A-00001", "11-Mar-2025 | ADV-A-00001 | Advance | Ghani | Bank |  | 0 | 200", 2},
        {"salaries", "SLR-A-00001", "12-Mar-2025 | SLR-A-00001 | Sara | 2025-02 | 25,000", 1},
        {"supplier_payments", "SPY-A-00001", "13-Mar-2025 | SPY-A-00001 | Ali Cloth | Cash |  | 5,000", 1},
        {"expenses", "EXP-A-00001", "14-Mar-2025 | EXP-A-00001 | Electricity | Cash | March bill | 1,234.50", 1},
        {"owner_cash", "CAP-A-00001", "15-Mar-2025 | CAP-A-00001 | Owner Cash In | Bank |  | 10,000", 2},
        {"owner_cash", "DRW-A-00001", "15-Mar-2025 | DRW-A-00001 | Owner Withdrawal | Cash |  | 500", 2},
        {"opening_stock", "ADJ-A-00003", "16-Mar-2025 | ADJ-A-00003 | Ready Goods | Kurta  Red  M | Godam | 3 | 2,400", 1},
        {"opening_balances", "OPN-A-00001", "17-Mar-2025 | OPN-A-00001 | Customer owes us | Bilal Store | 700", 2},
        {"opening_balances", "OPN-A-00002", "17-Mar-2025 | OPN-A-00002 | Cash in hand |  | 15,000", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(cells(c.key).size(), c.rows);
        EXPECT_EQ(dump(rowOf(c.key, c.docNo)), c.cells);
    }
}

TEST_F(SeededUnit, ListsAreNewestFirstAndReadOnlyTheirPeriod) {
    // Two documents of one date: the later made comes first.
    QStringList order;
    // Both payments are dated 11 March and the wages payment was made first, so only the time of
    // creation can put the advance on top.
    for (const QStringList& r : cells("worker_payments")) order << r[1];
    EXPECT_EQ(dump(order), "ADV-A-00001 | WGP-A-00001");
    order.clear();
    for (const QStringList& r : cells("sales")) order << r[1];
    EXPECT_EQ(dump(order), "SRT-A-00001 | SAL-A-00001");
    // Both days of the period are included; a reversed period lists nothing.
    const DocConfig& sales = docConfig("sales");
    EXPECT_EQ(readDocList(db(), sales, "2025-03-07", "2025-03-07", {}, false).rows.size(), 1);
    EXPECT_EQ(readDocList(db(), sales, "2025-03-08", "2025-03-31", {}, false).rows.size(), 1);
    // No date lies between a later first day and an earlier last day, so the result is empty and
    // not an error.
    EXPECT_EQ(readDocList(db(), sales, "2025-03-09", "2025-03-07", {}, false).rows.size(), 0);
    EXPECT_EQ(readDocList(db(), sales, "2025-03-07", "2025-03-08", {}, false).rows.size(), 2);
}

// The list statements as each row once worked its lines and payments out:
// a subquery per row. The lists read the same rows, in the same order, from
// one grouped statement per part instead.
TEST_F(SeededUnit, ListRowsEqualTheStatementsWithASubqueryPerRow) {
    // More of what the parts add up: two items on one sale, the second one
    // first by name; a card-only bill; a void bill; documents without lines.
    const QString abayaItem = b->item("Abaya", 400, 900);
    // The recipe gives the new item a material for the cutting further down.
    b->recipe(abayaItem, lawn, 3);
    // The size was created inside seed() and its id was not kept, so it is looked up by name.
    const QString abaya = b->variant(abayaItem, db().scalar("SELECT id FROM sizes WHERE name = 'S'").toString(), red);
    // Five pieces come into stock without any production, enough for the two sold on the 18th.
    f().adjustStock({.stock = "ready", .location = godam, .variant = abaya, .qty = 5, .value = 200000,
                     .reason = "opening", .date = "2025-03-16"});
    // Kurta stands on two of the three lines. The list must name it once, while all pieces still
    // add up: 1 + 2 + 1 = 4.
    f().creditSale({.customerId = bilal, .date = "2025-03-18",
                    .lines = {SaleLine{kurtaM, 1, 150000, 0}, SaleLine{abaya, 2, 90000, 0}, SaleLine{kurtaM, 1, 140000, 0}},
                    .locationId = godam});
    // Without any cash payment the Cash column has to be 0 rather than empty.
    f().posSale({.date = "2025-03-06", .lines = {SaleLine{kurtaS, 1, 250000, 0}}, .locationId = shop,
                 .pays = {Pay{"card", 250000}}});
    // A bill with a negative piece and a negative payment, voided right after. Neither statement
    // filters on void, so it has to appear in both results with the same signs.
    const QString voided = f().posSale({.date = "2025-03-06", .lines = {SaleLine{kurtaS, -1, 250000, 0}},
                                        .locationId = shop, .pays = {Pay{"cash", -250000}}});
    f().voidDoc("sales", voided);
    // Two items in one production document, so that its names and its pieces are gathered from
    // more than one line.
    f().cutting({.date = "2025-03-18", .staffId = ghani,
                 .lines = {WorkLine{.variantId = abaya, .qty = 2}, WorkLine{.variantId = kurtaS, .qty = 1}}});

    // Builds a subquery that lists distinct names with commas between them. The first marker is
    // the name column, the second the FROM part with its joins and condition.
    const QString names = QStringLiteral("(SELECT group_concat(n, ', ') FROM (SELECT DISTINCT %1 AS n %2))");
    // Both markers are filled in one pass, so the %1 inside the second text survives. It is filled
    // later with the table of lines, as in items.arg("production_lines").
    const QString items = names.arg("i.name", "FROM %1 l JOIN variants v ON v.id = l.variant_id "
                                              "JOIN items i ON i.id = v.item_id WHERE l.doc_id = d.id");
    // For each kind, the columns that take the place of the empty ones in its list query. They
    // must have the same names and order as those, because keys are compared as well as values.
    const QList<QPair<QString, QString>> perRow{
        {"purchases", ", " + names.arg("m.name", "FROM purchase_lines l JOIN materials m ON m.id = l.material_id "
                                                 "WHERE l.doc_id = d.id") + " AS items"},
        {"cutting", ", (SELECT SUM(l.qty) FROM production_lines l WHERE l.doc_id = d.id) AS qty, " +
                        items.arg("production_lines") + " AS items"},
        {"stitching", ", (SELECT SUM(l.qty) FROM production_lines l WHERE l.doc_id = d.id) AS qty, " +
                          items.arg("production_lines") + " AS items"},
        {"transfers", ", (SELECT SUM(l.qty) FROM transfer_lines l WHERE l.doc_id = d.id) AS qty"},
    };
    // The sales lists take pieces and payments from the kept totals: the
    // statements they once were, whole.
    const QString unitPeriod = " d.unit_id = (SELECT value FROM local_settings WHERE key = 'unit_id') "
                               "AND d.doc_date BETWEEN ? AND ?";
    // These two kinds read the kept totals through a join, so swapping a few columns is not enough
    // and the entire statement is written out.
    const QList<QPair<QString, QString>> whole{
        {"pos_sales",
         "SELECT d.*, s.doc_no AS till, u.full_name AS cashier, "
         "COALESCE(d.walkin_name, '') || ' ' || COALESCE(d.walkin_phone, '') AS party, "
         "(SELECT SUM(l.qty) FROM sale_lines l WHERE l.doc_id = d.id) AS qty, "
         "(SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p WHERE p.doc_id = d.id AND p.method = 'cash') AS cash, "
         "(SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p WHERE p.doc_id = d.id AND p.method <> 'cash') AS card "
         "FROM sales d JOIN pos_shifts s ON s.id = d.shift_id JOIN users u ON u.id = s.user_id "
         "WHERE d.kind = 'pos' AND" + unitPeriod},
        {"sales",
         "SELECT d.*, c.name AS party, CASE d.kind WHEN 'credit' THEN 'Sale' ELSE 'Return' END AS kind_name, "
         "w.name AS location, CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END AS net, "
         "(SELECT CASE d.kind WHEN 'return' THEN -SUM(l.qty) ELSE SUM(l.qty) END FROM sale_lines l "
         "WHERE l.doc_id = d.id) AS qty, " + items.arg("sale_lines") + " AS items "
         "FROM sales d JOIN customers c ON c.id = d.customer_id JOIN locations w ON w.id = d.location_id "
         "WHERE d.kind IN ('credit', 'return') AND" + unitPeriod},
    };
    // Collects each kind that gets figures from parts or from the kept totals. The set must equal
    // the kinds compared below, so a kind that starts using either fails here until it has a
    // statement to be compared with. Both lists are sorted because their order does not matter.
    QStringList withParts;
    for (const DocConfig& k : docConfigs())
        if (!k.listParts.isEmpty() || k.listSql.contains("sale_totals")) withParts << k.key;
    QStringList covered;
    for (const auto& [key, columns] : perRow) covered << key;
    for (const auto& [key, sql] : whole) covered << key;
    std::sort(withParts.begin(), withParts.end());
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(withParts, covered);

    // Runs the per-row statement and the list's own reader over the same period and compares them
    // row by row. A fatal check inside leaves only this lambda, so the remaining kinds are still
    // compared.
    auto compare = [&](const QString& key, const QString& sql) {
        const DocConfig& k = docConfig(key);
        // The whole month, the single day that holds the POS bills, and a month without documents.
        for (const auto& [first, last] : {std::pair{"2025-03-01", "2025-03-31"}, {"2025-03-06", "2025-03-06"},
                                          {"2025-04-01", "2025-04-30"}}) {
            // The order is the one the lists use. Without it, equal rows in a different order
            // would look like differences.
            const Rows want = db().query(sql + " ORDER BY d.doc_date DESC, d.created_at DESC", {first, last});
            const Rows got = readDocRows(db(), k, first, last);
            ASSERT_EQ(got.size(), want.size()) << key.toStdString();
            for (qsizetype r = 0; r < want.size(); ++r) {
                // Names first, then values: the columns must match in number and order too.
                EXPECT_EQ(got[r].keys(), want[r].keys()) << key.toStdString();
                EXPECT_EQ(got[r].values(), want[r].values()) << key.toStdString() << " row " << r;
            }
            // What the page keeps: the same rows, with its own columns only.
            const Rows listed = readDocListRows(db(), k, first, last);
            ASSERT_EQ(listed.size(), want.size()) << key.toStdString();
            // Only the keys the list row has are looked up, since it is allowed to hold fewer than
            // the full statement.
            for (qsizetype r = 0; r < want.size(); ++r)
                for (const QString& column : listed[r].keys())
                    EXPECT_EQ(listed[r].value(column), want[r].value(column))
                        << key.toStdString() << " row " << r << " " << column.toStdString();
        }
    };

    for (const auto& [key, columns] : perRow) {
        const DocConfig& k = docConfig(key);
        // The list query with its parts' columns worked out per row.
        QString placeholders;
        // Rebuilds the text with which the list query reserves a column for each part: ", NULL AS
        // name" where the part gives no starting value, otherwise that value, in the order of the
        // parts.
        for (const DocListPart& part : k.listParts)
            for (const auto& [name, value] : part.columns)
                placeholders += ", " + (value.isNull() ? QString("NULL") : value.toString()) + " AS " + name;
        QString sql = k.listSql;
        // A replacement that finds nothing changes nothing and reports nothing. This check makes
        // sure that the reserved columns really stand right before the FROM, so that the statement
        // compared is the one with subqueries.
        ASSERT_TRUE(sql.contains(placeholders + " FROM " + k.table + " d")) << key.toStdString();
        sql.replace(placeholders, columns);
        compare(key, sql);
    }
    for (const auto& [key, sql] : whole) compare(key, sql);
    const Row bill = readDocRows(db(), docConfig("sales"), "2025-03-18", "2025-03-18").first();
    EXPECT_EQ(bill.text("items"), "Kurta, Abaya");  // in the order of their first line
    // All three lines count, 1 + 2 + 1, although only two names are shown.
    EXPECT_EQ(bill.integer("qty"), 4);
}

// The page keeps each row's list columns only; what acts on a row reads it
// whole again.
TEST_F(SeededUnit, ListsKeepTheirColumnsAndActionsReadTheWholeRow) {
    for (const DocConfig& k : docConfigs()) {
        SCOPED_TRACE(k.key.toStdString());
        DocList list(k);
        list.read(db(), "2025-03-01", "2025-03-31");
        // Read directly for the same period, as the measure for both the short rows and the rows
        // read again.
        const Rows whole = readDocRows(db(), k, "2025-03-01", "2025-03-31");
        ASSERT_EQ(list.rows().size(), whole.size());
        for (qsizetype r = 0; r < whole.size(); ++r) {
            const QStringList keys = list.rows()[r].keys();
            // Needed in every kind, whether or not a column shows them: the id finds the document
            // again, and is_void tells a void document from a live one.
            for (const QString& need : {QString("id"), QString("doc_no"), QString("doc_date"), QString("is_void")})
                EXPECT_TRUE(keys.contains(need)) << need.toStdString();
            for (const DocCol& c : k.columns) EXPECT_TRUE(keys.contains(c.key)) << c.key.toStdString();
            // Starts from the short row and must return the same columns and values as the full
            // read, in the same order.
            const Row full = list.fullRow(db(), list.rows()[r]);
            EXPECT_EQ(full.keys(), whole[r].keys());
            EXPECT_EQ(full.values(), whole[r].values());
        }
    }
    // A bill's list row leaves out what only its print needs.
    DocList bills(docConfig("pos_sales"));
    bills.read(db(), "2025-03-01", "2025-03-31");
    ASSERT_FALSE(bills.rows().isEmpty());
    // If the short row had this field, the list would be holding more than it shows, and the next
    // line would prove nothing about reading again.
    EXPECT_FALSE(bills.rows().first().contains("tendered"));
    EXPECT_TRUE(bills.fullRow(db(), bills.rows().first()).contains("tendered"));
}

TEST_F(SeededUnit, ListQueriesServeThePeriodFromAnIndexWithoutStatistics) {
    // Returns SQLite's plan as text, one step per line. The two dates are bound because both the
    // list statements and their parts expect them.
    auto planOf = [&](const QString& sql) {
        QStringList plan;
        for (const Row& r : db().query("EXPLAIN QUERY PLAN " + sql, {"2025-03-01", "2025-03-31"}))
            plan << r.text("detail");
        return plan.join("\n");
    };
    for (const DocConfig& k : docConfigs()) {
        // The plan must narrow the documents by unit and by a date range in the index itself. The
        // open middle part allows further equal columns between the two, and the question marks
        // are escaped since they are literal in the plan.
        const QRegularExpression period("SEARCH d USING INDEX ix_" + k.table +
                                        "_1 \\(unit_id=.*doc_date>\\? AND doc_date<\\?\\)");
        // Planned together with the order the lists use, because the sorting can influence which
        // index SQLite picks.
        const QString text = planOf(k.listSql + " ORDER BY d.doc_date DESC, d.created_at DESC");
        EXPECT_TRUE(text.contains(period)) << k.key.toStdString() << "\n" << text.toStdString();
        // A sale's kept totals are found by their whole key.
        if (k.listSql.contains("JOIN sale_totals t")) {
            // All three key columns are given as equal, so each sale leads to one entry of the
            // totals instead of a range.
            EXPECT_TRUE(text.contains("SEARCH t USING PRIMARY KEY (unit_id=? AND doc_date=? AND doc_id=?)"))
                << k.key.toStdString() << "\n" << text.toStdString();
        }
        // The parts start from the same documents and find their lines or
        // payments by document.
        for (const DocListPart& part : k.listParts) {
            const QString p = planOf(part.sql);
            // Such a part never touches the document table, so the checks after it do not apply
            // and the loop moves on.
            if (part.sql.contains("FROM sale_totals t WHERE")) {
                // Kept totals of the period: one range of their key.
                EXPECT_TRUE(p.contains("SEARCH t USING PRIMARY KEY (unit_id=? AND doc_date>? AND doc_date<?)"))
                    << p.toStdString();
                continue;
            }
            EXPECT_TRUE(p.contains(period)) << k.key.toStdString() << "\n" << p.toStdString();
            // The aliases l and p stand for the lines and the payments. Each must be reached by
            // document id, so the work grows with the documents in the period and not with the
            // whole table.
            EXPECT_TRUE(p.contains(QRegularExpression("SEARCH [lp] USING INDEX ix_\\w+_1 \\(doc_id=\\?\\)")))
                << k.key.toStdString() << "\n" << p.toStdString();
            // One scan anywhere in the part would read a table or an intermediate result from end
            // to end.
            EXPECT_FALSE(p.contains("SCAN")) << k.key.toStdString() << "\n" << p.toStdString();
        }
    }
}

TEST_F(SeededUnit, TotalsCountAndAddOnlyLiveShownRows) {
    // Taken before anything is voided and compared at the end.
    const QString sale = listed("sales", saleId).text("doc_no");
    const DocConfig& sales = docConfig("sales");
    // Gives the totals as one text, such as "Entries 2 | Pcs 3", for a choice of showing void rows
    // and a search.
    auto totals = [&](bool showVoid, const QString& search) {
        QStringList out;
        for (const auto& [label, value] : readDocList(db(), sales, "2025-03-01", "2025-03-31", search, showVoid).totals)
            out << label + " " + value;
        return dump(out);
    };
    // The return counts as an entry but is subtracted: 4 - 1 = 3 pieces and 5,600 - 1,400 = 4,200.
    EXPECT_EQ(totals(false, {}), "Entries 2 | Pcs 3 | Amount 4,200");
    // The search limits the totals as well as the rows, so only the return is left, with its
    // negative figures.
    EXPECT_EQ(totals(false, "return"), "Entries 1 | Pcs -1 | Amount -1,400");
    f().voidDoc("sales", returnId);
    EXPECT_EQ(totals(false, {}), "Entries 1 | Pcs 4 | Amount 5,600");
    // Showing void documents brings the return back as a row, as the next check confirms with 2
    // rows, but the totals stay those of the live sale.
    EXPECT_EQ(totals(true, {}), "Entries 1 | Pcs 4 | Amount 5,600");
    EXPECT_EQ(readDocList(db(), sales, "2025-03-01", "2025-03-31", {}, true).rows.size(), 2);
    EXPECT_EQ(sale, "SAL-A-00001");

    // Material quantities add up to three decimals, not to float noise.
    const DocConfig& adj = docConfig("adjustments");
    // As doubles, 0.1 + 0.2 is 0.30000000000000004, so the total must be rounded before it is
    // shown.
    for (double q : {0.1, 0.2}) {
        f().adjustStock({.stock = "material", .location = godam, .material = lawn, .qty = q, .value = 100,
                         .reason = "count", .date = "2025-03-18"});
    }
    const TotalItems t = readDocList(db(), adj, "2025-03-18", "2025-03-18", {}, false).totals;
    // The first total is the number of entries; the quantity comes second.
    EXPECT_EQ(t.value(1).second, "0.3");
}

TEST_F(SeededUnit, DetailsOfPurchaseProductionSaleAndTransfer) {
    const QList<DetailSection> purchase = purchaseDetails(*app, listed("purchases", purchaseId));
    ASSERT_EQ(purchase.size(), 1);
    EXPECT_EQ(purchase[0].title, "Materials");
    EXPECT_EQ(dump(headings(purchase[0].columns)), "Material | Color | Qty | Unit | Rate | Amount");
    // The rate is per unit: 100 x 200 = 20,000 and 10 x 50 = 500. Lawn has no color, hence the
    // empty second cell.
    EXPECT_EQ(dump(sectionTexts(purchase[0])), "Lawn,,100,meter,200,20,000 | Thread, fine,Red,10,cone,50,500");

    const QList<DetailSection> cut = productionDetails(*app, listed("cutting", cuttingId));
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].title, "Pieces");
    EXPECT_EQ(dump(headings(cut[0].columns)), "Item | Color | Size | Bundles | Pcs | Rate | Wages | Cost / pc");
    // A piece costs 2.5 m of Lawn at Rs 200 and its wages of Rs 5.
    EXPECT_EQ(dump(sectionTexts(cut[0])), "Kurta,Red,S,,10,5,50,505 | Kurta,Red,M,,6,5,30,505");
    EXPECT_EQ(cut[1].title, "Material used");
    EXPECT_EQ(dump(headings(cut[1].columns)), "Material | Color | By Recipe | Used | Unit | Value");
    // The recipe asks for 16 x 2.5 = 40 meters. The cutting names no other usage, so the same 40
    // is used, worth 40 x 200 = 8,000.
    EXPECT_EQ(dump(sectionTexts(cut[1])), "Lawn,,40,40,meter,8,000");

    const QList<DetailSection> stitch = productionDetails(*app, listed("stitching", stitchingId));
    // The cost carries on from the cutting: 505 plus Rs 8 for stitching makes 513. The bundles are
    // shown as their number times the pieces in each.
    EXPECT_EQ(dump(sectionTexts(stitch[0])), "Kurta,Red,S,2 x 4,8,8,64,513");
    // Stitching used no material here. The section is still returned, only without rows, so its
    // position does not change.
    EXPECT_TRUE(stitch[1].rows.isEmpty());

    const QList<DetailSection> sale = saleDetails(*app, listed("sales", returnId));
    ASSERT_EQ(sale.size(), 1);
    EXPECT_EQ(sale[0].title, "Items");
    EXPECT_EQ(dump(headings(sale[0].columns)), "Item | Color | Size | Pcs | Rate | Disc / pc | Amount");
    EXPECT_EQ(dump(sectionTexts(sale[0])), "Kurta,Red,S,1,1,500,100,1,400");  // a return's pieces are positive
    // POS bills and credit sales share one function for their details.
    EXPECT_EQ(dump(sectionTexts(saleDetails(*app, listed("pos_sales", posId))[0])), "Kurta,Red,S,1,2,500,0,2,500");

    const QList<DetailSection> moved = transferDetails(*app, listed("transfers", transferId));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].title, "Pieces");
    EXPECT_EQ(dump(headings(moved[0].columns)), "Item | Color | Size | Pcs");
    EXPECT_EQ(dump(sectionTexts(moved[0])), "Kurta,Red,S,3");
}

TEST_F(SeededUnit, CostPerPieceIsCutToWholePaisa) {
    // Three pieces costing Rs 10 in all: 333 paisa each.
    const QString shirt = b->item("Shirt", 0, 0);
    // The shirt has no wages for either stage, so its cost is material alone and the division
    // below stays easy to follow.
    const QString v = b->variant(shirt, b->size("L", 3), red);
    const QString cloth = b->material("Cloth");
    b->recipe(shirt, cloth, 1);
    f().purchase({.date = "2025-03-18", .kind = "cash", .lines = {PurchaseLine{cloth, std::nullopt, 4, 250}}});
    // Four meters are used although the recipe asks for three: 4 x 250 = 1,000 paisa, a total that
    // three pieces cannot share evenly.
    const QString id = f().cutting({.date = "2025-03-18", .staffId = ghani, .lines = {WorkLine{.variantId = v, .qty = 3}},
                                    .actualUsed = {{MaterialKey{std::nullopt, cloth}, 4}}});
    const Row line = db().first("SELECT cost, qty FROM production_lines WHERE doc_id = ?", {id}).value();
    // The line keeps the total cost. Checking it first shows that 3.33 comes from the division,
    // 1000 / 3 = 333 paisa with the rest dropped, and not from a different total.
    ASSERT_EQ(line.integer("cost"), 1000);
    EXPECT_EQ(sectionTexts(productionDetails(*app, listed("cutting", id))[0]).value(0), "Shirt,Red,L,,3,0,0,3.33");
}

TEST_F(SeededUnit, PrintsHandTheirPdfToThePrintService) {
    FakePrintService fake;
    app->registry().setPrintService(&fake);
    struct Case {
        const char* key;
        QString id;
        const char* job;
        PrintFormat format;
        QStringList texts;
    };
    // One print function serves sales and returns and picks the heading from the row, so the sales
    // kind appears twice. Receipts go on the 80 roll, the other papers on A4.
    const Case cases[] = {
        {"pos_sales", posId, "Receipt POS-A-00001", PrintFormat::roll80, {"DUPLICATE COPY", "NET TOTAL"}},
        {"sales", saleId, "SAL-A-00001", PrintFormat::a4, {"INVOICE", "Previous balance", "New balance"}},
        {"sales", returnId, "SRT-A-00001", PrintFormat::a4, {"SALE RETURN"}},
        {"recoveries", recoveryId, "REC-A-00001", PrintFormat::a4, {"PAYMENT RECEIPT", "Amount received"}},
        {"transfers", transferId, "STR-A-00001", PrintFormat::a4, {"STOCK TRANSFER (STR)", "Sent by"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The fake gathers jobs across the whole loop, so it is emptied for each case to make sure
        // that exactly one is added.
        fake.jobs.clear();
        const DocConfig& k = docConfig(c.key);
        k.print(*app, listed(c.key, c.id));
        ASSERT_EQ(fake.jobs.size(), 1);
        const FakePrintService::Job& job = fake.jobs[0];
        // No receipt printer has been chosen in this unit, so even the receipt goes through the
        // dialog.
        EXPECT_FALSE(job.direct);
        EXPECT_EQ(job.name, c.job);
        EXPECT_EQ(job.format, c.format);
        ASSERT_TRUE(job.pdf.startsWith("%PDF"));
        // Reads the text back out of the finished PDF, so the words are checked as they were laid
        // out on the page.
        const QString text = PdfProbe(job.pdf).text();
        for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(SeededUnit, ASaleReturnNoteTakesTheReturnOffThePreviousBalance) {
    FakePrintService fake;
    app->registry().setPrintService(&fake);
    // Before the return: the sale's 5,600 (the opening balance is dated later).
    printInvoice(*app, listed("sales", returnId));
    ASSERT_EQ(fake.jobs.size(), 1);
    // Collapsing line breaks and runs of spaces lets a label and its amount be found as one
    // phrase, wherever the layout put them.
    const QString text = PdfProbe(fake.jobs[0].pdf).text().simplified();
    EXPECT_TRUE(text.contains("Previous balance 5,600")) << text.toStdString();
    // 5,600 - 1,400 = 4,200. The recovery of 1,000 is dated a day after the return and is not
    // taken off here.
    EXPECT_TRUE(text.contains("New balance Rs 4,200")) << text.toStdString();
}

TEST_F(SeededUnit, AReceiptGoesStraightToTheChosenReceiptPrinterAndFailuresPassOn) {
    FakePrintService fake;
    app->registry().setPrintService(&fake);
    // Choosing a receipt printer in the settings is what turns the dialog off for receipts.
    db().setSetting("receipt_printer_url", "ipp://till/printer");
    db().setSetting("receipt_printer_name", "Till Printer");
    const Row bill = listed("pos_sales", posId);
    printReceiptCopy(*app, bill);
    ASSERT_EQ(fake.jobs.size(), 1);
    EXPECT_TRUE(fake.jobs[0].direct);
    EXPECT_EQ(fake.jobs[0].printer.id, "ipp://till/printer");
    EXPECT_EQ(fake.jobs[0].printer.name, "Till Printer");
    EXPECT_EQ(fake.jobs[0].name, "Receipt POS-A-00001");
    // Only receipts go straight; an invoice still opens the dialog.
    printInvoice(*app, listed("sales", saleId));
    EXPECT_FALSE(fake.jobs[1].direct);

    // From here on the fake answers a direct print with this error.
    fake.directError = "The printer Till Printer is not available.";
    try {
        printReceiptCopy(*app, bill);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // The sentence must arrive exactly as the print service gave it, so that the user reads
        // which printer is concerned.
        EXPECT_EQ(e.message(), "The printer Till Printer is not available.");
    }
    Row gone = bill;
    gone.set("id", "no-such-bill");
    EXPECT_THROW(printReceiptCopy(*app, gone), AppError);
}

}  // namespace

/*
 * Writes sales, till bills, payments and voids into the database for tests, and builds from them a
 * sample unit with three days of trade. Each document is written in one transaction: it draws its
 * number, moves the stock if it has any, stores its rows and posts signed journal lines that add
 * up to zero. Stock moves and journal postings go through f_, the document rows through db_.
 * SeededUnit's constructor creates the master records first and then the documents day by day, as
 * later ones draw on the stock and balances of earlier ones.
 */
#include "journal_seed.h"

#include "data/clock.h"

#include <cmath>
#include <stdexcept>

namespace {

// A missing value becomes a null QVariant, which is stored as SQL NULL; an empty string would stay
// an empty string.
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

// How one kind of payment is numbered and posted: account is the side that faces the cash or bank
// account, and it gets the opposite sign.
struct Kind {
    const char* prefix;
    const char* account;
    const char* partyColumn;  // nullptr for the owner kinds
    int sign;                 // +1 money in, -1 money out
};

Kind kindOf(const QString& kind) {
    if (kind == QLatin1String("customer_receipt")) return {"REC", "1100", "customer_id", 1};
    if (kind == QLatin1String("supplier_payment")) return {"SPY", "2000", "supplier_id", -1};
    if (kind == QLatin1String("staff_advance")) return {"ADV", "1300", "staff_id", -1};
    if (kind == QLatin1String("wages_payment")) return {"WGP", "2100", "staff_id", -1};
    if (kind == QLatin1String("expense")) return {"EXP", "6000", "expense_head_id", -1};
    if (kind == QLatin1String("owner_capital")) return {"CAP", "3000", nullptr, 1};
    if (kind == QLatin1String("owner_drawing")) return {"DRW", "3100", nullptr, -1};
    throw std::invalid_argument("unknown payment kind");
}

// The key of one variant's finished pieces at one location; the fields not named here keep their
// defaults.
StockKey ready(const QString& location, const QString& variant) {
    return StockKey{.location = location, .stock = QStringLiteral("ready"), .variant = variant};
}

}  // namespace

// Quantities are positive for a sale and for a return alike; isReturn alone turns the direction. A
// return therefore stores positive quantities, amounts and totals but a negative cost.
QString JournalSeed::creditSale(const QString& date, const QString& customerId, const QString& locationId,
                                const QList<SaleLine>& lines, bool isReturn) {
    return db_.tx([&] {
        // Made up front, because the stock moves carry it as their source before the sales row
        // itself is inserted.
        const QString id = newId();
        const QString src = QStringLiteral("sales");
        const QString docNo = db_.nextDocNo(isReturn ? QStringLiteral("SRT") : QStringLiteral("SAL"));
        qint64 total = 0, cost = 0;
        // Held back until the header is stored: the header needs the total and cost that the loop
        // adds up, and the lines point to it.
        QList<Row> lineRows;
        for (const SaleLine& l : lines) {
            qint64 lineCost;
            if (isReturn) {
                // Goods coming back are valued at the variant's unit cost and rounded to a whole
                // amount: 3 pieces at 33.4 make 100.2, stored as 100.
                const qint64 value = std::llround(f_._unitCost(l.variantId) * double(l.qty));
                f_._in(ready(locationId, l.variantId), double(l.qty), value, date, src, id);
                // Negative, as a return lowers the cost of goods sold.
                lineCost = -value;
            } else {
                lineCost = f_._out(ready(locationId, l.variantId), double(l.qty), date, src, id);
            }
            // The discount is per piece, not per line: 3 pieces at 1200 less 200 make 3000.
            const qint64 amount = l.qty * (l.rate - l.discount);
            total += amount;
            cost += lineCost;
            lineRows << Row{{QStringLiteral("doc_id"), id},         {QStringLiteral("variant_id"), l.variantId},
                            {QStringLiteral("qty"), l.qty},         {QStringLiteral("rate"), l.rate},
                            {QStringLiteral("discount"), l.discount}, {QStringLiteral("amount"), amount},
                            {QStringLiteral("cost"), lineCost}};
        }
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), date},
                            {QStringLiteral("kind"), isReturn ? QStringLiteral("return") : QStringLiteral("credit")},
                            {QStringLiteral("customer_id"), customerId},
                            {QStringLiteral("location_id"), locationId},
                            {QStringLiteral("subtotal"), total},
                            {QStringLiteral("total"), total},
                            {QStringLiteral("cost"), cost}});
        for (const Row& r : lineRows) db_.insert(QStringLiteral("sale_lines"), r);
        // Positive amounts are debits, negative ones credits. A sale for 4000 that cost 1200 posts
        // 1100 +4000, 4000 -4000, 5000 +1200 and 1220 -1200. A return for 1000 with a cost of -300
        // posts 1100 -1000, 4100 +1000, 5000 -300 and 1220 +300. Both add up to zero, and 1220
        // moves by what the stock moves are worth.
        f_._journal(date, src, id, docNo,
                    {PostingLine{QStringLiteral("1100"), isReturn ? -total : total, customerId},
                     isReturn ? PostingLine{QStringLiteral("4100"), total, std::nullopt}
                              : PostingLine{QStringLiteral("4000"), -total, std::nullopt},
                     PostingLine{QStringLiteral("5000"), cost, std::nullopt},
                     PostingLine{QStringLiteral("1220"), -cost, std::nullopt}});
        return id;
    });
}

// Opens one till shift at the first call and gives the same one back afterwards, so the date
// counts only the first time and bills of later days join that shift. shift_ is set once the
// transaction has returned; if that throws, it stays empty and the next call tries again.
QString JournalSeed::shift(const QString& date) {
    if (!shift_.isEmpty()) return shift_;
    shift_ = db_.tx([&] {
        return db_.insert(QStringLiteral("pos_shifts"),
                          Row{{QStringLiteral("doc_no"), db_.nextDocNo(QStringLiteral("TIL"))},
                              {QStringLiteral("doc_date"), date},
                              {QStringLiteral("device_id"), db_.setting(QStringLiteral("device_id")).value_or("pc")},
                              {QStringLiteral("user_id"), opt(db_.userId())},
                              {QStringLiteral("opened_at"), nowTs()},
                              {QStringLiteral("opening_cash"), 0}});
    });
    return shift_;
}

// A bill may mix sales and returns: a line with a negative quantity takes goods back. The method
// "cash" posts to account 1000, and any other text to 1010.
QString JournalSeed::posBill(const QString& date, const QString& locationId, const QList<SaleLine>& lines,
                             const QString& method) {
    // Runs in a transaction of its own before the bill's, so shift_ does not name a row that a
    // failing bill rolled back.
    const QString shiftId = shift(date);
    return db_.tx([&] {
        const QString id = newId();
        const QString src = QStringLiteral("sales");
        const QString docNo = db_.nextDocNo(QStringLiteral("POS"));
        qint64 sold = 0, returned = 0, cost = 0;
        QList<Row> lineRows;
        for (const SaleLine& l : lines) {
            qint64 lineCost;
            if (l.qty < 0) {
                // The minus makes the quantity positive, as _unitCost is multiplied by a count of
                // pieces and _in takes what comes in; the line itself keeps its negative quantity.
                const qint64 value = std::llround(f_._unitCost(l.variantId) * double(-l.qty));
                f_._in(ready(locationId, l.variantId), double(-l.qty), value, date, src, id);
                lineCost = -value;
            } else {
                lineCost = f_._out(ready(locationId, l.variantId), double(l.qty), date, src, id);
            }
            // The sign of the amount picks the sum it joins, and both sums stay positive: -1 piece
            // at 1000 gives -1000 and adds 1000 to returned.
            const qint64 amount = l.qty * (l.rate - l.discount);
            (amount >= 0 ? sold : returned) += amount >= 0 ? amount : -amount;
            cost += lineCost;
            lineRows << Row{{QStringLiteral("doc_id"), id},         {QStringLiteral("variant_id"), l.variantId},
                            {QStringLiteral("qty"), l.qty},         {QStringLiteral("rate"), l.rate},
                            {QStringLiteral("discount"), l.discount}, {QStringLiteral("amount"), amount},
                            {QStringLiteral("cost"), lineCost}};
        }
        // Two pieces sold at 1200 and one taken back at 1000 give sold 2400, returned 1000 and
        // total 1400. The journal then has money +1400, 4010 -2400 and 4100 +1000, which add up to
        // zero. When more comes back than is sold, total is negative and the money account is
        // credited.
        const qint64 total = sold - returned;
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), date},
                            {QStringLiteral("kind"), QStringLiteral("pos")},
                            {QStringLiteral("location_id"), locationId},
                            {QStringLiteral("shift_id"), shiftId},
                            {QStringLiteral("subtotal"), total},
                            {QStringLiteral("total"), total},
                            {QStringLiteral("cost"), cost},
                            {QStringLiteral("tendered"), method == QLatin1String("cash") && total > 0 ? total : 0}});
        for (const Row& r : lineRows) db_.insert(QStringLiteral("sale_lines"), r);
        // An even exchange moves no money and gets no payment row, though its stock moves and
        // journal are still written.
        if (total != 0)
            db_.insert(QStringLiteral("sale_payments"), Row{{QStringLiteral("doc_id"), id},
                                                            {QStringLiteral("method"), method},
                                                            {QStringLiteral("amount"), total}});
        const QString money = method == QLatin1String("cash") ? QStringLiteral("1000") : QStringLiteral("1010");
        f_._journal(date, src, id, docNo,
                    {PostingLine{money, total, std::nullopt},
                     PostingLine{QStringLiteral("4010"), -sold, std::nullopt},
                     PostingLine{QStringLiteral("4100"), returned, std::nullopt},
                     PostingLine{QStringLiteral("5000"), cost, std::nullopt},
                     PostingLine{QStringLiteral("1220"), -cost, std::nullopt}});
        return id;
    });
}

// amount is the money that changes hands; advanceDeducted is the part of the wages settled against
// an earlier advance, and it comes on top. Wages of 500 with 300 deducted post 1000 -500, 2100
// +800 and 1300 -300, which add up to zero.
QString JournalSeed::payment(const QString& kind, const QString& date, qint64 amount,
                             const std::optional<QString>& party, bool bank, qint64 advanceDeducted) {
    // Looked up before the transaction starts, so an unknown kind throws before a number is drawn
    // or a row written.
    const Kind k = kindOf(kind);
    return db_.tx([&] {
        const QString docNo = db_.nextDocNo(QString::fromLatin1(k.prefix));
        const QString money = bank ? QStringLiteral("1010") : QStringLiteral("1000");
        Row row{{QStringLiteral("doc_no"), docNo},
                {QStringLiteral("doc_date"), date},
                {QStringLiteral("kind"), kind},
                {QStringLiteral("account_code"), money},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("advance_deducted"), advanceDeducted}};
        // The owner kinds have no party column, so for them a party passed in is not stored in the
        // row.
        if (k.partyColumn) row.set(QString::fromLatin1(k.partyColumn), opt(party));
        const QString id = db_.insert(QStringLiteral("payments"), row);
        // An expense keeps its head in the payments row, but the head is not a party of the
        // journal line, unlike a customer, supplier or staff member.
        const bool lineParty = k.partyColumn && kind != QLatin1String("expense");
        QList<PostingLine> lines{
            PostingLine{money, k.sign * amount, std::nullopt},
            PostingLine{QString::fromLatin1(k.account), -k.sign * (amount + advanceDeducted),
                        lineParty ? party : std::nullopt}};
        if (advanceDeducted > 0) lines << PostingLine{QStringLiteral("1300"), -advanceDeducted, party};
        f_._journal(date, QStringLiteral("payments"), id, docNo, lines);
        return id;
    });
}

QString JournalSeed::expenseHead(const QString& name) {
    return db_.tx([&] { return db_.insert(QStringLiteral("expense_heads"), {{QStringLiteral("name"), name}}); });
}

// Marks the document and its ledger rows as void; nothing is deleted and no counter-entry is
// posted, so sums drop it only if they filter on is_void = 0. The rows of sale_lines and
// sale_payments are not touched.
void JournalSeed::voidDoc(const QString& table, const QString& id) {
    db_.tx([&] {
        db_.update(table, id, {{QStringLiteral("is_void"), 1}});
        // Both ledgers are matched by source_id alone, which is enough as long as no two documents
        // share an id.
        for (const char* ledger : {"stock_moves", "journal_lines"})
            db_.exec(QStringLiteral("UPDATE %1 SET is_void = 1, updated_at = ? WHERE source_id = ?")
                         .arg(QLatin1String(ledger)),
                     {nowTs(), id});
    });
}

// Copies one row under a new id, with the given columns changed. Only that row is written: no
// stock moves, journal lines or child rows come with it, so a copied document has no ledger
// entries of its own.
QString copyRow(AppDb& db, const QString& table, const QString& id, const Row& changes) {
    // The row must exist, as the result is dereferenced unchecked.
    Row row = *db.first("SELECT * FROM " + table + " WHERE id = ?", {id});
    // Set before the changes are applied, so a test may still choose the id itself by passing "id"
    // among them.
    row.set("id", newId());
    for (const auto& [column, value] : changes.entries()) row.set(column, value);
    // Filled in one pass, so that the nth column, mark and argument belong together.
    QStringList columns, marks;
    Args args;
    for (const auto& [column, value] : row.entries()) {
        columns << column;
        marks << "?";
        args << value;
    }
    db.exec("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")", args);
    return row.text("id");
}

// The order matters: every document below takes ids of master records made here, and goods have to
// be bought, cut and stitched before they can be moved or sold.
SeededUnit::SeededUnit() {
    godam = b->godam();
    shop = b->location(QStringLiteral("Shop"));
    mills = b->supplier(QStringLiteral("Mills"));
    looms = b->supplier(QStringLiteral("Looms"));
    bilal = b->customer(QStringLiteral("Bilal"));
    kamran = b->customer(QStringLiteral("Kamran"));
    aslam = b->worker(QStringLiteral("Aslam"));
    babar = b->worker(QStringLiteral("Babar"));
    chand = b->worker(QStringLiteral("Chand"));
    cloth = b->material(QStringLiteral("Cloth"));
    lining = b->material(QStringLiteral("Lining"), true);
    red = b->color(QStringLiteral("Red"));
    blue = b->color(QStringLiteral("Blue"));
    sizeM = b->size(QStringLiteral("M"), 1);
    sizeL = b->size(QStringLiteral("L"), 2);
    shirt = b->item(QStringLiteral("Shirt"), 50, 80);
    shirtM = b->variant(shirt, sizeM, blue);
    shirtL = b->variant(shirt, sizeL, blue);
    b->recipe(shirt, cloth, 1.5);
    electricity = seed.expenseHead(QStringLiteral("Electricity"));

    // day 1
    capital = seed.payment(QStringLiteral("owner_capital"), day1, 100000, std::nullopt);
    purchase = f->purchase({.date = day1, .kind = QStringLiteral("credit"),
                            .lines = {PurchaseLine{cloth, std::nullopt, 100, 200}}, .supplierId = mills});
    voidPurchase = f->purchase({.date = day1, .kind = QStringLiteral("credit"),
                                .lines = {PurchaseLine{cloth, std::nullopt, 5, 200}}, .supplierId = mills});
    // The voided purchase stays in the tables beside a live one of the same supplier and day, so a
    // sum that forgets is_void comes out too high.
    seed.voidDoc(QStringLiteral("purchases"), voidPurchase);
    cashPurchase = f->purchase(
        {.date = day1, .kind = QStringLiteral("cash"), .lines = {PurchaseLine{lining, red, 10, 100}}});
    expense = seed.payment(QStringLiteral("expense"), day1, 700, electricity);
    cutting = f->cutting({.date = day1, .staffId = aslam,
                          .lines = {WorkLine{.variantId = shirtM, .qty = 10}, WorkLine{.variantId = shirtL, .qty = 10}}});
    stitching = f->stitching({.date = day1, .staffId = babar,
                              .lines = {WorkLine{.variantId = shirtM, .qty = 10},
                                        WorkLine{.variantId = shirtL, .qty = 10}}});

    // day 2
    transfer = f->transfer({.from = godam, .to = shop, .pieces = {{shirtM, 6}}, .date = day2});
    // With the 6 pieces just moved to the shop, these 4 use up the 10 of size M stitched on day 1.
    sale1 = seed.creditSale(day2, bilal, godam, {SaleLine{shirtM, 4, 1000, 0}});
    bill = seed.posBill(day2, shop, {SaleLine{shirtM, 2, 1200, 0}});
    receipt = seed.payment(QStringLiteral("customer_receipt"), day2, 1500, bilal);
    // Voided at once, so the live receipts of this customer stay at 1500.
    voidReceipt = seed.payment(QStringLiteral("customer_receipt"), day2, 999, bilal);
    seed.voidDoc(QStringLiteral("payments"), voidReceipt);
    supplierPay = seed.payment(QStringLiteral("supplier_payment"), day2, 5000, mills, true);
    advance = seed.payment(QStringLiteral("staff_advance"), day2, 300, aslam);
    // Pays out 500 and settles the 300 advanced just above, so this worker's advance is back at
    // zero while 800 is posted to the wages account.
    wages = seed.payment(QStringLiteral("wages_payment"), day2, 500, aslam, false, 300);
    drawing = seed.payment(QStringLiteral("owner_drawing"), day2, 200, std::nullopt);

    // day 3
    sale2 = seed.creditSale(day3, bilal, godam, {SaleLine{shirtL, 1, 1000, 0}});
    // Leaves this customer owing 2500: 4000 and 1000 for the two sales, less 1500 received and
    // 1000 for this return.
    saleReturn = seed.creditSale(day3, bilal, godam, {SaleLine{shirtM, 1, 1000, 0}}, true);
    // The second customer's one document here; once it is voided, he has entries in the ledgers
    // but no live balance.
    voidSale = seed.creditSale(day3, kamran, godam, {SaleLine{shirtL, 1, 1000, 0}});
    seed.voidDoc(QStringLiteral("sales"), voidSale);
    // No purchase from this supplier is made here, so the payment leaves a balance in the unit's
    // favour.
    loomsPay = seed.payment(QStringLiteral("supplier_payment"), day3, 100, looms, true);
}

// Impossible values reach no table: every posting and master write refuses
// NaN, infinities, values beyond the amount and quantity ceilings, the
// 64-bit limits, negatives where they make no sense and dates that are not
// on the calendar, each with its sentence and the database as it was;
// values at the ceilings post, and many of them still add up.
#include "data/pulled_rows.h"
#include "data/reports.h"
#include "data/validation.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The limits are read from the validation header, so the tests follow when a ceiling moves; the
// sentences below spell the figures out and would have to be changed by hand.
constexpr qint64 kCeil = limits::kMaxAmount;
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kPcs = limits::kMaxQty;  // the quantity ceiling in pieces
// The same ceiling as kPcs, as a double for material quantities, which may have fractions.
constexpr double kQty = double(limits::kMaxQty);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const QString kTooLarge = QStringLiteral("Amounts above Rs 1,000,000,000 are not accepted.");
const QString kBadDate = QStringLiteral("Enter a valid date.");
// Covers days and months that do not exist, 29 February in a year that is not a leap year, missing
// zero padding, the wrong field order, a stray letter and an empty text. The empty text is empty
// but not null, which the helpers below rely on.
const QStringList kBadDates{"2025-02-30", "2025-13-01", "0000-00-00",
                            "2025-04-31", "2023-02-29", "2025-1-6",
                            "06-01-2025", "2025-01-0x", ""};
// Quantities no posting takes: not a number, infinite, beyond the ceiling.
const QList<double> kBadQty{kNaN, kInf, -kInf, 1e300, double(kMax64), kQty + 1};

// post runs long after the case is built, so it has to own what it uses: the closures copy loop
// variables and never hold references to them.
struct Case {
    QString what;
    QString sentence;
    std::function<void()> post;
};

// The members are built in the order written, and v needs shirt and red, so it must stay below
// them.
class Bounds : public ::testing::Test {
protected:
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString date = QStringLiteral("2025-01-06");
    const QString godam = b.godam();
    const QString shop = b.location(QStringLiteral("Shop"));
    const QString mills = b.supplier(QStringLiteral("Mills"));
    const QString bilal = b.customer(QStringLiteral("Bilal"));
    const QString aslam = b.worker(QStringLiteral("Aslam"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString shirt = b.item(QStringLiteral("Shirt"), 10, 20);
    const QString red = b.color(QStringLiteral("Red"));
    const QString v = b.variant(shirt, b.size(QStringLiteral("M")), red);

    // Puts stock into all three kinds, so that a refusal in a test comes from the value being
    // tried and not from an empty bucket.
    void SetUp() override {
        b.recipe(shirt, cloth, 1);
        adjust("material", 100, 10000, cloth);
        adjust("wip", 10, 1000, {}, v);
        adjust("ready", 10, 5000, {}, v);
        f.cutting({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = v, .qty = 2}}});  // wages due
    }

    // The date falls back to the default only when on is null, meaning not passed. Testing isEmpty
    // instead would swap the empty text in kBadDates for a valid date, and that case would post.
    // The other helpers choose their date the same way.
    QString adjust(const QString& stock, double qty, qint64 value, const std::optional<QString>& material = {},
                   const std::optional<QString>& variant = {}, const QString& reason = QStringLiteral("opening"),
                   const QString& on = {}) {
        return f.adjustStock({.stock = stock,
                              .location = godam,
                              .material = material,
                              .variant = variant,
                              .qty = qty,
                              .value = value,
                              .reason = reason,
                              .date = on.isNull() ? date : on});
    }
    QString purchase(const QList<PurchaseLine>& lines, const QString& on = {}, const QString& kind = "credit") {
        return f.purchase({.date = on.isNull() ? date : on, .kind = kind, .lines = lines, .supplierId = mills});
    }
    // An empty map for used means that no actual consumption is stated.
    QString cut(const WorkLine& line, const QMap<MaterialKey, double>& used = {}, const QString& on = {}) {
        return f.cutting({.date = on.isNull() ? date : on, .staffId = aslam, .lines = {line}, .actualUsed = used});
    }
    // Sales and returns share this helper, with isReturn choosing between them, so both can be
    // tried with the same lines.
    QString sell(const SaleLine& line, qint64 discount = 0, const QString& on = {}, bool isReturn = false) {
        return f.creditSale({.customerId = bilal,
                             .date = on.isNull() ? date : on,
                             .discount = discount,
                             .isReturn = isReturn,
                             .lines = {line},
                             .locationId = godam});
    }
    QString bill(const SaleLine& line, const QList<Pay>& pays, qint64 tendered = 0, const QString& on = {}) {
        return f.posSale({.date = on.isNull() ? date : on,
                          .lines = {line},
                          .locationId = godam,
                          .pays = pays,
                          .tendered = tendered});
    }
    // deducted is the part settled against an advance; it is bounded by itself and together with
    // amount.
    QString pay(const QString& kind, qint64 amount, const std::optional<QString>& party, qint64 deducted = 0,
                const QString& on = {}) {
        return f.payment({.advanceDeducted = deducted,
                          .amount = amount,
                          .date = on.isNull() ? date : on,
                          .kind = kind,
                          .party = party});
    }
    QString salary(qint64 amount, const QString& month = "2025-01", const QString& on = {}) {
        return f.salary({.amount = amount, .date = on.isNull() ? date : on, .month = month, .staffId = aslam});
    }
    // amount is signed: what a customer owes on 1100 is positive, what is owed to a supplier on
    // 2000 is negative.
    QString opening(const QString& account, qint64 amount, const std::optional<QString>& party,
                    const QString& on = {}) {
        return f.openingBalance(
            {.account = account, .amount = amount, .date = on.isNull() ? date : on, .party = party});
    }
    QString transfer(qint64 pieces, const QString& on = {}) {
        return f.transfer({.from = godam, .to = shop, .pieces = {{v, pieces}}, .date = on.isNull() ? date : on});
    }

    // The cases run one after another on the same database. That works because each refusal has to
    // leave it unchanged, so the order of the cases does not matter.
    void expectAllRefused(const QList<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what.toStdString());
            expectRefused(db, c.sentence, c.post);
        }
    }
};

// First collects the cases, then runs them at the end. Each case has one impossible value and is
// otherwise a posting that could go through, so the expected sentence can be traced to that value.
TEST_F(Bounds, EveryPostingRefusesImpossibleValues) {
    QList<Case> cases;
    auto add = [&](const QString& what, const QString& sentence, std::function<void()> post) {
        cases.append({what, sentence, std::move(post)});
    };
    auto dates = [&](const QString& what, const std::function<void(const QString&)>& post) {
        // d and post are references here and are copied into the closure by the = capture; held by
        // reference they would dangle when the cases run.
        for (const QString& d : kBadDates) add(what + " dated '" + d + "'", kBadDate, [=, this] { post(d); });
    };
    const MaterialKey clothKey{.color = std::nullopt, .material = cloth};

    // Material purchase.
    const QString enterQtyRate = "Enter quantity and rate.";
    for (double q : kBadQty + QList<double>{-1})
        add("purchase of " + Factory::_n(q), enterQtyRate, [=, this] {
            purchase({PurchaseLine{cloth, {}, q, 100}});
        });
    // A negative rate is answered as a missing entry, while a rate over the ceiling gets the
    // amount sentence in the next loop.
    for (qint64 r : {qint64(-1), kMin64})
        add("purchase at " + QString::number(r), enterQtyRate, [=, this] {
            purchase({PurchaseLine{cloth, {}, 1, r}});
        });
    for (qint64 r : {kCeil + 1, kMax64})
        add("purchase at " + QString::number(r), kTooLarge, [=, this] {
            purchase({PurchaseLine{cloth, {}, 1, r}});
        });
    // Quantity and rate are each allowed; only their product, twice the ceiling, is not.
    add("purchase amount beyond the ceiling", kTooLarge, [=, this] {
        purchase({PurchaseLine{cloth, {}, 2, kCeil}});
    });
    // Both inputs sit exactly at their limits, so the check has to look at the product and not
    // just at what was typed in.
    add("purchase of the ceiling at the ceiling", kTooLarge, [=, this] {
        purchase({PurchaseLine{cloth, {}, kQty, kCeil}});
    });
    // Each line passes by itself, and the bill total is one over the ceiling.
    add("purchase total beyond the ceiling", kTooLarge, [=, this] {
        purchase({PurchaseLine{cloth, {}, 1, kCeil}, PurchaseLine{cloth, {}, 1, 1}});
    });
    // The date has to be passed to reach the kind behind it.
    add("purchase of an unknown kind", "Unknown purchase type: loan", [=, this] {
        purchase({PurchaseLine{cloth, {}, 1, 100}}, date, "loan");
    });
    dates("purchase", [=, this](const QString& d) { purchase({PurchaseLine{cloth, {}, 1, 100}}, d); });

    // Cutting and stitching.
    const QString enterPieces = "Enter the number of pieces.";
    for (qint64 n : {qint64(0), qint64(-1), kPcs + 1, kMax64, kMin64}) {
        add("cutting of " + QString::number(n), enterPieces,
            [=, this] { cut(WorkLine{.variantId = v, .qty = n}); });
        add("stitching of " + QString::number(n), enterPieces, [=, this] {
            f.stitching({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = v, .qty = n}}});
        });
    }
    // The piece count is a valid 1, so the refusal must come from the bundle fields. Zero is not
    // among the refused values here, unlike for the piece count above.
    for (qint64 n : {qint64(-1), kPcs + 1, kMax64}) {
        add("bundles " + QString::number(n), enterPieces,
            [=, this] { cut(WorkLine{.bundles = n, .variantId = v, .qty = 1, .pcsPerBundle = 1}); });
        add("pieces per bundle " + QString::number(n), enterPieces,
            [=, this] { cut(WorkLine{.bundles = 1, .variantId = v, .qty = 1, .pcsPerBundle = n}); });
    }
    for (qint64 r : {qint64(-1), kMin64})
        add("piece rate " + QString::number(r), "Piece rate is not valid.",
            [=, this] { cut(WorkLine{.variantId = v, .qty = 1, .rate = r}); });
    for (qint64 r : {kCeil + 1, kMax64})
        add("piece rate " + QString::number(r), kTooLarge,
            [=, this] { cut(WorkLine{.variantId = v, .qty = 1, .rate = r}); });
    // The rate is at the ceiling and allowed; 2 pieces make the wages twice that.
    add("wages beyond the ceiling", kTooLarge,
        [=, this] { cut(WorkLine{.variantId = v, .qty = 2, .rate = kCeil}); });
    for (double q : kBadQty + QList<double>{-1})
        add("material used " + Factory::_n(q), "Material quantity is wrong.", [=, this] {
            cut(WorkLine{.variantId = v, .qty = 1}, {{clothKey, q}});
        });
    dates("cutting", [=, this](const QString& d) { cut(WorkLine{.variantId = v, .qty = 1}, {}, d); });

    // Credit sale and sale return.
    for (qint64 n : {qint64(0), qint64(-1), kPcs + 1, kMax64, kMin64}) {
        // Returns state their pieces as a positive number too, with isReturn giving the direction,
        // so both refuse the same counts.
        add("sale of " + QString::number(n), enterPieces, [=, this] { sell(SaleLine{v, n, 100, 0}); });
        add("return of " + QString::number(n), enterPieces, [=, this] {
            sell(SaleLine{v, n, 100, 0}, 0, date, true);
        });
    }
    for (qint64 r : {qint64(-1), kMin64})
        add("sale at " + QString::number(r), "Rate is not valid.", [=, this] { sell(SaleLine{v, 1, r, 0}); });
    for (qint64 r : {kCeil + 1, kMax64})
        add("sale at " + QString::number(r), kTooLarge, [=, this] { sell(SaleLine{v, 1, r, 0}); });
    // The line is worth 1 * 100, so 101 is the first discount that exceeds it. Even kMax64 gets
    // the discount sentence and not the one about large amounts.
    for (qint64 d : {qint64(-1), kMin64, qint64(101), kMax64})
        add("line discount " + QString::number(d), "Discount is not valid.", [=, this] {
            sell(SaleLine{v, 1, 100, d});
        });
    add("sale amount beyond the ceiling", kTooLarge, [=, this] { sell(SaleLine{v, 2, kCeil, 0}); });
    add("return amount beyond the ceiling", kTooLarge, [=, this] {
        sell(SaleLine{v, 2, kCeil, 0}, 0, date, true);
    });
    // The bill comes to 100, so a discount of 101 would take it below zero.
    for (qint64 d : {qint64(-1), kMin64, kMax64, qint64(101)})
        add("bill discount " + QString::number(d), "Bill discount is not valid.", [=, this] {
            sell(SaleLine{v, 1, 100, 0}, d);
        });
    dates("sale", [=, this](const QString& d) { sell(SaleLine{v, 1, 100, 0}, 0, d); });

    // Counter bill.
    for (qint64 n : {qint64(0), kPcs + 1, -kPcs - 1, kMax64, kMin64})
        add("bill of " + QString::number(n), enterPieces, [=, this] {
            bill(SaleLine{v, n, 100, 0}, {Pay{"cash", 100}});
        });
    // The payment itself covers the bill of 100, so only the cash handed over can be at fault.
    for (qint64 t : {qint64(-1), kMin64})
        add("tendered " + QString::number(t), "Cash received is not valid.", [=, this] {
            bill(SaleLine{v, 1, 100, 0}, {Pay{"cash", 100}}, t);
        });
    for (qint64 t : {kCeil + 1, kMax64})
        add("tendered " + QString::number(t), kTooLarge, [=, this] {
            bill(SaleLine{v, 1, 100, 0}, {Pay{"cash", 100}}, t);
        });
    // Methods are matched exactly: CASH in capitals is unknown, and so is a method left null.
    for (const QString& m : {QString("cheque"), QString("CASH"), QString()})
        add("paid by '" + m + "'", "Unknown payment method: " + m, [=, this] {
            bill(SaleLine{v, 1, 100, 0}, {Pay{m, 100}});
        });
    // Parts may be negative, so they are bounded on both sides. kMin64 has no positive counterpart
    // in 64 bits, so a check that negates the amount first would overflow on it.
    for (qint64 a : {kCeil + 1, kMax64, kMin64, -kCeil - 1})
        add("payment part " + QString::number(a), kTooLarge, [=, this] {
            bill(SaleLine{v, 1, 100, 0}, {Pay{"card", a}, Pay{"cash", 100}});
        });
    // Each part is at the ceiling and allowed; their sum is not.
    add("payment parts beyond the ceiling together", kTooLarge, [=, this] {
        bill(SaleLine{v, 1, 100, 0}, {Pay{"card", kCeil}, Pay{"cash", kCeil}});
    });
    dates("bill", [=, this](const QString& d) { bill(SaleLine{v, 1, 100, 0}, {Pay{"cash", 100}}, 0, d); });

    // Till closing.
    for (qint64 c : {qint64(-1), kMin64})
        add("counted " + QString::number(c), "Counted cash is not valid.", [=, this] { f.closeTill(date, c); });
    for (qint64 c : {kCeil + 1, kMax64})
        add("counted " + QString::number(c), kTooLarge, [=, this] { f.closeTill(date, c); });
    dates("till closing", [=, this](const QString& d) { f.closeTill(d, 0); });

    // Payments, salaries, opening balances.
    for (qint64 a : {qint64(-1), kMin64}) {
        add("receipt of " + QString::number(a), "Enter the amount.",
            [=, this] { pay("customer_receipt", a, bilal); });
        add("deduction of " + QString::number(a), "Enter the amount.",
            [=, this] { pay("wages_payment", 10, aslam, a); });
    }
    // The deduction is tried with an amount of 0, so the sentence about large amounts can only be
    // due to the deduction.
    for (qint64 a : {kCeil + 1, kMax64}) {
        add("receipt of " + QString::number(a), kTooLarge, [=, this] { pay("customer_receipt", a, bilal); });
        add("deduction of " + QString::number(a), kTooLarge, [=, this] { pay("wages_payment", 0, aslam, a); });
    }
    // The ceiling holds for amount and deduction together: kCeil + 1 is one over, although each is
    // allowed alone.
    add("payment and deduction beyond the ceiling", kTooLarge,
        [=, this] { pay("wages_payment", kCeil, aslam, 1); });
    dates("payment", [=, this](const QString& d) { pay("owner_capital", 100, {}, 0, d); });

    // Zero is refused as well, since a salary without an amount is no salary.
    for (qint64 a : {qint64(0), qint64(-1), kMin64})
        add("salary of " + QString::number(a), "Enter the salary amount.", [=, this] { salary(a); });
    for (qint64 a : {kCeil + 1, kMax64})
        add("salary of " + QString::number(a), kTooLarge, [=, this] { salary(a); });
    // The month must be exactly four digits, a dash and two digits from 01 to 12, in a year other
    // than 0000; one digit too many, as in 2025-011, is refused too.
    for (QString m : {"2025-13", "2025-00", "0000-01", "2025-1", "202501", "2025/01", "2025-1a", "", "2025-011"})
        add("salary month '" + QString(m) + "'", "Enter a valid salary month.", [=, this] { salary(100, m); });
    // The month is valid here, so the sentence must be about the posting date.
    dates("salary", [=, this](const QString& d) { salary(100, "2025-01", d); });

    // Opening balances may be negative, so the ceiling is tried on both sides and small negatives
    // are not in the list.
    for (qint64 a : {kCeil + 1, kMax64, -kCeil - 1, kMin64})
        add("opening balance of " + QString::number(a), kTooLarge, [=, this] { opening("1100", a, bilal); });
    for (QString account : {"3000", "1200", ""})
        add("opening balance on '" + QString(account) + "'", "This account cannot take an opening balance.",
            [=, this] { opening(account, 100, bilal); });
    add("opening balance of no customer", "Select a name.",
        [=, this] { opening("1100", 100, QString("nobody")); });
    // mills is a real id, but of a supplier. The name has to be looked up among the parties that
    // belong to the account, not just anywhere.
    add("opening balance of a supplier as a customer", "Select a name.",
        [=, this] { opening("1100", 100, mills); });
    add("opening balance of a customer as staff", "Select a name.", [=, this] { opening("2100", 100, bilal); });
    dates("opening balance", [=, this](const QString& d) { opening("1000", 100, {}, d); });

    // Stock adjustment, opening stock and transfer.
    for (double q : kBadQty + QList<double>{-kQty - 1}) {
        add("adjustment of " + Factory::_n(q), "Enter the quantity.",
            [=, this] { adjust("material", q, 0, cloth, {}, "count"); });
        add("opening stock of " + Factory::_n(q), "Enter the quantity.",
            [=, this] { adjust("ready", q, 0, {}, v); });
    }
    // A negative worth gets the same sentence as a wrong quantity; only a worth over the ceiling
    // gets the amount sentence.
    for (qint64 value : {qint64(-1), kMin64})
        add("adjustment worth " + QString::number(value), "Enter the quantity.",
            [=, this] { adjust("material", 1, value, cloth, {}, "count"); });
    for (qint64 value : {kCeil + 1, kMax64})
        add("adjustment worth " + QString::number(value), kTooLarge,
            [=, this] { adjust("material", 1, value, cloth); });
    add("adjustment for no reason", "Select a reason.",
        [=, this] { adjust("material", 1, 0, cloth, {}, "lost"); });
    add("adjustment of no kind of stock", "Select the kind of stock.",
        [=, this] { adjust("finished", 1, 0, {}, v, "count"); });
    dates("adjustment", [=, this](const QString& d) { adjust("material", 1, 0, cloth, {}, "count", d); });

    for (qint64 n : {qint64(0), qint64(-1), kPcs + 1, kMax64, kMin64})
        add("transfer of " + QString::number(n), enterPieces, [=, this] { transfer(n); });
    dates("transfer", [=, this](const QString& d) { transfer(1, d); });

    // Recipes.
    auto recipe = [=, this](const QVariant& qty, const QString& stage) {
        f.saveRecipe(shirt, Rows{Row{{"material_id", cloth},
                                     {"stage", stage},
                                     {"size_id", QVariant()},
                                     {"color_id", QVariant()},
                                     {"qty_per_pc", qty}}});
    };
    for (double q : kBadQty)
        add("recipe of " + Factory::_n(q), "Enter the quantity in the recipe.",
            [=, this] { recipe(q, "cutting"); });
    add("recipe of a stage that is none", "Recipe stage is not valid.", [=, this] { recipe(1.0, "dyeing"); });

    // Opened before the first case runs, so the till belongs to the state each case is compared
    // with, and the till and counter bill cases are not refused for want of an open till.
    f.openTill(date, 0);
    expectAllRefused(cases);
}

// Rows the tables refer to are asked for first, so a missing one is refused
// with the store's sentence and never by a foreign key.
TEST_F(Bounds, MissingRowsAreRefusedBeforeAnyWrite) {
    // Made with colour-wise stock, so that a purchase of it has a colour to look up.
    const QString lining = b.material("Lining", true);
    f.openTill(date, 0);
    // The ids fall into two groups: some exist nowhere, others, such as mills in a customer
    // receipt, exist in another table. Both must give the sentence naming the table that was
    // searched.
    expectAllRefused({
        {"purchase from no supplier", "Record not found (suppliers).",
         [=, this] {
             f.purchase({.date = date,
                         .kind = "cash",
                         .lines = {PurchaseLine{cloth, {}, 1, 1}},
                         .supplierId = QString("nobody")});
         }},
        {"purchase of no colour", "Record not found (colors).",
         [=, this] {
             purchase({PurchaseLine{lining, QString("none"), 1, 1}});
         }},
        {"cutting on no machine", "Record not found (machines).",
         [=, this] {
             f.cutting({.date = date,
                        .staffId = aslam,
                        .lines = {WorkLine{.variantId = v, .qty = 1}},
                        .machineId = QString("none")});
         }},
        {"return of no goods", "Record not found (variants).",
         [=, this] {
             sell(SaleLine{"none", 1, 100, 0}, 0, date, true);
         }},
        {"bill at no place", "Record not found (locations).",
         [=, this] {
             // The bill takes one piece back and pays 100 out. Goods come in, so a shortage of
             // stock cannot be reported ahead of the missing location.
             f.posSale({.date = date,
                        .lines = {SaleLine{v, -1, 100, 0}},
                        .locationId = "none",
                        .pays = {Pay{"cash", -100}}});
         }},
        {"receipt from no customer", "Record not found (customers).",
         [=, this] { pay("customer_receipt", 100, QString("none")); }},
        {"receipt from a supplier", "Record not found (customers).",
         [=, this] { pay("customer_receipt", 100, mills); }},
        {"salary of no one", "Record not found (staff).",
         [=, this] { f.salary({.amount = 1, .date = date, .month = "2025-01", .staffId = "none"}); }},
        {"opening stock at no place", "Record not found (locations).",
         [=, this] {
             f.adjustStock({.stock = "ready",
                            .location = "none",
                            .variant = v,
                            .qty = 1,
                            .reason = "opening",
                            .date = date});
         }},
        {"opening stock of no goods", "Record not found (variants).", [=, this] { adjust("wip", 1, 0); }},
        {"transfer to no place", "Record not found (locations).",
         [=, this] {
             f.transfer({.from = godam, .to = "none", .pieces = {{v, 1}}, .date = date});
         }},
    });
}

// No till is opened beforehand, so a refusal here cannot be about a till that is already open.
TEST_F(Bounds, TillOpensOnlyWithRealCashAndDate) {
    QList<Case> cases;
    for (qint64 c : {qint64(-1), kMin64})
        cases.append({"opening cash " + QString::number(c), "Opening cash is not valid.",
                      [=, this] { f.openTill(date, c); }});
    for (qint64 c : {kCeil + 1, kMax64})
        cases.append({"opening cash " + QString::number(c), kTooLarge, [=, this] { f.openTill(date, c); }});
    for (const QString& d : kBadDates)
        cases.append({"opened '" + d + "'", kBadDate, [=, this] { f.openTill(d, 0); }});
    expectAllRefused(cases);
}

// Tries values that a QVariant can carry but a column should not take, in new records and in
// changes to saved ones. After the refusals it saves values that lie close to the refused ones, so
// the checks cannot pass by refusing too much.
TEST_F(Bounds, MasterValuesMustFitTheirColumns) {
    const QString credit = "Credit Limit (Rs) must be an amount from 0 to 1,000,000,000.";
    // The same name can be used for each limit, because no refused save leaves a customer behind.
    auto customer = [=, this](const QVariant& limit) {
        f.saveMaster("customers", Row{{"name", "Omar"}, {"credit_limit", limit}});
    };
    QList<Case> cases;
    // Fractions and text are refused, even text that reads as a number. The last value is 2^63 as
    // an unsigned number, which turns into kMin64 when cast to qint64, and 1e300, NaN and infinity
    // have no defined conversion to an integer, so the type and range must be checked before
    // converting.
    for (const QVariant& limit : {QVariant(qint64(-1)), QVariant(kMin64), QVariant(kCeil + 1), QVariant(kMax64),
                                  QVariant(1e300), QVariant(kNaN), QVariant(kInf), QVariant(12.5), QVariant("500"),
                                  QVariant("abc"), QVariant(quint64(kMax64) + 1)})
        cases.append({"credit limit " + limit.toString(), credit, [=, this] { customer(limit); }});
    // Changes to a saved record pass through the same check as new ones.
    cases.append({"credit limit changed to text", credit, [=, this] {
                      f.saveMaster("customers", Row{{"credit_limit", "x"}}, bilal);
                  }});
    cases.append(
        {"cutting rate 1e300", "Cutting Rate / pc (Rs) must be an amount from 0 to 1,000,000,000.", [=, this] {
             f.saveMaster("items", Row{{"cutting_rate", 1e300}}, shirt);
         }});
    cases.append({"salary below 0", "Monthly Salary (Rs) must be an amount from 0 to 1,000,000,000.", [=, this] {
                      f.saveMaster("staff", Row{{"monthly_salary", qint64(-5)}}, aslam);
                  }});
    // Sort order has the same upper limit as amounts but no floor at 0; -3 is saved further down.
    for (const QVariant& order : {QVariant("first"), QVariant(kMax64), QVariant(1.5)})
        cases.append({"sort order " + order.toString(), "Sort Order must be a whole number up to 1,000,000,000.",
                      [=, this] {
                          f.saveMaster("sizes", Row{{"name", "XL"}, {"sort_order", order}});
                      }});
    for (const QVariant& flag : {QVariant(qint64(2)), QVariant(qint64(-1)), QVariant("yes")})
        cases.append({"colour flag " + flag.toString(), "Color wise stock must be on or off.", [=, this] {
                          f.saveMaster("materials", Row{{"has_color", flag}}, cloth);
                      }});
    // NaN needs a check of its own, since each ordered comparison with it is false and a test for
    // below 0 or above the ceiling lets it through.
    for (const QVariant& q : {QVariant(kNaN), QVariant(kInf), QVariant(-1.0), QVariant(kQty + 1), QVariant("3")})
        cases.append({"low stock level " + q.toString(),
                      "Low Stock Alert Qty must be a quantity from 0 to 1,000,000,000.", [=, this] {
                          f.saveMaster("materials", Row{{"min_qty", q}}, cloth);
                      }});
    // A required column that is simply absent is refused for a new record. For a saved one it may
    // be absent, and only setting it to null is refused, as the next case does.
    cases.append({"material without a unit", "Unit is required.", [=, this] {
                      f.saveMaster("materials", Row{{"name", "Lace"}});
                  }});
    cases.append({"unit taken away", "Unit is required.", [=, this] {
                      f.saveMaster("materials", Row{{"uom", QVariant()}}, cloth);
                  }});
    cases.append({"staff of no type", "Type is not valid.", [=, this] {
                      f.saveMaster("staff", Row{{"name", "Dara"}, {"kind", "boss"}});
                  }});
    cases.append({"staff without a type", "Type is required.", [=, this] {
                      f.saveMaster("staff", Row{{"name", "Dara"}});
                  }});
    cases.append({"pay cycle taken away", "Paid is required.", [=, this] {
                      f.saveMaster("staff", Row{{"pay_cycle", QVariant()}}, aslam);
                  }});
    cases.append({"location of no type", "Type is not valid.", [=, this] {
                      f.saveMaster("locations", Row{{"kind", "shop"}}, shop);
                  }});
    // The category has to exist; it is refused with a sentence about the field and not as a record
    // that was not found.
    cases.append({"item of no category", "Category is not valid.", [=, this] {
                      f.saveMaster("items", Row{{"category_id", "nope"}}, shirt);
                  }});
    cases.append({"phone as a number", "Phone must be text.", [=, this] {
                      f.saveMaster("suppliers", Row{{"phone", qint64(300)}}, mills);
                  }});
    expectAllRefused(cases);

    // Values the columns take, as forms and rows read back give them.
    f.saveMaster("customers", Row{{"credit_limit", kCeil}}, bilal);
    // A double is taken when it is a whole number, and 2500.0 reads back as 2500, whereas 12.5 was
    // refused above. A null phone is fine because the column is not required.
    f.saveMaster("customers", Row{{"credit_limit", 2500.0}, {"phone", QVariant()}}, bilal);
    EXPECT_EQ(db.get("customers", bilal).integer("credit_limit"), 2500);
    // A bool is accepted for a flag, and the quantity ceiling itself is still allowed.
    f.saveMaster("materials", Row{{"name", "Lace"}, {"uom", "kg"}, {"min_qty", kQty}, {"has_color", true}});
    f.saveMaster("sizes", Row{{"name", "XL"}, {"sort_order", qint64(-3)}});
    f.saveMaster("staff", Row{{"name", "Dara"}, {"kind", "employee"}, {"monthly_salary", kCeil}});
}

// Every value at its ceiling posts, and the books still read.
TEST_F(Bounds, ValuesAtTheCeilingsPost) {
    // Ceilings cannot be reached by quantity and rate at once, because the product is bounded too.
    // So one purchase has the highest rate for 1 unit and the next the highest quantity at rate 0.
    purchase({PurchaseLine{cloth, {}, 1, kCeil}});
    purchase({PurchaseLine{cloth, {}, kQty, 0}});
    // The bucket already holds 10 pieces, so it ends up above kQty. The ceiling limits a single
    // entry and not the stock that builds up.
    adjust("ready", kQty, kCeil, {}, v);
    // Needs the adjustment before it; the 10 pieces from SetUp stay in godam for the sales that
    // follow.
    transfer(kPcs);
    f.stitching({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = v, .qty = 1, .rate = kCeil}}});
    // Set before the sale, which then brings the balance exactly to the limit and must still post.
    f.saveMaster("customers", Row{{"credit_limit", kCeil}}, bilal);
    sell(SaleLine{v, 1, kCeil, 0});
    // The discount equals the line amount, so the return is worth 0 and the customer still owes
    // the full kCeil for the receipt that follows.
    sell(SaleLine{v, 1, kCeil, kCeil}, 0, date, true);
    pay("customer_receipt", kCeil, bilal);
    // Follows the stitching at a rate of kCeil, which is what makes this much in wages due.
    pay("wages_payment", kCeil, aslam);
    salary(kCeil);
    opening("1000", kCeil, {});
    opening("2000", -kCeil, mills);
    f.openTill(date, kCeil);
    bill(SaleLine{v, 1, kCeil, 0}, {Pay{"card", kCeil}}, kCeil);
    // The bill was paid by card, so the till should still hold its opening cash of kCeil; counting
    // one less gives a difference of -1.
    EXPECT_EQ(f.closeTill(date, kCeil - 1), -1);
    f.saveRecipe(shirt, Rows{Row{{"material_id", cloth},
                                 {"stage", "cutting"},
                                 {"size_id", QVariant()},
                                 {"color_id", QVariant()},
                                 {"qty_per_pc", kQty}}});
    // Checks the state after all postings together, since each could pass alone and still leave
    // the books out of step.
    EXPECT_INVARIANTS(db);

    Reports r(db);
    qint64 debit = 0, credit = 0;
    // The two columns are added up separately, so an entry that reached only one side shows as a
    // difference.
    for (const Row& row : r.trialBalance(date)) {
        debit += row.integer("debit");
        credit += row.integer("credit");
    }
    EXPECT_EQ(debit, credit);
    const BalanceSheet sheet = r.balanceSheet(date);
    EXPECT_EQ(sheet.totalAssets, sheet.totalLiabilitiesEquity);
}

// Whatever the engine writes at its ceilings, a peer takes when it pulls
// the rows: the pulled-row check holds outside rows to the same bounds, and
// a row it refused would stop every other PC's sync at that page.
TEST_F(Bounds, RowsPostedAtTheCeilingsPassThePulledRowCheck) {
    purchase({PurchaseLine{cloth, {}, 1, kCeil}});
    purchase({PurchaseLine{cloth, {}, kQty, 0}});
    adjust("ready", kQty, kCeil, {}, v);
    transfer(kPcs);
    f.stitching({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = v, .qty = 1, .rate = kCeil}}});
    sell(SaleLine{v, 1, kCeil, 0});
    pay("customer_receipt", kCeil, bilal);
    salary(kCeil);
    opening("2000", -kCeil, mills);
    f.openTill(date, kCeil);
    bill(SaleLine{v, 1, kCeil, 0}, {Pay{"card", kCeil}}, kCeil);
    PulledRowCheck check(db, db.unitId());
    // Goes through the full contents of each table, so the master records and the entries from
    // SetUp are checked along with the ceiling postings.
    for (const Tbl& t : tables())
        for (const Row& row : db.query(QStringLiteral("SELECT * FROM ") + t.name)) {
            // Names the table and the row id, as a failure inside the two loops would not tell
            // which row was refused.
            SCOPED_TRACE((t.name + QLatin1Char(' ') + row.text("id")).toStdString());
            EXPECT_NO_THROW(check.values(t, row));
        }
}

// Many documents at the amount ceiling: every sum the reports take still
// fits, down to the paisa.
TEST_F(Bounds, ManyCeilingSizedDocumentsStillAddUp) {
    // Even, so that n / 2 is exact and matches the number of receipts below.
    constexpr int n = 250;
    // Provides a piece for each of the n sales, at no value, so it adds nothing to the sums
    // checked below.
    adjust("ready", n, 0, {}, v);
    // The balance climbs to 125 times kCeil, so the sales can only go through if a limit of 0
    // stands for no limit.
    f.saveMaster("customers", Row{{"credit_limit", qint64(0)}}, bilal);
    // One transaction holds all 875 postings: 250 each of capital, purchases and sales, and 125
    // receipts.
    db.tx([&] {
        for (int i = 0; i < n; ++i) {
            pay("owner_capital", kCeil, {});
            purchase({PurchaseLine{cloth, {}, 1, kCeil}});
            sell(SaleLine{v, 1, kCeil, 0});
            // Even values of i from 0 to 248 give 125 receipts, so half of the sales stay unpaid.
            if (i % 2 == 0) pay("customer_receipt", kCeil, bilal);
        }
    });
    EXPECT_INVARIANTS(db);

    Reports r(db);
    QHash<QString, qint64> net;
    qint64 debit = 0, credit = 0;
    for (const Row& row : r.trialBalance(date)) {
        net.insert(row.text("code"), row.integer("net"));
        debit += row.integer("debit");
        credit += row.integer("credit");
    }
    EXPECT_EQ(debit, credit);
    // 250 of capital plus 125 of receipts make 375 times kCeil. The purchases are on credit and
    // take no cash.
    EXPECT_EQ(net.value("1000"), n * kCeil + n / 2 * kCeil);
    // 250 sales less 125 receipts leave 125 times kCeil.
    EXPECT_EQ(net.value("1100"), n * kCeil - n / 2 * kCeil);
    EXPECT_EQ(net.value("2000"), -n * kCeil);
    EXPECT_EQ(net.value("3000"), -n * kCeil);
    EXPECT_EQ(net.value("4000"), -n * kCeil);
    // There is one customer and one supplier with postings, so each party balance must equal the
    // net of its whole account.
    EXPECT_EQ(f.partyBalance("1100", bilal), n / 2 * kCeil);
    EXPECT_EQ(f.partyBalance("2000", mills), -n * kCeil);
    const BalanceSheet sheet = r.balanceSheet(date);
    EXPECT_EQ(sheet.totalAssets, sheet.totalLiabilitiesEquity);
    // Asserted before first() is called, because reading the first row of an empty list is not
    // allowed.
    ASSERT_EQ(r.receivables().size(), 1);
    EXPECT_EQ(r.receivables().first().integer("balance"), n / 2 * kCeil);
    // Wages are due to a worker since SetUp, but the list is expected to hold the supplier alone.
    ASSERT_EQ(r.payables().size(), 1);
    // The report gives what is owed as a positive number, while the same balance on account 2000
    // is negative.
    EXPECT_EQ(r.payables().first().integer("balance"), n * kCeil);
}

}  // namespace

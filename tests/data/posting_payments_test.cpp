// Payments of the seven kinds, salaries and opening balances.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

namespace {

// Posts payments, salaries and opening balances on a fresh database per test, then compares the
// stored row and the ledger lines with expected ones. A ledger line reads as account, side with
// amount, then party id if there is one, such as "1100 C100" followed by the customer's id. The
// pay, salary and opening helpers post one document, check the database invariants and return its
// id; a posting that throws skips that check and reaches the caller, which is what expectRefused
// is handed. Members initialise in declaration order, so the unit comes first, then the references
// into it, then the parties created through them.
class Money : public ::testing::Test {
protected:
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString admin = *db.userId();
    const QString date = QStringLiteral("2025-01-06");
    const QString bilal = b.customer(QStringLiteral("Bilal"));
    const QString mills = b.supplier(QStringLiteral("Mills"));
    const QString aslam = b.worker(QStringLiteral("Aslam"));
    // Inserted directly inside a transaction; the lambda's result comes back through tx, so this
    // holds the new head's id and can serve as the party of an expense.
    const QString power = db.tx([&] { return db.insert("expense_heads", Row{{"name", "Power"}}); });

    // The amount is the money that moves and deducted is the part settled from the worker's
    // advance, so the two together are what a wages payment clears.
    QString pay(const QString& kind, qint64 amount, const std::optional<QString>& party, qint64 deducted = 0,
                bool bank = false, const std::optional<QString>& docNo = std::nullopt) {
        const QString id = f.payment({.advanceDeducted = deducted, .amount = amount, .date = date, .docNo = docNo,
                                      .bank = bank, .kind = kind, .notes = "n", .party = party});
        EXPECT_INVARIANTS(db);
        return id;
    }
    QString salary(const QString& staff, const QString& month, qint64 amount) {
        const QString id = f.salary({.amount = amount, .date = date, .month = month, .staffId = staff});
        EXPECT_INVARIANTS(db);
        return id;
    }
    QString opening(const QString& account, qint64 amount, const std::optional<QString>& party) {
        const QString id = f.openingBalance({.account = account, .amount = amount, .date = date, .party = party});
        EXPECT_INVARIANTS(db);
        return id;
    }
};

TEST_F(Money, SevenKindsByCashAndByBank) {
    salary(aslam, "2025-01", 100000);  // wages due to be paid below
    struct Case {
        QString kind;
        std::optional<QString> party;
        // Empty for the owner kinds. It then matches none of the four columns checked below, so
        // all four are expected null and the missing party is never dereferenced.
        QString column;  // the payments column holding the party
        QString prefix;
        QStringList journal;  // M stands for the money account
    };
    const QList<Case> cases{
        {"customer_receipt", bilal, "customer_id", "REC", {"M D100", "1100 C100 " + bilal}},
        {"supplier_payment", mills, "supplier_id", "SPY", {"M C100", "2000 D100 " + mills}},
        {"staff_advance", aslam, "staff_id", "ADV", {"M C100", "1300 D100 " + aslam}},
        {"wages_payment", aslam, "staff_id", "WGP", {"M C100", "2100 D100 " + aslam}},
        {"expense", power, "expense_head_id", "EXP", {"M C100", "6000 D100"}},
        {"owner_capital", std::nullopt, "", "CAP", {"M D100", "3000 C100"}},
        {"owner_drawing", std::nullopt, "", "DRW", {"M C100", "3100 D100"}},
    };
    // Cash runs before bank, and the expected number depends on that order: a kind has one number
    // sequence for both accounts, so a customer receipt is REC-A-00001 by cash and REC-A-00002 by
    // bank.
    for (bool bank : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind.toStdString() + (bank ? " bank" : " cash"));
            const QString id = pay(c.kind, 100, c.party, 0, bank);
            const Row row = db.get("payments", id);
            const QString money = bank ? "1010" : "1000";
            EXPECT_EQ(row.text("doc_no"), QStringLiteral("%1-A-0000%2").arg(c.prefix).arg(bank ? 2 : 1));
            EXPECT_EQ(row.text("kind"), c.kind);
            EXPECT_EQ(row.text("account_code"), money);
            EXPECT_EQ(row.integer("amount"), 100);
            EXPECT_EQ(row.integer("advance_deducted"), 0);
            EXPECT_EQ(row.text("notes"), "n");
            for (const QString col : {"customer_id", "supplier_id", "staff_id", "expense_head_id"})
                EXPECT_EQ(row.value(col), col == c.column ? QVariant(*c.party) : QVariant()) << col.toStdString();
            QStringList want = c.journal;
            // The first line alone holds the placeholder, so "M D100" becomes "1010 D100" for bank
            // and the line carrying the party id stays untouched. The change is made on a copy
            // because the case is used again in the second pass.
            want[0].replace("M", money);
            EXPECT_EQ(journalOf(db, id), want);
        }
    }
    // Balances are debits less credits, summed over the cash and the bank pass: two receipts of
    // 100 give -200 for the customer, while the worker's wages stand at -100000 from the salary
    // plus the 200 paid.
    EXPECT_EQ(f.partyBalance("1100", bilal), -200);
    EXPECT_EQ(f.partyBalance("2000", mills), 200);
    EXPECT_EQ(f.partyBalance("1300", aslam), 200);
    EXPECT_EQ(f.partyBalance("2100", aslam), -100000 + 200);
}

TEST_F(Money, WagesPaymentStaysWithinTheWagesDueAndTheAdvance) {
    // 1000 due, 300 advanced.
    struct Case {
        qint64 amount, deducted;
        QString refusal;  // empty: accepted
        QStringList journal;
    };
    const QString tooMuch = "This is more than the wages due. Enter the extra amount as an advance.";
    const QString overAdvance = "Deduction is more than the advance balance.";
    // Amount and deduction are tested together against the 1000 due: 800 + 201 = 1001 is refused
    // though 201 is within the advance. With 0 and 301 the wages due suffice, but the advance of
    // 300 does not. A zero amount is accepted when there is a deduction, and then no line for
    // account 1000 is written. W stands for the worker's id.
    const QList<Case> cases{
        {1000, 0, "", {"1000 C1000", "2100 D1000 W"}},
        {700, 300, "", {"1000 C700", "2100 D1000 W", "1300 C300 W"}},
        {0, 200, "", {"2100 D200 W", "1300 C200 W"}},  // wholly from the advance
        {1001, 0, tooMuch, {}},
        {800, 201, tooMuch, {}},
        {0, 301, overAdvance, {}},
        {1000, 301, tooMuch, {}},  // the wages due are tested first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + "/" + std::to_string(c.deducted));
        // A new database per case keeps the 1000 due and the 300 advanced intact; on a shared one,
        // the first accepted case would use up the wages due and the later ones would be refused.
        PostingUnit w;
        const QString worker = w.b->worker("Aslam");
        w.f->salary({.amount = 1000, .date = date, .month = "2025-01", .staffId = worker});
        w.f->payment({.amount = 300, .date = date, .kind = "staff_advance", .party = worker});
        auto post = [&] {
            return w.f->payment({.advanceDeducted = c.deducted, .amount = c.amount, .date = date,
                                 .kind = "wages_payment", .party = worker});
        };
        if (!c.refusal.isEmpty()) {
            expectRefused(*w.db, c.refusal, post);
            continue;
        }
        const QString id = post();
        EXPECT_INVARIANTS(*w.db);
        QStringList want = c.journal;
        want.replaceInStrings(" W", " " + worker);
        EXPECT_EQ(journalOf(*w.db, id), want);
        EXPECT_EQ(w.db->get("payments", id).integer("advance_deducted"), c.deducted);
    }
}

TEST_F(Money, EditedWagesPaymentIsCheckedWithoutItsOldSelf) {
    salary(aslam, "2025-01", 1000);
    const QString first = pay("wages_payment", 1000, aslam);
    // The edit hands the old document's number to the callback, which must pass it on for the
    // replacement to keep that number.
    auto edit = [&](qint64 amount) {
        return f.edit("payments", first, [&](const std::optional<QString>& docNo) {
            return f.payment({.amount = amount, .date = date, .docNo = docNo, .kind = "wages_payment",
                              .party = aslam});
        });
    };
    expectRefused(db, "This is more than the wages due. Enter the extra amount as an advance.",
                  [&] { edit(1001); });
    // The refused edit must leave the first payment standing, neither voided nor stripped of its
    // two ledger lines.
    EXPECT_EQ(db.get("payments", first).integer("is_void"), 0);
    EXPECT_EQ(journalOf(db, first).size(), 2);
    // The first payment already took all 1000, so this passes only if its effect is set aside
    // before the check. The result is a new row with the old number, and the old row stays as
    // void.
    const QString second = edit(1000);  // all of the due again: accepted
    EXPECT_INVARIANTS(db);
    EXPECT_EQ(db.get("payments", second).text("doc_no"), "WGP-A-00001");
    EXPECT_EQ(db.get("payments", first).integer("is_void"), 1);
    // The salary's -1000 and the replacement's 1000 cancel out; had the voided payment still
    // counted, this would be 1000.
    EXPECT_EQ(f.partyBalance("2100", aslam), 0);
}

TEST_F(Money, PaymentRefusals) {
    // A number taken by an owner_capital payment is offered below for an owner_drawing, which
    // shows that numbers are unique across the whole payments table and not just within a kind.
    const QString taken = db.get("payments", pay("owner_capital", 5, std::nullopt)).text("doc_no");
    struct Case {
        QString kind;
        qint64 amount, deducted;
        std::optional<QString> party;
        QString sentence;
        std::optional<QString> docNo = std::nullopt;
    };
    // No salary is posted here, so the worker is due nothing and even 1 is too much. The case with
    // a deduction of -1 also exceeds the wages due, yet gets the amount sentence, so the sign is
    // tested first.
    const QList<Case> cases{
        {"gift", 100, 0, bilal, "Unknown payment type: gift"},
        {"customer_receipt", 0, 0, bilal, "Enter the amount."},
        {"customer_receipt", -1, 0, bilal, "Enter the amount."},
        {"wages_payment", 100, -1, aslam, "Enter the amount."},
        {"customer_receipt", 100, 0, std::nullopt, "Select a name."},
        {"expense", 100, 0, std::nullopt, "Select a name."},
        {"wages_payment", 1, 0, aslam, "This is more than the wages due. Enter the extra amount as an advance."},
        {"owner_drawing", 100, 0, std::nullopt, "This already exists in payments.", taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        expectRefused(db, c.sentence, [&] {
            f.payment({.advanceDeducted = c.deducted, .amount = c.amount, .date = date, .docNo = c.docNo,
                       .kind = c.kind, .party = c.party});
        });
    }
    // Comes after the table because later postings run as this user, whose lack of permission
    // would replace the sentences expected above.
    b.signInAs("Cashier");
    expectRefused(db, "You do not have permission: Customer Recovery (add).",
                  [&] { pay("customer_receipt", 100, bilal); });
    expectRefused(db, "You do not have permission: Wages, Advance & Salary (add).",
                  [&] { salary(aslam, "2025-01", 100); });
    expectRefused(db, "You do not have permission: Opening Balances (add).", [&] { opening("1000", 100, {}); });
}

TEST_F(Money, OwnerKindsKeepNoParty) {
    // A party given for an owner kind is dropped, not refused: neither ledger line carries the
    // customer's id.
    const QString id = pay("owner_capital", 100, bilal);
    EXPECT_EQ(journalOf(db, id), (QStringList{"1000 D100", "3000 C100"}));
}

TEST_F(Money, SalaryMonthsAreUniqueUntilVoided) {
    const QString jan = salary(aslam, "2025-01", 25000);
    EXPECT_EQ(db.get("salaries", jan).text("doc_no"), "SLR-A-00001");
    EXPECT_EQ(db.get("salaries", jan).text("month"), "2025-01");
    EXPECT_TRUE(db.get("salaries", jan).isNull("notes"));
    EXPECT_EQ(journalOf(db, jan), (QStringList{"5300 D25000", "2100 C25000 " + aslam}));
    expectRefused(db, "This already exists in salaries.", [&] { salary(aslam, "2025-01", 100); });
    // Uses a month with no salary yet, so the zero amount is the sole reason for refusal.
    expectRefused(db, "Enter the salary amount.", [&] { salary(aslam, "2025-03", 0); });
    salary(aslam, "2025-02", 25000);
    // Another worker may have the same month: the rule is one live salary per worker and month.
    salary(b.worker("Babar", "employee", false), "2025-01", 100);
    f.voidDoc("salaries", jan);
    const QString again = salary(aslam, "2025-01", 26000);
    // Number four follows January, February and the other worker's salary: the two refusals used
    // up no number, and voiding did not give the first one back.
    EXPECT_EQ(db.get("salaries", again).text("doc_no"), "SLR-A-00004");
    // -25000 for February and -26000 for the new January; the voided 25000 no longer counts.
    EXPECT_EQ(f.partyBalance("2100", aslam), -51000);
}

TEST_F(Money, OpeningBalanceSidesPerAccount) {
    struct Case {
        QString account;
        std::optional<QString> party;
        qint64 amount;
        QStringList journal;
    };
    // A positive amount is a debit on 1000, 1010, 1100 and 1300 but a credit on 2000 and 2100,
    // with 3900 taking the other side. A negative amount swaps the sides: -400 on 2000 gives "2000
    // D400" and "3900 C400", while the row keeps -400.
    const QList<Case> cases{
        {"1000", std::nullopt, 500, {"1000 D500", "3900 C500"}},
        {"1010", std::nullopt, 700, {"1010 D700", "3900 C700"}},
        {"1100", bilal, 500, {"1100 D500 " + bilal, "3900 C500"}},
        {"1300", aslam, 200, {"1300 D200 " + aslam, "3900 C200"}},
        {"2000", mills, 500, {"2000 C500 " + mills, "3900 D500"}},
        {"2100", aslam, 300, {"2100 C300 " + aslam, "3900 D300"}},  // the same worker on two accounts
        {"2000", b.supplier("Looms"), -400, {"2000 D400 X", "3900 C400"}},  // paid in advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        const QString id = opening(c.account, c.amount, c.party);
        const Row row = db.get("opening_balances", id);
        EXPECT_EQ(row.text("doc_no").left(4), "OPN-");
        EXPECT_EQ(row.integer("amount"), c.amount);
        EXPECT_EQ(row.value("party_id"), c.party ? QVariant(*c.party) : QVariant());
        QStringList want = c.journal;
        // X is for the supplier created inside the table, whose id has no name to write there; the
        // other cases contain no X and pass through unchanged.
        if (c.party) want.replaceInStrings(" X", " " + *c.party);
        EXPECT_EQ(journalOf(db, id), want);
    }
    const QString twice = "An opening balance is already entered for this. Edit that entry instead.";
    expectRefused(db, twice, [&] { opening("1000", 1, {}); });
    expectRefused(db, twice, [&] { opening("1100", 1, bilal); });
    // A customer without an opening balance, so that the zero amount is what gets refused and not
    // a second entry.
    const QString omar = b.customer("Omar");
    expectRefused(db, "Enter the amount.", [&] { opening("1100", 0, omar); });
    expectRefused(db, "Select a name.", [&] { opening("1100", 100, {}); });
    expectRefused(db, "Select a name.", [&] { opening("2100", 100, {}); });
    // Cash and bank keep no party: one given does not make a second entry.
    expectRefused(db, twice, [&] { opening("1000", 1, bilal); });
    expectRefused(db, twice, [&] { opening("1010", 1, mills); });
    // A second customer on 1100 is accepted, since the limit is one entry per account and party.
    opening("1100", 100, b.customer("Kamran"));
    // After the cash entry is voided, cash may be entered again.
    f.voidDoc("opening_balances", db.scalar("SELECT id FROM opening_balances WHERE account_code = '1000'").toString());
    const QString cash = opening("1000", 900, bilal);
    EXPECT_TRUE(db.get("opening_balances", cash).isNull("party_id"));
    EXPECT_EQ(journalOf(db, cash), (QStringList{"1000 D900", "3900 C900"}));
}

}  // namespace

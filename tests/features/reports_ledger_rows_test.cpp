// The ledgers' rows (cash book, customer, supplier and worker ledgers) are
// those the journal's lines and their documents gave when each line was
// copied into a row of its own, over a table of periods: the same columns
// in the same order, the same value types and values. And a line that
// points at no document is refused as before.
#include "features/reports/report_catalogue.h"

#include "core/app.h"
#include "data/accounts.h"
#include "data/app_error.h"
#include "data/reports.h"
#include "support/rows_text.h"
#include "support/journal_seed.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {


// The seeded unit with counter bills on the edges of months and years from
// 2023 into 2026 (enough in one month that their documents are read by
// their dates), card bills, and payments of every party kind.
class LedgerRows : public ::testing::Test {
protected:
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        SeededUnit& u = *unit;
        for (const QString& variant : {u.shirtM, u.shirtL})
            u.f->adjustStock({.stock = "ready", .location = u.shop, .variant = variant, .qty = 20, .value = 2000,
                              .reason = "opening", .date = "2023-01-01"});
        for (const char* date : {"2023-01-15", "2024-12-31", "2025-01-01", "2025-07-31", "2026-03-01"})
            u.seed.posBill(date, u.shop, {SaleLine{u.shirtM, 1, 1000, 0}});
        for (int i = 0; i < 240; ++i) {
            const QString date = QDate(2025, 3, 1).addDays(i % 31).toString(Qt::ISODate);
            u.seed.posBill(date, u.shop, {SaleLine{u.shirtL, i % 2 ? qint64(-1) : qint64(1), 900 + i, 0}},
                           i % 7 ? QStringLiteral("cash") : QStringLiteral("card"));
        }
        u.seed.payment("expense", "2023-06-30", 120000, u.electricity);
        u.seed.payment("customer_receipt", "2025-12-31", 50000, u.bilal, true);
        u.seed.payment("supplier_payment", "2026-03-01", 70000, u.mills);
        u.seed.payment("staff_advance", "2024-12-31", 30000, u.aslam);
        // Wages less the advance: two lines of one document in one ledger.
        u.seed.payment("wages_payment", "2025-03-10", 50000, u.aslam, false, 20000);
        // Walk-in names and notes on some bills and payments, alone and together.
        u.db->exec("UPDATE sales SET walkin_name = 'Walk-in ' || (rowid % 5) WHERE kind = 'pos' AND rowid % 3 = 0");
        u.db->exec("UPDATE sales SET notes = 'Paid in coins' WHERE kind = 'pos' AND rowid % 4 = 0");
        u.db->exec("UPDATE payments SET notes = 'For ' || doc_date WHERE rowid % 2 = 0");
        AppDb* db = u.db.get();
        app = std::make_unique<App>(std::move(u.db), tmp.filePath("backups"));
        ASSERT_EQ(&app->db(), db);
    }

    // The ledger as it was built: the lines with their balance, each copied
    // and given its detail and note from its document's row.
    Rows asCopied(const QString& account, const std::optional<QString>& also, const std::optional<QString>& party,
                  const QString& from, const QString& to) {
        Reports& reps = app->reports();
        const Rows lines = reps.ledger(account, party, from, to, also);
        const QHash<QString, Row> docs =
            party ? reps.sources(lines, {"notes"})
                  : reps.sources(lines, {"customer_id", "supplier_id", "staff_id", "expense_head_id", "walkin_name", "notes"},
                                 Reports::Missing::skip);
        Rows out;
        for (Row r : lines) {
            if (r.isNull("source")) {
                r.set("detail", QStringLiteral("Opening balance"));
                r.set("note", QString());
            } else {
                const QString docNo = r.text("doc_no");
                r.set("detail", rep::typeLabel(docNo) + "  " + docNo);
                const Row doc = docs.value(r.text("source_id"));
                r.set("note", party ? doc.value("notes") : QVariant(rep::_who(*app, doc)));
            }
            out << r;
        }
        return out;
    }

    QTemporaryDir tmp;
    std::unique_ptr<SeededUnit> unit;
    std::unique_ptr<App> app;
};

struct Period {
    const char* what;
    QString from, to;
};

const QList<Period> kPeriods{
    {"a day", "2025-01-07", "2025-01-07"},
    {"a day of many bills", "2025-03-05", "2025-03-05"},
    {"over a month edge", "2025-01-31", "2025-02-01"},
    {"over a year edge", "2024-12-31", "2025-01-01"},
    {"a month of many bills", "2025-03-01", "2025-03-31"},
    {"a year", "2025-01-01", "2025-12-31"},
    {"five years", "2021-07-01", "2026-06-30"},
    {"before any entry", "2020-01-01", "2020-12-31"},
    {"ending before it begins", "2025-03-01", "2025-02-01"},
    {"ends that are not dates", "2025-1-5", "2025-12"},
};

TEST_F(LedgerRows, EveryLedgerEqualsItsLinesCopiedWithTheirDocuments) {
    SeededUnit& u = *unit;
    struct Ledger {
        const char* key;
        std::optional<QString> choice, party;
        QString account;
        std::optional<QString> also;
    };
    const QList<Ledger> ledgers{
        {"cash_book", QString(account::kCash), std::nullopt, account::kCash, std::nullopt},
        {"cash_book", QString(account::kBank), std::nullopt, account::kBank, std::nullopt},
        {"customer_ledger", std::nullopt, u.bilal, account::kReceivable, std::nullopt},
        {"supplier_ledger", std::nullopt, u.mills, account::kPayable, std::nullopt},
        {"worker_ledger", std::nullopt, u.aslam, account::kWagesDue, QString(account::kAdvances)},
    };
    for (const Ledger& l : ledgers)
        for (const Period& p : kPeriods) {
            SCOPED_TRACE(std::string(l.key) + " " + l.account.toStdString() + ", " + p.what);
            const RepData d = reportOf(l.key).build(*app, RepArgs{p.from, p.to, l.choice, l.party});
            ASSERT_EQ(d.sections.size(), 1);
            EXPECT_EQ(exactly(d.sections.first().rows), exactly(asCopied(l.account, l.also, l.party, p.from, p.to)));
        }
    // The periods hold lines, and notes of two parts.
    const RepData five = reportOf("cash_book").build(*app, RepArgs{"2021-07-01", "2026-06-30", QString(account::kCash), {}});
    EXPECT_GT(five.sections.first().rows.size(), 200);
    EXPECT_TRUE(std::any_of(five.sections.first().rows.cbegin(), five.sections.first().rows.cend(),
                            [](const Row& r) { return r.text("note") == "Walk-in 0  \u2022  Paid in coins"; }));
    const RepData worker =
        reportOf("worker_ledger").build(*app, RepArgs{"2025-03-10", "2025-03-10", std::nullopt, u.aslam});
    ASSERT_EQ(worker.sections.first().rows.size(), 3);
    EXPECT_EQ(worker.sections.first().rows[1].text("source_id"), worker.sections.first().rows[2].text("source_id"));
}

TEST_F(LedgerRows, ALineWithoutItsDocumentIsRefused) {
    AppDb& db = app->db();
    auto line = [&](const char* id, const char* source, const char* sourceId) {
        db.exec("INSERT INTO journal_lines (id, unit_id, doc_date, account_code, debit, credit, source, source_id, "
                "doc_no, created_at, updated_at) VALUES (?, ?, '2025-03-02', ?, 100, 0, ?, ?, 'POS-X-1', "
                "'2025-03-02T10:00:00', '2025-03-02T10:00:00')",
                {id, db.unitId(), QString(account::kCash), source, sourceId});
    };
    const RepArgs march{"2025-03-01", "2025-03-31", QString(account::kCash), {}};
    line("stray-1", "sales", "no-such-bill");
    try {
        reportOf("cash_book").build(*app, march);
        ADD_FAILURE() << "a line of a missing bill was shown";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Record not found (sales).");
    }
    db.exec("UPDATE journal_lines SET source = 'colors' WHERE id = 'stray-1'");
    try {
        reportOf("cash_book").build(*app, march);
        ADD_FAILURE() << "a line of a table outside the documents was shown";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "An entry points to an unknown document table (colors).");
    }
}

}  // namespace

// Files and backups of older versions that hold values the engine refuses
// today (an infinite quantity, amounts past the ceiling, a real where an
// integer belongs): they open and restore, the balance tables leave those
// rows out and stay exact integers for every other row, and the documents
// are named so that they can be voided.
#include "data/backup.h"
#include "data/balances.h"
#include "data/kept_out.h"
#include "data/pulled_rows.h"
#include "data/reports.h"
#include "support/invariants.h"
#include "support/journal_seed.h"
#include "support/restore_now.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QStringList totalsOf(AppDb& db) {
    QStringList out;
    for (const QString& table : {balances::kJournalDays, balances::kJournalMonths, balances::kStock, balances::kSales})
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM ") + table)) {
            if (r.entries().last().second.toLongLong() == 0) continue;  // a bucket that counts no row
            QStringList cells{table};
            for (const auto& e : r.entries()) cells << e.second.toString();
            out << cells.join(QLatin1Char(' '));
        }
    return out;
}

// Cells of the balance tables that are not integers.
qint64 notIntegers(AppDb& db) {
    return db.intOf(
        "SELECT (SELECT COUNT(*) FROM journal_day_totals WHERE typeof(debit) <> 'integer' OR typeof(credit) <> 'integer') "
        "+ (SELECT COUNT(*) FROM journal_month_totals WHERE typeof(debit) <> 'integer' OR typeof(credit) <> 'integer') "
        "+ (SELECT COUNT(*) FROM stock_totals WHERE typeof(qty_milli) <> 'integer' OR typeof(value) <> 'integer') "
        "+ (SELECT COUNT(*) FROM sale_totals WHERE typeof(qty) <> 'integer' OR typeof(cash) <> 'integer' "
        "OR typeof(other) <> 'integer')");
}

// A document copied under another number with its stock moves and journal
// lines, every amount and quantity of them replaced by the values given.
QString copyDocument(AppDb& db, const QString& table, const QString& id, const QString& docNo, const Row& header,
                     const QVariant& qty, const QVariant& amount) {
    Row changes = header;
    changes.set("doc_no", docNo);
    const QString copy = copyRow(db, table, id, changes);
    for (const Row& m : db.query("SELECT id FROM stock_moves WHERE source_id = ?", {id}))
        copyRow(db, "stock_moves", m.text("id"), {{"source_id", copy}, {"qty", qty}, {"value", amount}});
    for (const Row& j : db.query("SELECT id, debit FROM journal_lines WHERE source_id = ?", {id})) {
        const bool debit = j.integer("debit") > 0;
        copyRow(db, "journal_lines", j.text("id"),
                {{"source_id", copy}, {"doc_no", docNo}, {debit ? "debit" : "credit", amount}});
    }
    return copy;
}

class KeptOut : public ::testing::Test {
protected:
    // The seeded unit and one stock count through the engine; a copy of
    // that file as it is (`soundPath`); then the file as an older version
    // left it: no balance tables, and documents holding values the engine
    // refuses today.
    void SetUp() override {
        adjustment = u.f->adjustStock({.stock = "material", .location = u.godam, .material = u.cloth, .qty = 5,
                                       .value = 1000, .reason = "count", .date = u.day3});
        expected = totalsOf(*u.db);
        userId = *u.db->userId();
        path = u.db->path();
        saleNo = u.db->scalar("SELECT doc_no FROM sales WHERE id = ?", {u.sale1}).toString();
        billNo = u.db->scalar("SELECT doc_no FROM sales WHERE id = ?", {u.bill}).toString();
        u.f.reset();
        u.db.reset();
        soundPath = u.dir.filePath("sound.db");
        ASSERT_TRUE(QFile::copy(path, soundPath));

        auto old = AppDb::openCopy(path);
        QString drop;
        for (const balances::Object& o : balances::objects())
            drop += "DROP " + o.type.toUpper() + " IF EXISTS " + o.name + "; ";
        old->execScript(drop);
        old->execScript("PRAGMA ignore_check_constraints = ON");
        const double inf = std::numeric_limits<double>::infinity();
        old->tx([&] {
            // An adjustment of an infinite quantity (of cloth, where the sound
            // count went), worth a real of no integer's size.
            infinite = copyDocument(*old, "adjustments", adjustment, "ADJ-A-00090", {{"qty", inf}}, inf, 1e300);
            // Two expenses whose amounts no sum of integers holds.
            for (const char* no : {"EXP-A-00091", "EXP-A-00092"})
                huge << copyDocument(*old, "payments", u.expense, no, {{"amount", qint64(5'000'000'000'000'000'000)}},
                                     QVariant(), qint64(5'000'000'000'000'000'000));
            // A receipt from a customer of an amount past any sum.
            copyDocument(*old, "payments", u.receipt, "REC-A-00093", {{"amount", qint64(9'000'000'000'000'000'000)}},
                         QVariant(), qint64(9'000'000'000'000'000'000));
            // Pieces past the ceiling on a credit sale, a payment of no
            // integer's size on a counter bill.
            const QString line = old->scalar("SELECT id FROM sale_lines WHERE doc_id = ?", {u.sale1}).toString();
            copyRow(*old, "sale_lines", line, {{"qty", qint64(2'000'000'000)}});
            const QString pay = old->scalar("SELECT id FROM sale_payments WHERE doc_id = ?", {u.bill}).toString();
            copyRow(*old, "sale_payments", pay, {{"amount", 1e300}});
        });
        old->close();
    }

    QStringList named() const {
        QStringList n{"ADJ-A-00090", "EXP-A-00091", "EXP-A-00092", "REC-A-00093", saleNo, billNo};
        n.sort();
        return n;
    }

    SeededUnit u;
    QString adjustment, infinite, path, soundPath, userId, saleNo, billNo;
    QStringList huge, expected;
};

TEST_F(KeptOut, AnOlderFileOpensWithExactTotalsAndNamesTheDocumentsToVoid) {
    std::unique_ptr<AppDb> db;
    ASSERT_NO_THROW(db = AppDb::open(path));
    EXPECT_EQ(totalsOf(*db), expected);
    EXPECT_EQ(notIntegers(*db), 0);
    EXPECT_INVARIANTS(*db);
    EXPECT_EQ(keptOutDocuments(*db), named());
    EXPECT_EQ(keptOutNotice(keptOutDocuments(*db)),
              "These entries hold a quantity or amount this version does not accept, so they are left out of the "
              "totals: " + named().join(", ") + ". Void them and enter them again.");
    qint64 debit = 0, credit = 0;
    for (const Row& row : Reports(*db).trialBalance(u.day3)) {
        debit += row.integer("debit");
        credit += row.integer("credit");
    }
    EXPECT_EQ(debit, credit);
    EXPECT_GT(debit, 0);
    // The reads of the rows themselves leave them out as the tables do.
    {
        auto sound = AppDb::open(soundPath);
        Reports now(*db), before(*sound);
        EXPECT_EQ(now.receivables(), before.receivables());
        EXPECT_EQ(now.payables(), before.payables());
        EXPECT_EQ(now.staffBalances(), before.staffBalances());
        EXPECT_EQ(now.ledger("1100", u.bilal, u.day1, u.day3), before.ledger("1100", u.bilal, u.day1, u.day3));
        EXPECT_EQ(now.ledger("1100", u.bilal, u.day3, u.day3), before.ledger("1100", u.bilal, u.day3, u.day3));
        // The item-wise sale from the lines of a few days, and from the month.
        for (const auto& [from, to] : {std::pair{u.day1, u.day3}, std::pair{QString("2025-01-01"), QString("2025-01-31")}})
            EXPECT_EQ(now.salesItems("all", from, to), before.salesItems("all", from, to)) << from.toStdString();
    }

    // Each is voided as any document is, and leaves every figure as it was.
    db->setUserId(userId);
    Factory f(*db);
    f.voidDoc("adjustments", infinite);
    for (const QString& id : huge) f.voidDoc("payments", id);
    f.voidDoc("payments", db->scalar("SELECT id FROM payments WHERE doc_no = 'REC-A-00093'").toString());
    EXPECT_EQ(totalsOf(*db), expected);
    f.voidDoc("sales", u.sale1);
    f.voidDoc("sales", u.bill);
    EXPECT_TRUE(keptOutDocuments(*db).isEmpty());
    EXPECT_EQ(keptOutNotice(keptOutDocuments(*db)), "");
    EXPECT_INVARIANTS(*db);
    EXPECT_EQ(notIntegers(*db), 0);
    // The voids go out to the other PCs, which take them: a void row counts
    // in no total, whatever it holds. (The fixture's own copies of lines sit
    // in the outbox too; an older version pushed its rows when it wrote them.)
    {
        PulledRowCheck check(*db, db->unitId());
        int queued = 0;
        for (const Row& q : db->query("SELECT DISTINCT table_name, row_id FROM sync_outbox")) {
            const Tbl& t = *std::find_if(tables().begin(), tables().end(),
                                         [&](const Tbl& x) { return x.name == q.text("table_name"); });
            const auto row = db->first("SELECT * FROM " + t.name + " WHERE id = ?", {q.text("row_id")});
            if (!row || !t.hasColumn("is_void") || row->integer("is_void") != 1) continue;
            SCOPED_TRACE((t.name + ' ' + q.text("row_id")).toStdString());
            EXPECT_NO_THROW(check.values(t, *row));
            ++queued;
        }
        EXPECT_GT(queued, 0);
    }

    // Opened again, the tables built from history are the ones kept.
    const QStringList kept = totalsOf(*db);
    db.reset();
    db = AppDb::open(path);
    EXPECT_FALSE(db->needsBalances());
    db->buildBalances();
    EXPECT_EQ(totalsOf(*db), kept);
}

TEST_F(KeptOut, AnOlderBackupHoldingThemIsInspectedAndRestored) {
    auto live = AppDb::open(soundPath);
    live->setUserId(userId);
    Backup backup(*live, u.dir.filePath("backups"));
    EXPECT_NO_THROW(backup.inspect(path));
    EXPECT_NO_THROW(restoreNow(backup, path));
    EXPECT_EQ(totalsOf(*live), expected);
    EXPECT_EQ(notIntegers(*live), 0);
    EXPECT_INVARIANTS(*live);
    EXPECT_EQ(keptOutDocuments(*live), named());
}

// Naming them reads the partial indexes, never the history.
TEST(KeptOutPlans, TheSearchesReadOnlyTheIndexesOfSuchRows) {
    SeededUnit u;
    for (const balances::KeptOutIndex& i : balances::keptOutIndexes()) {
        const QString column = i.table.startsWith("sale_") ? "doc_id" : "source, source_id";
        QStringList plan;
        for (const Row& r : u.db->query("EXPLAIN QUERY PLAN SELECT DISTINCT " + column + " FROM " + i.table +
                                        " WHERE " + i.where))
            plan << r.text("detail");
        EXPECT_TRUE(plan.join(" ").contains("INDEX " + i.name)) << plan.join(" | ").toStdString();
    }
}

}  // namespace

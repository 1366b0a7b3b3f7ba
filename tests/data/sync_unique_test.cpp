// Two PCs that add a row with the same unique key while apart: the pull
// that meets the other PC's row is refused with a sentence and stores
// nothing, each PC still pushes its own rows, and once one of the two rows
// is renamed (or voided) on one PC every PC ends with both.
#include "data/app_error.h"
#include "data/sync_service.h"

#include "support/statement_log.h"
#include "support/sync_peers.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <ostream>
#include <sqlite3.h>
#include <tuple>
#include <utility>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class SyncUnique : public TwoPcs {
protected:
    void SetUp() override {
        joinBoth();
        // The rows both PCs share before they part.
        a->tx([&] {
            category = a->insert("categories", Row{{"name", "General"}});
            kurta = a->insert("items", Row{{"name", "Kurta"}, {"category_id", category}, {"segment", "gents"}});
            size = a->insert("sizes", Row{{"name", "M"}});
            red = a->insert("colors", Row{{"name", "Red"}});
            staff = a->insert("staff", Row{{"name", "Ali"}, {"kind", "employee"}});
        });
        ASSERT_EQ(sync(svcA), std::nullopt);
        ASSERT_EQ(sync(svcB), std::nullopt);
        ASSERT_EQ(rowsOf(*a), rowsOf(*b));
    }
    QString item(AppDb& db, const QString& name) {
        return db.tx([&] {
            return db.insert("items", Row{{"name", name}, {"category_id", category}, {"segment", "gents"}});
        });
    }
    QString salary(AppDb& db, const QString& docNo) {
        return db.tx([&] {
            return db.insert("salaries", Row{{"doc_no", docNo}, {"doc_date", "2026-06-01"}, {"staff_id", staff},
                                             {"month", "2026-05"}, {"amount", 2'000'000}});
        });
    }
    static bool has(AppDb& db, const QString& table, const QString& id) {
        return !db.query("SELECT 1 FROM " + table + " WHERE id = ?", {id}).isEmpty();
    }
    qint64 waiting() { return svcA.store().pendingCount() + svcB.store().pendingCount(); }

    QString category, kurta, size, red, staff;
};

// A adds its row first, B its own later; both sync. The remedy is done on
// B. The kinds take the name key, a name that differs only in case (the
// suggestion builds on this PC's own name) and a document's key of a
// reference and a month, which voiding frees.
TEST_F(SyncUnique, AClashStopsThePullWithASentenceUntilOneRowIsRenamed) {
    struct Case {
        const char* label;
        QString table;
        std::function<QString(AppDb&)> addOnA, addOnB;
        std::function<void(AppDb&, const QString&)> remedy;
        QString onB, onA;  // the sentences each PC shows
    };
    const QList<Case> cases{
        {"item", "items", [&](AppDb& db) { return item(db, "Shirt"); }, [&](AppDb& db) { return item(db, "Shirt"); },
         [](AppDb& db, const QString& id) { db.tx([&] { db.update("items", id, Row{{"name", "Shirt 2"}}); }); },
         "The server sent an item named \"Shirt\" that this PC already has as another item, so the sync cannot go "
         "on. Rename the item on this PC (for example \"Shirt 2\") and sync again.",
         "The server sent an item named \"Shirt\" that this PC already has as another item, so the sync cannot go "
         "on. Rename the item on this PC (for example \"Shirt 2\") and sync again."},
        {"customer", "customers",
         [](AppDb& db) { return db.tx([&] { return db.insert("customers", Row{{"name", "Bilal Traders"}}); }); },
         [](AppDb& db) { return db.tx([&] { return db.insert("customers", Row{{"name", "bilal traders"}}); }); },
         [](AppDb& db, const QString& id) {
             db.tx([&] { db.update("customers", id, Row{{"name", "Bilal Traders Lahore"}}); });
         },
         "The server sent a customer named \"Bilal Traders\" that this PC already has as another customer, so the "
         "sync cannot go on. Rename the customer on this PC (for example \"bilal traders 2\") and sync again.",
         "The server sent a customer named \"bilal traders\" that this PC already has as another customer, so the "
         "sync cannot go on. Rename the customer on this PC (for example \"Bilal Traders 2\") and sync again."},
        {"salary", "salaries", [&](AppDb& db) { return salary(db, "SLR-A-00001"); },
         [&](AppDb& db) { return salary(db, "SLR-B-00001"); },
         [](AppDb& db, const QString& id) { db.tx([&] { db.update("salaries", id, Row{{"is_void", 1}}); }); },
         "The server sent a salary with the staff member \"Ali\" and the month \"2026-05\" that this PC already "
         "has as another salary, so the sync cannot go on. Void the salary on this PC and sync again.",
         "The server sent a salary with the staff member \"Ali\" and the month \"2026-05\" that this PC already "
         "has as another salary, so the sync cannot go on. Void the salary on this PC and sync again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString onA = c.addOnA(*a);
        const QString onB = c.addOnB(*b);
        ASSERT_EQ(sync(svcA), std::nullopt);

        // B pushes its row before it pulls, then meets A's row: nothing of
        // that page is stored and the cursor stays.
        const auto cursorB = b->setting("sync_cursor");
        EXPECT_EQ(sync(svcB), c.onB);
        EXPECT_EQ(svcB.error(), c.onB);
        EXPECT_TRUE(server.storedRows().contains(c.table + "/" + onB));
        EXPECT_FALSE(has(*b, c.table, onA));
        EXPECT_EQ(b->setting("sync_cursor"), cursorB);
        EXPECT_EQ(sync(svcB), c.onB) << "the next sync meets it again";

        // A now meets B's row; its own new rows still reach the server.
        const QString green = color(*a, QStringLiteral("Green ") + c.label);
        EXPECT_EQ(sync(svcA), c.onA);
        EXPECT_FALSE(has(*a, c.table, onB));
        EXPECT_TRUE(server.storedRows().contains("colors/" + green));

        // The remedy on B: its next sync pushes it and stores A's row; A's
        // next sync stores B's changed row.
        c.remedy(*b, onB);
        EXPECT_EQ(sync(svcB), std::nullopt);
        EXPECT_TRUE(has(*b, c.table, onA));
        EXPECT_TRUE(has(*b, "colors", green));
        EXPECT_EQ(sync(svcA), std::nullopt);
        EXPECT_TRUE(has(*a, c.table, onB));
        EXPECT_EQ(svcA.error(), std::nullopt);

        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(sync(svcA), std::nullopt);
            ASSERT_EQ(sync(svcB), std::nullopt);
        }
        EXPECT_EQ(waiting(), 0);
        EXPECT_EQ(a->get(c.table, onB), b->get(c.table, onB));
        EXPECT_EQ(rowsOf(*a), rowsOf(*b));
        EXPECT_EQ(rowsOf(*a), rowsOfServer());
        // Both rows can be saved again on either PC.
        EXPECT_NO_THROW(a->tx([&] { a->update(c.table, onA, Row{}); }));
        EXPECT_NO_THROW(b->tx([&] { b->update(c.table, onB, Row{}); }));
    }
}

// The key look-ups run for every pulled row of a table with a unique key:
// each reaches the table through an index, never by a scan.
TEST_F(SyncUnique, TheKeyLookUpsOfAPullSearchAnIndex) {
    a->tx([&] {
        a->insert("customers", Row{{"name", "Bilal Traders"}});
        a->insert("salaries", Row{{"doc_no", "SLR-A-00001"}, {"doc_date", "2026-06-01"}, {"staff_id", staff},
                                  {"month", "2026-05"}, {"amount", 2'000'000}});
    });
    ASSERT_EQ(sync(svcA), std::nullopt);
    StatementLog log(*b);
    ASSERT_EQ(sync(svcB), std::nullopt);
    QSet<QString> tables;
    for (const QString& sql : log.texts()) {
        if (!sql.startsWith("SELECT id FROM ") || !sql.contains("NOT EXISTS")) continue;
        const QString table = sql.section(' ', 3, 3);
        tables << table;
        sqlite3_stmt* st = nullptr;  // unbound marks count as NULL
        const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(b->handle(), text.constData(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            if (detail.section(' ', 1, 1) != table) continue;
            EXPECT_TRUE(detail.startsWith("SEARCH " + table + " USING ")) << sql.toStdString() << "\n  " << detail.toStdString();
        }
        sqlite3_finalize(st);
    }
    EXPECT_EQ(tables, (QSet<QString>{"customers", "salaries"}));
}

// Rows applied straight through the store on B.
class PulledKeys : public SyncUnique {
protected:
    PulledRow pulledItem(const QString& id, const QString& name, const QString& at) {
        Row row = b->get("items", kurta);
        row.set("id", id);
        row.set("name", name);
        row.set("created_at", at);
        row.set("updated_at", at);
        return PulledRow{"items", row};
    }
    std::optional<QString> apply(const QList<PulledRow>& rows) {
        try {
            svcB.store().applyPulled(rows, 999);
            return std::nullopt;
        } catch (const AppError& e) {
            return e.message();
        }
    }
};

// Two rows of one key that both came from the server (a join, or a PC
// that held neither) are not this PC's to rename.
TEST_F(PulledKeys, TwoRowsOfOnePageNameThePcThatAddedThem) {
    const auto cursor = b->setting("sync_cursor");
    const QString at = nowTs();
    EXPECT_EQ(apply({pulledItem("coat-1", "Coat", at), pulledItem("coat-2", "COAT", at)}),
              QStringLiteral("The server sent two items named \"COAT\", so the sync cannot go on. Rename one of them "
                             "on the PC that added it (for example \"COAT 2\") and sync again."));
    EXPECT_FALSE(has(*b, "items", "coat-1"));
    EXPECT_EQ(b->setting("sync_cursor"), cursor);
}

// A key that the same page frees further on (the other row renamed, or
// its document voided, by the PC that holds it) is taken once the rest of
// the page is in.
TEST_F(PulledKeys, AKeyFreedFurtherOnInThePageIsTaken) {
    struct Case {
        QString table;
        Row local;  // the row this PC holds
        Row freed;  // its change in the page, after the clashing row
    };
    const QString shirt = item(*b, "Shirt");
    const QString opening = b->tx([&] {
        return b->insert("opening_balances", Row{{"doc_no", "OPB-A-00001"}, {"doc_date", "2026-05-01"},
                                                 {"account_code", "1000"}, {"amount", 500}});
    });
    QList<Case> cases;
    for (const auto& [table, id, column, value] :
         {std::tuple<QString, QString, QString, QVariant>{"items", shirt, "name", "Shirt 2"},
          std::tuple<QString, QString, QString, QVariant>{"opening_balances", opening, "is_void", 1}}) {
        Row local = b->get(table, id);
        Row freed = local;
        freed.set(column, value);
        freed.set("updated_at", nowTs());
        cases.append(Case{table, local, freed});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        Row other = c.local;
        other.set("id", c.table + "-from-a");
        other.set("created_at", nowTs());
        other.set("updated_at", nowTs());
        ASSERT_EQ(apply({PulledRow{c.table, other}, PulledRow{c.table, c.freed}}), std::nullopt);
        EXPECT_EQ(b->get(c.table, c.table + "-from-a"), other);
        EXPECT_EQ(b->get(c.table, c.local.text("id")), c.freed);
    }
}

// A key that no screen can free stops no pull: the row is stored as it
// came, since a refusal would stop this PC's pulls for good.
TEST_F(PulledKeys, AKeyNoScreenCanFreeStopsNoPull) {
    const QString variant = b->tx([&] {
        return b->insert("variants", Row{{"item_id", kurta}, {"size_id", size}, {"color_id", red}});
    });
    for (const auto& [table, local] :
         {std::pair<QString, Row>{"variants", b->get("variants", variant)},
          std::pair<QString, Row>{"role_permissions", b->query("SELECT * FROM role_permissions LIMIT 1").first()}}) {
        Row other = local;
        other.set("id", table + "-from-a");
        other.set("updated_at", nowTs());
        EXPECT_EQ(apply({PulledRow{table, other}}), std::nullopt) << table.toStdString();
        EXPECT_TRUE(has(*b, table, table + "-from-a")) << table.toStdString();
    }
}

// A pulled row that the upsert would not write (older than or as old as
// the local row of its id) takes no key, so it never stops a pull, also
// when the two rows already clash here.
TEST_F(PulledKeys, ARowThatIsNotWrittenNeverClashes) {
    const QString shirt = item(*b, "Shirt");
    const Row before = b->get("items", shirt);
    // The name the local row had before an edit that the server has not
    // seen yet, with its older time.
    b->tx([&] { b->update("items", shirt, Row{{"name", "Shirt 2"}}); });
    item(*b, "Shirt");
    EXPECT_EQ(apply({pulledItem(shirt, "Shirt", before.text("updated_at"))}), std::nullopt);
    EXPECT_EQ(b->get("items", shirt).text("name"), QStringLiteral("Shirt 2"));

    // The same time as the local row: the tie keeps the local row.
    const Row now = b->get("items", shirt);
    EXPECT_EQ(apply({pulledItem(shirt, "Shirt", now.text("updated_at"))}), std::nullopt);
    EXPECT_EQ(b->get("items", shirt).text("name"), QStringLiteral("Shirt 2"));

    // One tick later it would be written, and is refused.
    EXPECT_NE(apply({pulledItem(shirt, "Shirt", nowTs())}), std::nullopt);
}

}  // namespace

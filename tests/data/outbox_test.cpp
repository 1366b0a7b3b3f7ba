/*
 * Tests SyncStore, which stands between the local database and the sync server. Local writes leave
 * entries in sync_outbox; pending reads them with the current rows, and ack removes those the
 * server has taken. In the other direction applyPulled stores a page of server rows together with
 * the new cursor, or nothing at all. The remaining tests cover fixCounters, which lifts the number
 * counters to what the stored rows already use, and requeueAll, which queues the whole store again
 * for a new server. A ticking clock makes the order of time stamps predictable throughout.
 */
#include "data/app_db.h"
#include "data/clock.h"
#include "data/outbox.h"
#include "data/schema.h"

#include "support/auth_fixture.h"
#include "support/temp_db.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in the unnamed one below. Failed comparisons then show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QHash>

namespace {

// A unit on a PC with an empty outbox and a clock that ticks at every
// reading, so rows made one after another have ordered time stamps.
class Outbox : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is set before the first write, so that the unit's own rows also carry stamps
        // from it. Writing them fills the outbox, which is why it is emptied last: tests count
        // entries from zero.
        setClock(&clock);
        unit = giveUnit(db(), QStringLiteral("B"));
        db().exec("DELETE FROM sync_outbox");
    }
    // Runs before the members are destroyed, so the clock is given up while it still exists.
    void TearDown() override { setClock(nullptr); }
    AppDb& db() { return *temp; }

    QString color(const QString& name) {
        return db().tx([&] { return db().insert("colors", Row{{"name", name}}); });
    }
    void rename(const QString& id, const QString& name) {
        db().tx([&] { db().update("colors", id, Row{{"name", name}}); });
    }
    Row colorRow(const QString& id) { return db().get("colors", id); }
    // Inserts a row with foreign keys off, so its parents need not exist.
    void loose(const QString& table, const Row& values) {
        db().setForeignKeys(false);
        db().tx([&] { db().insert(table, values); });
        db().setForeignKeys(true);
    }
    // Writes a sale with the given number and no real customer or location; the counter tests need
    // nothing but doc_no and is_void to vary.
    void sale(const QString& docNo, int isVoid = 0) {
        loose("sales", Row{{"doc_no", docNo}, {"doc_date", "2026-12-01"}, {"kind", "credit"}, {"customer_id", "c"},
                           {"location_id", "l"}, {"subtotal", qint64(0)}, {"total", qint64(0)}, {"cost", qint64(0)},
                           {"is_void", qint64(isVoid)}});
    }
    void variant(const QString& barcode) {
        // Every call makes up a new item id, so the rows stay different combinations although size
        // and colour repeat.
        loose("variants", Row{{"item_id", newId()}, {"size_id", "s"}, {"color_id", "c"}, {"barcode", barcode}});
    }
    // Gives 1 while SQLite enforces foreign keys on this connection. Tests read it after
    // applyPulled to see that the checks are on again, after success and failure alike.
    qint64 fkOn() { return db().intOf("PRAGMA foreign_keys"); }

    // The order of these members matters: store is built from *temp, so temp must come before it,
    // and members are destroyed in reverse, so store goes before the database and the clock goes
    // last.
    TickingClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)};
    TempDb temp;
    QString unit;
    SyncStore store{*temp};
};

// --- the queue

TEST_F(Outbox, ARowChangedThriceIsQueuedOnceWithItsLatestContent) {
    const QString id = color("Red");
    rename(id, "Maroon");
    rename(id, "Crimson");

    const QList<OutboxEntry> batch = store.pending();
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch[0].table, "colors");
    // The insert counts as revision 1 and each rename adds one, so two renames give 3 on a single
    // entry.
    EXPECT_EQ(batch[0].rev, 3);
    EXPECT_EQ(batch[0].row, colorRow(id));
    EXPECT_EQ(batch[0].row.text("name"), "Crimson");
    // The entry carries the full row in the column order of the schema, not just the column that
    // changed.
    EXPECT_EQ(batch[0].row.keys(), findTable("colors")->allColNames());
    EXPECT_EQ(store.pendingCount(), 1);
}

TEST_F(Outbox, AckKeepsEntriesThatChangedWhileOnTheirWay) {
    const QString a = color("A"), b = color("B"), c = color("C");
    const QList<OutboxEntry> batch = store.pending();
    ASSERT_EQ(batch.size(), 3);
    rename(b, "B2");  // written while the batch was with the server
    const QString d = color("D");

    // The batch holds revision 1 of a, b and c. The entries of a and c still have that revision
    // and go; b has moved on to 2 and stays, so its newer name is not lost. d was queued after the
    // batch was read and is not touched.
    store.ack(batch);

    const QList<OutboxEntry> left = store.pending();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].seq, batch[1].seq);  // keeps its place
    EXPECT_EQ(left[0].rev, 2);
    EXPECT_EQ(left[0].row.text("name"), "B2");
    EXPECT_EQ(left[1].row.text("id"), d);
    store.ack(left);
    EXPECT_EQ(store.pendingCount(), 0);
}

TEST_F(Outbox, PendingGivesTheOldestFiveHundred) {
    // One statement makes the 1200 rows, and the outbox fills from plain SQL as it does from
    // insert. The ids are padded with zeros, so row i can be checked by name: batch[0] must be
    // c0001 and batch[499] c0500.
    db().tx([&] {
        db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                  "INSERT INTO colors (id, unit_id, name, created_at, updated_at) "
                  "SELECT printf('c%04d', i), ?, printf('Color %04d', i), ?, ? FROM n",
                  {unit, nowTs(), nowTs()});
    });
    ASSERT_EQ(store.pendingCount(), 1200);
    // Entries have been queued and deleted before, so the first seq is read and not taken to be 1.
    const qint64 lowest = db().intOf("SELECT MIN(seq) FROM sync_outbox");

    const QList<OutboxEntry> batch = store.pending();

    ASSERT_EQ(batch.size(), 500);
    for (qsizetype i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(batch[i].seq, lowest + i);
        EXPECT_EQ(batch[i].row.text("id"), QString::asprintf("c%04d", int(i + 1)));
    }
}

// --- pulled rows

TEST_F(Outbox, PulledRowsFollowTheLaterUpdate) {
    const QString id = color("Local");
    const Row local = colorRow(id);
    const QString ts = local.text("updated_at");
    // Builds a server version of the same colour. Its created_at in 2020 and its created_by let
    // the last step tell whether the audit columns were taken over.
    auto pulled = [&](const QString& name, const QString& updatedAt) {
        return PulledRow{"colors", Row{{"id", id}, {"unit_id", unit}, {"name", name}, {"is_active", qint64(1)},
                                       {"created_at", "2020-01-01T00:00:00.000000Z"}, {"updated_at", updatedAt},
                                       {"created_by", "someone"}}};
    };
    // Drops the entry that creating the colour made, so each count below shows what applyPulled
    // itself has queued.
    db().exec("DELETE FROM sync_outbox");

    // Same time: the local row stays and is not sent back; the cursor
    // still moves.
    EXPECT_FALSE(store.applyPulled({pulled("Same", ts)}, 7));
    EXPECT_EQ(colorRow(id), local);
    EXPECT_EQ(db().setting("sync_cursor"), "7");
    EXPECT_EQ(store.pendingCount(), 0);
    // Older: the local row stays and is queued again, so the next push
    // brings the server to the newer edit.
    EXPECT_FALSE(store.applyPulled({pulled("Older", "2026-01-01T00:00:00.000000Z")}, 8));
    EXPECT_EQ(colorRow(id), local);
    const QList<OutboxEntry> again = store.pending();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].table, "colors");
    EXPECT_EQ(again[0].row, local);
    // Clears the entry queued again by the older row, so the count of 0 at the end is about the
    // newer one.
    store.ack(again);

    // Later: every column but id is taken, audit columns included.
    EXPECT_TRUE(store.applyPulled({pulled("Newer", "2026-12-01T12:00:00.000000Z")}, 9));
    const Row now = colorRow(id);
    EXPECT_EQ(now.text("name"), "Newer");
    EXPECT_EQ(now.text("created_at"), "2020-01-01T00:00:00.000000Z");
    EXPECT_EQ(now.text("created_by"), "someone");

    EXPECT_EQ(store.pendingCount(), 0);
    // This setting must not outlast the call; the failure tests look for the same thing after an
    // error.
    EXPECT_FALSE(db().setting("sync_applying"));
    EXPECT_EQ(fkOn(), 1);
}

TEST_F(Outbox, PulledRowsAreInsertedChildrenFirstAndQueueNothing) {
    const QString item = newId(), variantId = newId();
    // Size s1, colour c1 and category cat are not in the page or the database, so these rows can
    // be stored only while foreign keys are not enforced. The key that names no column is left out
    // of the statement, and the rest of its row is stored.
    const QList<PulledRow> rows{
        // The variant comes before its item, size and colour.
        {"variants", Row{{"id", variantId}, {"unit_id", unit}, {"item_id", item}, {"size_id", "s1"},
                         {"color_id", "c1"}, {"barcode", "038000001"}, {"is_active", qint64(1)},
                         {"created_at", "2026-12-01T10:00:00.000000Z"}, {"updated_at", "2026-12-01T10:00:00.000000Z"},
                         {"not_a_column; DROP TABLE units", "x"}}},
        {"items", Row{{"id", item}, {"unit_id", unit}, {"name", "Kurta"}, {"category_id", "cat"}, {"segment", "gents"},
                      {"cutting_rate", qint64(0)}, {"stitching_rate", qint64(0)}, {"wholesale_price", qint64(0)},
                      {"retail_price", qint64(0)}, {"is_active", qint64(1)},
                      {"created_at", "2026-12-01T09:00:00.000000Z"}, {"updated_at", "2026-12-01T09:00:00.000000Z"}}},
    };
    // The action given first commits with the rows.
    EXPECT_TRUE(store.applyPulled(rows, 42, [&] { db().setSetting("server_url", "http://s:5090"); }));

    EXPECT_EQ(db().get("variants", variantId).text("barcode"), "038000001");
    EXPECT_TRUE(db().get("variants", variantId).isNull("created_by"));  // missing key: null
    EXPECT_EQ(db().get("items", item).text("name"), "Kurta");
    EXPECT_EQ(db().setting("server_url"), "http://s:5090");
    EXPECT_EQ(db().setting("sync_cursor"), "42");
    EXPECT_EQ(store.pendingCount(), 0);
    EXPECT_EQ(fkOn(), 1);
    // Change capture works again afterwards.
    color("Local");
    EXPECT_EQ(store.pendingCount(), 1);
}

// A journal line as the server sends it, with the values given.
Row journalRow(const QString& unit, const QString& id, const QVariant& debit, const QVariant& credit) {
    // The two amounts are QVariants so that a case can send text or a fraction where the table
    // wants a whole number. Columns that may be null are present with a null value.
    return Row{{"id", id},
               {"unit_id", unit},
               {"doc_date", "2026-12-01"},
               {"account_code", "1000"},
               {"party_id", QVariant()},
               {"debit", debit},
               {"credit", credit},
               {"source", "payments"},
               {"source_id", "p1"},
               {"doc_no", "PAY-A-00001"},
               {"memo", QVariant()},
               {"is_void", qint64(0)},
               {"created_at", "2026-12-01T00:00:00.000000Z"},
               {"updated_at", "2026-12-01T00:00:00.000000Z"},
               {"created_by", QVariant()}};
}

TEST_F(Outbox, AFailingBatchAppliesNothing) {
    // A known cursor, so that a failed page which still moved it to 99 would show.
    db().setSetting("sync_cursor", "5");
    const QString id = color("Kept");
    db().exec("DELETE FROM sync_outbox");
    // A valid row, later than the local one, that would rename the colour to Changed. It goes
    // first in every page below, so the check for the name Kept proves that a row already handled
    // is undone when the next one fails.
    const Row good{{"id", id}, {"unit_id", unit}, {"name", "Changed"}, {"is_active", qint64(1)},
                   {"created_at", "2026-12-01T00:00:00.000000Z"}, {"updated_at", "2026-12-01T12:00:00.000000Z"}};
    Row noName = good;
    // The broken copies get ids of their own; with the id of good they would be a second version
    // of the same colour and not a new row.
    noName.set("id", newId());
    noName.remove("name");
    Row numberName = good;
    numberName.set("id", newId());
    numberName.set("name", qint64(7));
    Row foreign = good;
    foreign.set("id", newId());
    foreign.set("unit_id", "another-unit");
    // A units row has no unit_id; its own id says which unit it belongs to, so the other-unit rule
    // has to look at a different column for this table.
    Row otherUnitRow{{"id", "another-unit"}, {"name", "Theirs"}, {"is_active", qint64(1)},
                     {"created_at", "2026-12-01T00:00:00.000000Z"}, {"updated_at", "2026-12-01T00:00:00.000000Z"}};
    Row textQty{{"id", newId()}, {"unit_id", unit}, {"doc_date", "2026-12-01"}, {"stock", "material"},
                {"location_id", "l"}, {"material_id", "m"}, {"qty", "lots"}, {"value", qint64(0)},
                {"source", "adjustments"}, {"source_id", "a"}, {"is_void", qint64(0)},
                {"created_at", "2026-12-01T00:00:00.000000Z"}, {"updated_at", "2026-12-01T00:00:00.000000Z"}};
    // Sentences name the table with spaces in place of underscores: journal_lines becomes journal
    // lines.
    const QString lines = "The server sent a journal lines row that cannot be stored: ";
    const struct {
        const char* what;
        PulledRow bad;
        QString sentence;  // empty: any error
    } cases[] = {
        {"a table the schema does not have", {"sqlite_master", good}, {}},
        {"a NOT NULL column without value", {"colors", noName},
         "The server sent a colors row that cannot be stored: name is empty."},
        {"a money column holding text", {"journal_lines", journalRow(unit, newId(), "abc", qint64(0))},
         lines + "debit is not a whole number."},
        {"a money column holding a fraction", {"journal_lines", journalRow(unit, newId(), 1.5, qint64(0))},
         lines + "debit is not a whole number."},
        {"a text column holding a number", {"colors", numberName},
         "The server sent a colors row that cannot be stored: name is not text."},
        {"a quantity holding text", {"stock_moves", textQty},
         "The server sent a stock moves row that cannot be stored: qty is not a number."},
        {"a row of another unit", {"colors", foreign},
         "The server sent a colors row that cannot be stored: it belongs to another unit."},
        {"another unit's units row", {"units", otherUnitRow},
         "The server sent a units row that cannot be stored: it belongs to another unit."},
    };
    for (const auto& c : cases) {
        // Three outcomes are kept apart: no value means the page was stored, a text is the message
        // of an AppError, and an empty text stands for an exception of another kind. That last one
        // satisfies just the case that accepts any error.
        std::optional<QString> sentence;
        try {
            // The action writes server_url in the same transaction, so the setting has to
            // disappear with the rows when the page fails.
            store.applyPulled({{"colors", good}, c.bad}, 99, [&] { db().setSetting("server_url", "http://s"); });
        } catch (const AppError& e) {
            sentence = e.message();
        } catch (...) {
            sentence = QString();
        }
        ASSERT_TRUE(sentence) << c.what << ": stored";
        if (!c.sentence.isEmpty()) EXPECT_EQ(*sentence, c.sentence) << c.what;
        EXPECT_EQ(colorRow(id).text("name"), "Kept") << c.what;
        EXPECT_EQ(db().setting("sync_cursor"), "5") << c.what;
        EXPECT_FALSE(db().setting("sync_applying")) << c.what;
        EXPECT_FALSE(db().setting("server_url")) << c.what;
        EXPECT_EQ(fkOn(), 1) << c.what;
        // A depth of 0 shows that no transaction was left open, which would swallow the writes of
        // the next case.
        EXPECT_EQ(db().txDepth(), 0) << c.what;
    }
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM journal_lines"), 0);
    // The one unit is the fixture's own; the other unit's row left nothing behind.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM units"), 1);
    EXPECT_EQ(store.pendingCount(), 0);
}

TEST_F(Outbox, WholeNumbersAndQuantitiesPassInEitherJsonForm) {
    const QString a = newId(), b = newId();
    // 250.0 is the whole number 250; a quantity may carry a fraction.
    Row move{{"id", b}, {"unit_id", unit}, {"doc_date", "2026-12-01"}, {"stock", "material"},
             {"location_id", "l"}, {"material_id", "m"}, {"qty", 2.5}, {"value", 250.0},
             {"source", "adjustments"}, {"source_id", "a"}, {"is_void", qint64(0)},
             {"created_at", "2026-12-01T00:00:00.000000Z"}, {"updated_at", "2026-12-01T00:00:00.000000Z"}};
    EXPECT_TRUE(store.applyPulled({{"journal_lines", journalRow(unit, a, 250.0, qint64(0))}, {"stock_moves", move}}, 3));
    // typeof shows how SQLite stores the value. Had 250.0 been kept as a real number, this would
    // read real:250.0, and sums of money would turn into floating point.
    EXPECT_EQ(db().scalar("SELECT typeof(debit) || ':' || debit FROM journal_lines WHERE id = ?", {a}).toString(),
              "integer:250");
    EXPECT_EQ(db().scalar("SELECT typeof(value) || ':' || value FROM stock_moves WHERE id = ?", {b}).toString(),
              "integer:250");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT qty FROM stock_moves WHERE id = ?", {b}).toDouble(), 2.5);
}

// Every row of every table of the store, local and balance tables
// included, as sorted text.
QStringList storeText(AppDb& db) {
    QStringList out;
    // The table names come from the database itself, so settings and outbox are part of the text:
    // a moved cursor or a queued entry shows up as a difference just like a changed row.
    for (const Row& t : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        for (const Row& r : db.query("SELECT * FROM " + t.text("name"))) {
            QStringList cells;
            // The type name is part of each cell, so a null and an empty text, or 250 and 250.0,
            // do not look alike.
            for (const auto& e : r.entries()) cells << e.first + "=" + e.second.typeName() + ":" + e.second.toString();
            out << t.text("name") + " " + cells.join(' ');
        }
    // Neither query has an ORDER BY, so sorting is what makes two snapshots comparable.
    out.sort();
    return out;
}

// Rows as the server sends them, each valid as it stands.
Row stampsOf(Row r, const QString& at = "2026-12-01T08:00:00.000000Z") {
    // The default stamp lies an hour before the fixture's clock starts, so it can never be refused
    // as lying ahead. The row is taken by value and the caller's copy stays unchanged.
    r.set("created_at", at);
    r.set("updated_at", at);
    r.set("created_by", QVariant());
    return r;
}
Row moveRow(const QString& unit) {
    // Material is measured, so qty may be a fraction here, while the transfer line below counts
    // whole pieces. The two rows therefore reach different checks for a column of the same name.
    return stampsOf(Row{{"id", newId()}, {"unit_id", unit}, {"doc_date", "2026-12-01"}, {"stock", "material"},
                        {"location_id", "l"}, {"material_id", "m"}, {"color_id", QVariant()}, {"variant_id", QVariant()},
                        {"qty", 2.5}, {"value", qint64(250)}, {"source", "adjustments"}, {"source_id", "a"},
                        {"is_void", qint64(0)}});
}
Row transferLineRow(const QString& unit) {
    return stampsOf(Row{{"id", newId()}, {"unit_id", unit}, {"doc_id", "t"}, {"variant_id", "v"}, {"qty", qint64(3)},
                        {"value", qint64(0)}});
}
Row salaryRow(const QString& unit) {
    // The amount is one typed by a user, which has a bound a thousand times lower than the
    // worked-out values in the journal and in stock moves.
    return stampsOf(Row{{"id", newId()}, {"unit_id", unit}, {"doc_no", "SLR-B-00001"}, {"doc_date", "2026-12-01"},
                        {"staff_id", "s"}, {"month", "2026-11"}, {"amount", qint64(100)}, {"notes", QVariant()},
                        {"is_void", qint64(0)}});
}
Row colorPulled(const QString& unit) {
    return stampsOf(Row{{"id", newId()}, {"unit_id", unit}, {"name", "Teal"}, {"is_active", qint64(1)}});
}

// Each kind of column at its bound and past it, through the page-apply
// routine: a value the engine would refuse fails the page with a sentence
// naming the table and column, and leaves every table of the store as it
// was; a value at the bound is stored as it came.
TEST_F(Outbox, PulledValuesAreHeldToTheEnginesBounds) {
    const QString j = "The server sent a journal lines row that cannot be stored: ";
    const QString m = "The server sent a stock moves row that cannot be stored: ";
    const QString tl = "The server sent a transfer lines row that cannot be stored: ";
    const QString c = "The server sent a colors row that cannot be stored: ";
    const QString s = "The server sent a salaries row that cannot be stored: ";
    // Debit 1 and credit 0 meet the rule that exactly one side is above zero. Replacing debit by 0
    // then breaks the rule of the table and not that of the column, and gives the sentence that
    // names both columns.
    const Row journal = stampsOf(journalRow(unit, newId(), qint64(1), qint64(0)));
    const qint64 ceiling = 100'000'000'000;  // Rs 1,000,000,000 in paisa
    // 10^14 paisa, which is Rs 1,000,000,000,000. The cases also try 10^18, which still fits
    // qint64, and 1e300, which does not, so the bound must be checked before a double is
    // converted.
    const qint64 worked = 1000 * ceiling;    // the bound of a worked-out cost
    const struct {
        const char* what;
        const char* table;
        // A valid row in which one column is replaced, so that a refusal can have no other cause.
        Row base;
        const char* column;
        // An infinite quantity passes in a void row, but text in the column is refused there too:
        // being void lifts the bound, not the type.
        QVariant value;
        QString sentence;  // empty: stored
    } cases[] = {
        // a typed amount
        {"amount at the ceiling", "salaries", salaryRow(unit), "amount", ceiling, {}},
        {"amount one over", "salaries", salaryRow(unit), "amount", ceiling + 1, s + "amount is beyond Rs 1,000,000,000."},
        {"amount of 10^18", "salaries", salaryRow(unit), "amount", qint64(1'000'000'000'000'000'000), s + "amount is beyond Rs 1,000,000,000."},
        {"amount of 1e300", "salaries", salaryRow(unit), "amount", 1e300, s + "amount is beyond Rs 1,000,000,000."},
        // a cost the engine works out, booked in the journal: never below 0
        {"booked cost at its bound", "journal_lines", journal, "debit", worked, {}},
        {"booked cost one over", "journal_lines", journal, "debit", worked + 1, j + "debit is beyond Rs 1,000,000,000,000."},
        {"booked cost of 10^18", "journal_lines", journal, "debit", qint64(1'000'000'000'000'000'000), j + "debit is beyond Rs 1,000,000,000,000."},
        {"booked cost of 1e300", "journal_lines", journal, "debit", 1e300, j + "debit is beyond Rs 1,000,000,000,000."},
        {"amount of NaN text", "journal_lines", journal, "debit", "NaN", j + "debit is not a whole number."},
        {"negative amount", "journal_lines", journal, "debit", qint64(-5), j + "debit does not meet the rule debit >= 0."},
        {"the table's own rule", "journal_lines", journal, "debit", qint64(0),
         j + "debit, credit do not meet the rule (debit = 0 AND credit > 0) OR (credit = 0 AND debit > 0)."},
        // a worked-out value that may be below 0
        {"signed value at its bound", "stock_moves", moveRow(unit), "value", -worked, {}},
        {"signed value one over", "stock_moves", moveRow(unit), "value", -worked - 1, m + "value is beyond Rs 1,000,000,000,000."},
        // a void row of an older version's value past the bounds reaches every PC as void
        {"a void row's quantity past the bound", "stock_moves", [&] { Row r = moveRow(unit); r.set("is_void", qint64(1)); return r; }(),
         "qty", std::numeric_limits<double>::infinity(), {}},
        {"a void row's quantity of NaN text", "stock_moves", [&] { Row r = moveRow(unit); r.set("is_void", qint64(1)); return r; }(),
         "qty", "NaN", m + "qty is not a number."},
        // a quantity
        {"quantity at the ceiling", "stock_moves", moveRow(unit), "qty", 1e9, {}},
        {"quantity one over", "stock_moves", moveRow(unit), "qty", 1e9 + 1, m + "qty is beyond 1,000,000,000."},
        {"quantity of 1e300", "stock_moves", moveRow(unit), "qty", 1e300, m + "qty is beyond 1,000,000,000."},
        {"quantity not finite", "stock_moves", moveRow(unit), "qty", std::nan(""), m + "qty is not a number."},
        {"quantity of NaN text", "stock_moves", moveRow(unit), "qty", "NaN", m + "qty is not a number."},
        // whole pieces
        {"pieces at the ceiling", "transfer_lines", transferLineRow(unit), "qty", qint64(1'000'000'000), {}},
        {"pieces one over", "transfer_lines", transferLineRow(unit), "qty", qint64(1'000'000'001), tl + "qty is beyond 1,000,000,000."},
        {"pieces of 1e300", "transfer_lines", transferLineRow(unit), "qty", 1e300, tl + "qty is beyond 1,000,000,000."},
        {"negative pieces", "transfer_lines", transferLineRow(unit), "qty", qint64(-3), tl + "qty does not meet the rule qty > 0."},
        // one of a list of words
        {"a word not on the list", "stock_moves", moveRow(unit), "stock", "plenty",
         m + "stock does not meet the rule stock IN ('material','wip','ready')."},
        // dates and months
        {"a leap day", "stock_moves", moveRow(unit), "doc_date", "2028-02-29", {}},
        {"an impossible date", "stock_moves", moveRow(unit), "doc_date", "2027-02-30", m + "doc_date is not a real date."},
        {"a date of another form", "stock_moves", moveRow(unit), "doc_date", "01-12-2026", m + "doc_date is not a real date."},
        {"an impossible month", "salaries", salaryRow(unit), "month", "2026-13", s + "month is not a real month."},
        // time stamps
        {"a stamp within a day ahead", "colors", colorPulled(unit), "updated_at", "2026-12-02T08:59:00.000000Z", {}},
        {"a stamp of another form", "colors", colorPulled(unit), "updated_at", "2026-12-01 09:00:00", c + "updated_at is not a time stamp."},
        {"a stamp without its fraction", "colors", colorPulled(unit), "created_at", "2026-12-01T09:00:00Z", c + "created_at is not a time stamp."},
        {"a stamp of an impossible date", "colors", colorPulled(unit), "updated_at", "2026-02-30T09:00:00.000000Z", c + "updated_at is not a time stamp."},
        {"a stamp of hour 24", "colors", colorPulled(unit), "updated_at", "2026-12-01T24:00:00.000000Z", c + "updated_at is not a time stamp."},
        {"a stamp far ahead", "colors", colorPulled(unit), "updated_at", "2099-01-01T00:00:00.000000Z",
         c + "updated_at is more than a day ahead of this PC's clock."},
        {"a creation far ahead", "colors", colorPulled(unit), "created_at", "2026-12-02T09:01:00.000000Z",
         c + "created_at is more than a day ahead of this PC's clock."},
    };
    // Pages below carry cursor 6, so 5 in the snapshot means that a failed page did not move it.
    db().setSetting("sync_cursor", "5");
    for (const auto& k : cases) {
        Row bad = k.base;
        // Every page needs a fresh id, since several cases share the same base row.
        bad.set("id", newId());
        bad.set(k.column, k.value);
        // Taken for each case anew, because the cases that succeed add rows to the store.
        const QStringList before = storeText(db());
        // A colour of its own in each page: a name another row holds stops a page.
        Row other = colorPulled(unit);
        other.set("name", QString("Teal ") + k.what);
        std::optional<QString> sentence;
        try {
            // The good colour stands before the row under test, so a refusal has to take back a
            // valid row as well. The time stamp cases count from the clock's start at 09:00: 08:59
            // the next day is within a day, 09:01 is not. This holds as long as the ticks of all
            // cases together stay under a minute, which matters when cases are added.
            store.applyPulled({{"colors", other}, {k.table, bad}}, 6);
        } catch (const AppError& e) {
            sentence = e.message();
        } catch (const std::exception& e) {
            // The prefix keeps a database error from matching an expected sentence, and its text
            // still shows in the failure.
            sentence = QString("other: ") + e.what();
        }
        if (k.sentence.isEmpty()) {
            EXPECT_EQ(sentence, std::nullopt) << k.what;
            // Reads the column back by the new id; for a bound this shows that the value was
            // neither cut nor rounded on its way in.
            const QVariant stored = db().scalar("SELECT " + QString(k.column) + " FROM " + k.table + " WHERE id = ?",
                                                {bad.value("id")});
            EXPECT_EQ(stored, k.value) << k.what;
            // Back to 5 after a stored page. Otherwise the next snapshot would already hold 6, and
            // a failed page that wrote its cursor could not be told from one that did not.
            db().setSetting("sync_cursor", "5");
            continue;
        }
        EXPECT_EQ(sentence, k.sentence) << k.what;
        EXPECT_EQ(storeText(db()), before) << k.what;
        EXPECT_EQ(fkOn(), 1) << k.what;
    }
}

// --- counters

TEST_F(Outbox, FixCountersRaisesToThisPcsHighestNumbers) {
    // For code B the highest sale is 43. The numbers 90 and 77 belong to codes A and BB, so the
    // code must be matched up to its closing dash and not as a mere beginning.
    sale("SAL-B-00041");
    sale("SAL-A-00090");
    sale("SAL-B-00043", 1);   // void numbers count too
    sale("SAL-BB-00077");     // another PC whose code starts with B
    sale("SRT-B-00002");
    // The journal repeats document numbers, but its 999 must not count: the counter follows the
    // sales rows.
    db().tx([&] {
        db().insert("journal_lines", Row{{"doc_date", "2026-12-01"}, {"account_code", "1000"}, {"debit", qint64(1)},
                                         {"credit", qint64(0)}, {"source", "sales"}, {"source_id", "x"},
                                         {"doc_no", "SAL-B-00999"}});
    });
    // Code B gives the barcode prefix 038.
    for (const char* code : {"038000015", "038000120", "039000500", "0380009999", "03800012"}) variant(code);

    // The counter is raised when too low, kept when already higher, and created when absent.
    // Lowering it from 50 to 43 would give numbers out twice if rows with the higher numbers are
    // not in this store.
    const struct {
        const char* sal;
        const char* barcode;
        const char* salAfter;
        const char* barcodeAfter;
    } cases[] = {
        {"10", "5", "43", "120"},
        {"50", "200", "50", "200"},
        {nullptr, nullptr, "43", "120"},
    };
    for (const auto& c : cases) {
        // Both pairs hold two const char pointers, which the braced list needs in order to have
        // one element type. A null pointer stands for no counter.
        for (const auto& [key, value] : {std::pair{"seq_SAL", c.sal}, std::pair{"seq_barcode", c.barcode}}) {
            if (value)
                db().setSetting(key, value);
            else
                db().removeSetting(key);
        }
        store.fixCounters();
        EXPECT_EQ(db().setting("seq_SAL"), c.salAfter) << c.sal;
        EXPECT_EQ(db().setting("seq_barcode"), c.barcodeAfter) << c.sal;
        // No case sets this counter, so the first call creates it from the single SRT number and
        // the later ones leave it.
        EXPECT_EQ(db().setting("seq_SRT"), "2");
    }
}

TEST_F(Outbox, FixCountersLeavesCountersWithoutNumbersOfThisPc) {
    sale("SAL-A-00090");
    variant("001000777");  // code A's prefix
    db().setSetting("seq_barcode", "3");
    store.fixCounters();
    // With no number of this PC there is nothing to count from, so no counter is made, not even
    // one of 0.
    EXPECT_FALSE(db().setting("seq_SAL"));
    EXPECT_EQ(db().setting("seq_barcode"), "3");

    // A counter that holds no number stops the fix-up before any change.
    sale("SAL-B-00041");
    db().setSetting("seq_SAL", "many");
    // The text is neither read as 0 nor replaced by 41, though a sale with that number exists.
    EXPECT_ANY_THROW(store.fixCounters());
    EXPECT_EQ(db().setting("seq_SAL"), "many");
}

// --- a new server

TEST(OutboxRequeue, QueuesEveryRowOnceParentsFirst) {
    // These tests use TEST under a suite name of their own, because GoogleTest does not allow TEST
    // and TEST_F in one suite. They therefore set and clear the clock themselves.
    TickingClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    setClock(&clock);
    TempDb temp;
    AppDb& db = *temp;
    authfix::setUpUnit(db);
    db.tx([&] { db.insert("colors", Row{{"name", "Blue"}}); });
    // Any cursor other than 0 will do; it stands for the place reached with the former server.
    db.setSetting("sync_cursor", "77");
    SyncStore store(db);

    store.requeueAll();

    const Rows queued = db.query("SELECT * FROM sync_outbox ORDER BY seq");
    qint64 rows = 0;
    QHash<QString, int> order;
    // Notes the place of each table in the catalogue and adds up the rows, so the test follows the
    // schema when tables are added.
    for (const Tbl& t : tables()) {
        order.insert(t.name, int(order.size()));
        rows += db.intOf("SELECT COUNT(*) FROM " + t.name);
    }
    ASSERT_EQ(queued.size(), rows);
    EXPECT_EQ(queued.first().text("table_name"), "units");
    // Together with the equal total this proves that no row is queued twice and none is left out.
    EXPECT_EQ(db.intOf("SELECT COUNT(DISTINCT table_name || '/' || row_id) FROM sync_outbox"), rows);
    for (qsizetype i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].integer("rev"), 1);
        // The first entry has no predecessor to compare with.
        if (i == 0) continue;
        const QString t = queued[i].text("table_name"), prev = queued[i - 1].text("table_name");
        // The place in the catalogue may stay the same or grow from one entry to the next, but not
        // fall back, so parent tables reach the server before the tables that refer to them.
        EXPECT_LE(order.value(prev), order.value(t)) << i;
        if (t == prev) {
            // The outbox does not hold created_at, so it is looked up in the row that the entry
            // points to.
            const auto stamp = [&](const Row& q) {
                return db.get(t, q.text("row_id")).text("created_at");
            };
            EXPECT_LE(stamp(queued[i - 1]), stamp(queued[i])) << i;
        }
    }
    // The cursor goes back to the start, so that everything the new server holds is pulled.
    EXPECT_EQ(db.setting("sync_cursor"), "0");
    setClock(nullptr);
}

// The order the server gets after a new connect: each table in the
// catalogue's order, its rows by created_at and then id, every row once with
// rev 1, whatever the outbox held before and in whichever order; rows
// written afterwards come after them all. Enough rows for several of the
// worker's transactions, made so that neither their row numbers nor their
// ids follow created_at.
TEST(OutboxRequeue, PushOrderIsTablesThenCreatedAtAndIdWhateverWasQueued) {
    TickingClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    setClock(&clock);
    TempDb temp;
    AppDb& db = *temp;
    authfix::setUpUnit(db);
    // Row 1 gets an id starting with 07919 and second 59, row 2 one starting with 03831 and second
    // 58, so id, time and insertion order all disagree. Sixty different seconds for 12000 rows
    // leave 200 rows on each, which makes id decide often.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
            "INSERT INTO colors (id, unit_id, name, is_active, created_at, updated_at, created_by) "
            "SELECT printf('%05d-%d', (i * 7919) % 12007, i), ?, 'Bulk ' || i, 1, "
            "printf('2026-01-01T00:00:%02d.000Z', (12000 - i) % 60), '2026-01-01T00:00:00.000Z', '' FROM n",
            {db.unitId()});
    db.tx([&] { db.insert("sizes", Row{{"name", "XXL"}}); });
    // What was queued before: the triggers' entries turned around, one
    // counted as changed three times, and one of no row at all.
    db.exec("UPDATE sync_outbox SET seq = -seq");
    // After the change of sign the highest seq belongs to the entry queued first. Its revision of
    // 3 must come back as 1.
    db.exec("UPDATE sync_outbox SET rev = 3 WHERE seq = (SELECT MAX(seq) FROM sync_outbox)");
    // Makes the numbers positive again but keeps them reversed: 1 becomes 999999 and 2 becomes
    // 999998. The next entry gets a seq above them all.
    db.exec("UPDATE sync_outbox SET seq = 1000000 + seq");
    // This entry has no row behind it and must be gone afterwards, or the lists would differ in
    // length.
    db.exec("INSERT INTO sync_outbox (table_name, row_id) VALUES ('colors', 'no-such-row')");

    SyncStore(db).requeueAll();

    // The expected list is worked out from the tables themselves, with /1 as the revision, and not
    // from the outbox.
    QStringList expected;
    for (const Tbl& t : tables())
        for (const Row& r : db.query("SELECT id FROM " + t.name + " ORDER BY created_at, id"))
            expected << t.name + '/' + r.text("id") + "/1";
    // Reads the outbox anew at each call, since it is needed again after the later insert.
    const auto queued = [&] {
        QStringList q;
        for (const Row& r : db.query("SELECT table_name, row_id, rev FROM sync_outbox ORDER BY seq"))
            q << r.text("table_name") + '/' + r.text("row_id") + '/' + QString::number(r.integer("rev"));
        return q;
    };
    // Makes sure that the bulk rows are really there, so the comparison below cannot pass on two
    // short lists.
    ASSERT_GT(expected.size(), 12000);
    EXPECT_EQ(queued(), expected);

    // A normal write after the requeue must get a higher seq than every entry made by it, even
    // though sizes and other tables come after colors in the queue.
    const QString later = db.tx([&] { return db.insert("colors", Row{{"name", "Later"}}); });
    EXPECT_EQ(queued().last(), "colors/" + later + "/1");
    setClock(nullptr);
}

}  // namespace

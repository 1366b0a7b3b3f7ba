/*
 * Checks the table catalogue in two ways: as plain data, by walking tables() and comparing the SQL
 * text it generates, and in use, by running sqliteDdl() on SQLite and provoking its constraints,
 * triggers and views. The plain tests need no database. The SchemaDb tests each get a new
 * in-memory one and talk to it through exec, which returns the error text, and through intOf and
 * texts, which read results back. Ordinary writes to synced tables also fill sync_outbox through
 * triggers, so the order of statements inside a test matters.
 */
#include "data/schema.h"

#include <QSet>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// exec passes on the database's message unchanged and the delete test compares the whole string,
// so this has to match the text the delete triggers raise to the letter.
const char* const kNoDelete = "Delete is not allowed: use is_void or is_active";

// A bare in-memory database holding every statement of a new database, run
// in one transaction the way the store runs them.
class SchemaDb : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so no test works on a
        // half-built schema.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        ASSERT_EQ(exec("PRAGMA foreign_keys = ON"), "");
        ASSERT_EQ(exec("BEGIN IMMEDIATE"), "");
        // exec compiles just the first statement of a string, so each entry of the list must hold
        // exactly one; whatever followed it would be dropped without an error.
        for (const QString& sql : sqliteDdl()) ASSERT_EQ(exec(sql), "") << sql.toStdString();
        ASSERT_EQ(exec("COMMIT"), "");
    }
    // sqlite3_close refuses while a prepared statement is still open. The helpers below finalize
    // theirs before returning, so the close goes through and the in-memory database is gone.
    void TearDown() override { sqlite3_close(db_); }

    // Runs one statement with bound values; the database's error text, or "" on success.
    std::string exec(const QString& sql, const QVariantList& args = {}) {
        // Stays null when the text does not compile, so the early return below has nothing to
        // finalize.
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(db_);
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& v = args[i];
            // The variant's type decides how SQLite stores the value: 0.1 goes in as REAL,
            // qint64(100) as INTEGER, anything unmatched as text. Null is tested first because an
            // empty QVariant would otherwise reach the last branch and be stored as text. SQLite
            // numbers parameters from 1, hence i + 1.
            if (v.isNull()) sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else {
                const QByteArray s = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array dies at the end
                // of this branch, before sqlite3_step reads the value.
                sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        int rc;
        // Rows are dropped, but they have to be stepped through: a statement that returns one
        // would otherwise stop at SQLITE_ROW and be reported as an error.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        // The message buffer belongs to the connection and later calls may overwrite it, so it is
        // copied before the statement is finalized.
        std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return err;
    }

    // Gives the first column of the first row, or -1 when there is no row or the statement fails,
    // so a missing row can be told from a count of 0. Arguments are bound as text whatever their
    // type; a number passed here matches only if the affinity of the compared column converts it.
    qint64 intOf(const QString& sql, const QVariantList& args = {}) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db_, text.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        for (int i = 0; i < args.size(); ++i) {
            const QByteArray s = args[i].toString().toUtf8();
            sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

    // Reads the first column of each row. Joining with || gives NULL as soon as one part is NULL,
    // and that arrives here as an empty entry, not as a shortened text.
    QStringList texts(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    // Inserts one row into every synced table in catalogue order, each with
    // the id "r_" + table, every reference pointing at the row of its parent
    // table, and a plain value in every required column without a default.
    // Foreign keys stay on, so a parent listed after its child fails here.
    void fillEveryTable() {
        // The filler values break many column rules: purchases.kind, for example, admits credit,
        // cash and return but not "x". The checks are suspended for the fill and switched on again
        // after it.
        ASSERT_EQ(exec("PRAGMA ignore_check_constraints = ON"), "");
        for (const Tbl& t : tables()) {
            QStringList names, marks;
            QVariantList args;
            for (const Col& c : t.allCols()) {
                QVariant v;
                if (c.name == "id") v = "r_" + t.name;
                else if (c.references) v = "r_" + *c.references;
                else if (c.nullable || c.def) continue;
                else if (c.type == T::integer) v = qint64(1);
                else if (c.type == T::qty) v = 1.0;
                else if (c.type == T::date) v = "2024-01-05";
                else if (c.type == T::ts) v = "2024-01-05T10:00:00.000000Z";
                else v = "x";
                names << c.name;
                marks << "?";
                args << v;
            }
            // A failed insert returns from this helper alone; the calling test carries on with the
            // tables filled so far.
            ASSERT_EQ(exec("INSERT INTO " + t.name + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                           args),
                      "")
                << t.name.toStdString();
        }
        ASSERT_EQ(exec("PRAGMA ignore_check_constraints = OFF"), "");
    }

    sqlite3* db_ = nullptr;
};

// The order is a rule, not a matter of taste: fillEveryTable inserts in catalogue order with
// foreign keys on, so a child placed before its parent would have nothing to point at.
TEST(Schema, CatalogueListsTheSyncedTablesParentsFirst) {
    ASSERT_EQ(tables().size(), 35);
    EXPECT_EQ(tables().first().name, "units");
    EXPECT_EQ(tables().last().name, "journal_lines");
    EXPECT_EQ(&tables(), &tables());  // built once

    QSet<QString> seen;
    for (const Tbl& t : tables()) {
        EXPECT_FALSE(seen.contains(t.name)) << "twice: " << t.name.toStdString();
        for (const Col& c : t.allCols())
            if (c.references) {
                // A table joins the seen set after its own columns are checked, so one that
                // references itself fails here as well.
                EXPECT_TRUE(seen.contains(*c.references))
                    << t.name.toStdString() << "." << c.name.toStdString() << " before its parent";
            }
        seen.insert(t.name);
    }
}

TEST(Schema, FindsOnlyCatalogueTables) {
    for (const char* name : {"units", "sales", "journal_lines", "expense_heads"}) {
        const Tbl* t = findTable(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->name, name);
    }
    // The match is exact, including case and trailing blanks. Tables kept on this device, such as
    // sync_outbox, and the views exist in the database but not in the catalogue, so they are not
    // found either.
    for (const char* name : {"", "SALES", "local_settings", "held_bills", "sync_outbox", "v_stock",
                             "sqlite_master", "sales; DROP TABLE units", "sales "})
        EXPECT_EQ(findTable(name), nullptr) << name;
}

TEST(Schema, StandardColumnsSurroundTheTablesOwn) {
    // id comes first and created_at, updated_at and created_by come last. Between id and the
    // table's own columns stand unit_id and doc_id where they apply: units has neither,
    // transfer_lines has both.
    EXPECT_EQ(findTable("units")->allColNames(),
              (QStringList{"id", "name", "phone", "address", "is_active", "created_at", "updated_at", "created_by"}));
    EXPECT_EQ(findTable("transfer_lines")->allColNames(),
              (QStringList{"id", "unit_id", "doc_id", "variant_id", "qty", "value", "created_at", "updated_at",
                           "created_by"}));

    struct Case { const char* table; const char* column; bool has; };
    // Column names are case-sensitive too: sales has kind, yet "Kind" misses.
    const Case cases[] = {
        {"sales", "id", true},         {"sales", "unit_id", true},     {"sales", "created_by", true},
        {"sales", "updated_at", true}, {"sales", "walkin_phone", true}, {"sales", "doc_id", false},
        {"sales", "", false},          {"sales", "Kind", false},        {"units", "unit_id", false},
        {"units", "name", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findTable(c.table)->hasColumn(c.column), c.has) << c.table << "." << c.column;
}

TEST(Schema, DocumentTablesAreTheSourcesOfMovesAndJournal) {
    QStringList documents;
    for (const Tbl& t : tables())
        if (isDocumentTable(t.name)) documents << t.name;
    // List comparison includes order, and the loop follows the catalogue, so a new document table
    // belongs at its catalogue position here.
    EXPECT_EQ(documents, (QStringList{"production_docs", "purchases", "pos_shifts", "sales", "payments", "salaries",
                                      "opening_balances", "adjustments", "transfers"}));
    for (const QString& name : documents) {
        const Tbl* t = findTable(name);
        for (const char* c : {"doc_no", "doc_date", "notes", "is_void"})
            EXPECT_TRUE(t->hasColumn(c)) << name.toStdString() << "." << c;
    }
    for (const char* name : {"sale_lines", "stock_moves", "journal_lines", "held_bills", "", "Sales"})
        EXPECT_FALSE(isDocumentTable(name)) << name;
}

TEST(Schema, ColumnDefinitions) {
    // The Col values are, in order, name, type, nullable, default, referenced table and check.
    // ddl() writes them as type, NOT NULL, DEFAULT, REFERENCES and CHECK. Default and check are
    // raw SQL, so a text default carries its own quotes, as in 'a'. A date column gets the shape
    // check without asking for it, while a ts column stays plain TEXT.
    struct Case { Col col; const char* ddl; };
    const Case cases[] = {
        {{"name", T::text, false, {}, {}, {}}, "name TEXT NOT NULL"},
        {{"closed_at", T::ts, true, {}, {}, {}}, "closed_at TEXT"},
        {{"min_qty", T::qty, false, "0", {}, {}}, "min_qty REAL NOT NULL DEFAULT 0"},
        {{"shift_id", T::text, true, {}, "pos_shifts", {}}, "shift_id TEXT REFERENCES pos_shifts(id)"},
        {{"qty", T::integer, false, {}, {}, "qty > 0"}, "qty INTEGER NOT NULL CHECK (qty > 0)"},
        {{"due", T::date, true, {}, {}, {}},
         "due TEXT CHECK (due IS NULL OR due GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')"},
        {{"w", T::text, false, "'a'", "units", "w IN ('a','b')"},
         "w TEXT NOT NULL DEFAULT 'a' REFERENCES units(id) CHECK (w IN ('a','b'))"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.col.ddl().toStdString(), c.ddl);

    // The catalogue's shorthands as they come out for real columns.
    const Tbl* staff = findTable("staff");
    // cols is read by position here, so a column inserted ahead of work, monthly_salary or
    // earns_wages shifts the indexes 2, 4 and 5.
    EXPECT_EQ(staff->cols[2].ddl(),
              "work TEXT NOT NULL DEFAULT 'other' CHECK (work IN ('cutting','stitching','both','other'))");
    EXPECT_EQ(staff->cols[4].ddl(), "monthly_salary INTEGER NOT NULL DEFAULT 0 CHECK (monthly_salary >= 0)");
    EXPECT_EQ(staff->cols[5].ddl(), "earns_wages INTEGER NOT NULL DEFAULT 1 CHECK (earns_wages IN (0,1))");
}

TEST(Schema, TableStatementsOfAPurchase) {
    const QStringList ddl = findTable("purchases")->ddl();
    // One CREATE TABLE, then one statement for each unique entry, then one for each index entry: 1
    // + 1 + 1 here, and 1 + 2 + 1 for pos_shifts below.
    ASSERT_EQ(ddl.size(), 3);
    EXPECT_EQ(ddl[0].toStdString(),
              "CREATE TABLE purchases (\n"
              "  id TEXT NOT NULL,\n"
              "  unit_id TEXT NOT NULL REFERENCES units(id),\n"
              "  doc_no TEXT NOT NULL,\n"
              "  doc_date TEXT NOT NULL CHECK (doc_date IS NULL OR doc_date GLOB "
              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),\n"
              "  kind TEXT NOT NULL CHECK (kind IN ('credit','cash','return')),\n"
              "  supplier_id TEXT REFERENCES suppliers(id),\n"
              "  bill_no TEXT,\n"
              "  total INTEGER NOT NULL DEFAULT 0 CHECK (total >= 0),\n"
              "  notes TEXT,\n"
              "  is_void INTEGER NOT NULL DEFAULT 0 CHECK (is_void IN (0,1)),\n"
              "  created_at TEXT NOT NULL,\n"
              "  updated_at TEXT NOT NULL,\n"
              "  created_by TEXT,\n"
              "  PRIMARY KEY (id),\n"
              "  CHECK (kind = 'cash' OR supplier_id IS NOT NULL)\n"
              ")");
    // Despite the uq_ prefix this is a plain index: it speeds up the lookup of a live document
    // number but does not refuse a second purchase with the same one. Voided rows are left out of
    // it.
    EXPECT_EQ(ddl[1], "CREATE INDEX uq_purchases_1 ON purchases (unit_id, doc_no) WHERE is_void = 0");
    EXPECT_EQ(ddl[2], "CREATE INDEX ix_purchases_1 ON purchases (unit_id, doc_date)");

    const QStringList shifts = findTable("pos_shifts")->ddl();
    ASSERT_EQ(shifts.size(), 4);
    // Numbers count from 1 within each prefix, so the second uq_ index is followed by
    // ix_pos_shifts_1. Reordering entries in the catalogue therefore renames indexes.
    EXPECT_EQ(shifts[2], "CREATE INDEX uq_pos_shifts_2 ON pos_shifts (device_id) WHERE closed_at IS NULL AND is_void = 0");
    EXPECT_EQ(shifts[3], "CREATE INDEX ix_pos_shifts_1 ON pos_shifts (unit_id, doc_date)");

    const QStringList units = findTable("units")->ddl();
    ASSERT_EQ(units.size(), 1);
    // The unit_id of other tables points at units, so units itself carries none.
    EXPECT_FALSE(units[0].contains("unit_id"));
}

TEST_F(SchemaDb, CreatesEveryObjectOfTheCatalogue) {
    qsizetype uniques = 0, plain = 0;
    for (const Tbl& t : tables()) {
        uniques += t.unique.size();
        plain += t.indexes.size();
    }
    EXPECT_EQ(uniques, 29);
    EXPECT_EQ(plain, 31);
    // The total adds up as 35 synced tables, 3 local tables, 29 + 31 indexes, 3 triggers for each
    // synced table (105) and 3 views: 38 + 60 + 105 + 3 = 206. A new synced table adds at least 4
    // statements, and the counts above move with it.
    EXPECT_EQ(sqliteDdl().size(), 206);
    EXPECT_EQ(&sqliteDdl(), &sqliteDdl());

    // The 3 extra tables are local_settings, held_bills and sync_outbox. The name filter leaves
    // out SQLite's internal objects, such as the automatic indexes behind the primary keys.
    EXPECT_EQ(intOf("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
              tables().size() + 3);
    EXPECT_EQ(intOf("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
              uniques + plain);
    // Automatic primary-key indexes have NULL in sql and so never match; what this rules out is a
    // CREATE UNIQUE INDEX in the schema.
    EXPECT_EQ(intOf("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%UNIQUE%'"), 0);
    EXPECT_EQ(intOf("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 3 * tables().size());
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"),
              (QStringList{"v_party_balance", "v_stock", "v_unbalanced"}));
    for (const Tbl& t : tables())
        for (const char* trigger : {"sync_%1_insert", "sync_%1_update", "nodelete_%1"}) {
            const QString name = QString(trigger).arg(t.name);
            // Checking tbl_name as well catches a trigger that has the right name but sits on
            // another table.
            EXPECT_EQ(intOf("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ? AND tbl_name = ?",
                            {name, t.name}),
                      1)
                << name.toStdString();
        }
}

TEST_F(SchemaDb, DateColumnsCheckTheShapeOnly) {
    ASSERT_EQ(exec("INSERT INTO units (id, name, created_at, updated_at) VALUES ('u', 'Unit', 't', 't')"), "");
    struct Case { const char* date; bool ok; };
    // The pattern asks for digits and dashes at fixed places and knows no calendar, so month 13
    // and day 45 pass. GLOB has to match the whole value, which is why one trailing blank is
    // enough to fail.
    const Case cases[] = {
        {"2024-01-05", true}, {"2024-13-45", true}, {"2024-1-5", false},
        {"24-01-05", false},  {"2024/01/05", false}, {"2024-01-05 ", false}, {"", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Everything but the date is valid, so a refusal can be blamed on the date: the id is new
        // each time, unit 'u' exists, and debit is 5 because a line with neither debit nor credit
        // breaks a rule of its own.
        const std::string err =
            exec("INSERT INTO journal_lines (id, unit_id, doc_date, account_code, debit, source, source_id, doc_no, "
                 "created_at, updated_at) VALUES (?, 'u', ?, '1000', 5, 'sales', 's', 'SAL-A-00001', 't', 't')",
                 {QString::number(++n), c.date});
        if (c.ok) {
            EXPECT_EQ(err, "") << c.date;
        } else {
            EXPECT_NE(err.find("CHECK constraint failed"), std::string::npos) << c.date << ": " << err;
        }
    }
}

TEST_F(SchemaDb, RefusesDeletesOnSyncedTablesOnly) {
    // SQLite runs triggers once per affected row, so a DELETE on an empty table would succeed and
    // prove nothing. Each table needs a row first.
    fillEveryTable();
    for (const Tbl& t : tables()) {
        EXPECT_EQ(exec("DELETE FROM " + t.name), kNoDelete) << t.name.toStdString();
        EXPECT_EQ(intOf("SELECT count(*) FROM " + t.name), 1) << t.name.toStdString();
    }

    ASSERT_EQ(exec("INSERT INTO local_settings (key, value) VALUES ('k', 'v')"), "");
    ASSERT_EQ(exec("INSERT INTO held_bills (id, title, data, created_at) VALUES ('h', 'Bill', '{}', 't')"), "");
    // None of these deletes is a deletion of nothing: two tables were filled just above, and
    // sync_outbox holds the entries queued by fillEveryTable.
    for (const char* local : {"local_settings", "held_bills", "sync_outbox"}) {
        EXPECT_EQ(exec(QString("DELETE FROM ") + local), "") << local;
        EXPECT_EQ(intOf(QString("SELECT count(*) FROM ") + local), 0) << local;
    }
}

TEST_F(SchemaDb, InsertsQueueRowsInCreationOrder) {
    fillEveryTable();
    QStringList expected;
    // Each entry reads as table, row id and revision, starting with "units r_units 1"; a first
    // insert gives revision 1.
    for (const Tbl& t : tables()) expected << t.name + " r_" + t.name + " 1";
    EXPECT_EQ(texts("SELECT table_name || ' ' || row_id || ' ' || rev FROM sync_outbox ORDER BY seq"), expected);
}

TEST_F(SchemaDb, UpdatesBumpTheQueuedEntry) {
    ASSERT_EQ(exec("INSERT INTO units (id, name, created_at, updated_at) VALUES ('u', 'Unit', 't', 't')"), "");
    ASSERT_EQ(exec("INSERT INTO colors (id, unit_id, name, created_at, updated_at) VALUES ('c', 'u', 'Red', 't', 't')"),
              "");
    const qint64 seq = intOf("SELECT seq FROM sync_outbox WHERE table_name = 'colors' AND row_id = 'c'");
    ASSERT_GT(seq, 0);
    // The old seq is part of the condition, so a row queued again under a new seq would give -1
    // instead of the expected revision.
    const QString entry = "SELECT rev FROM sync_outbox WHERE table_name = 'colors' AND row_id = 'c' AND seq = ?";

    // The trigger fires on the UPDATE itself without comparing old and new values, so rev goes
    // from 1 to 2 here and to 3 with the real change below.
    ASSERT_EQ(exec("UPDATE colors SET name = 'Red' WHERE id = 'c'"), "");  // changes nothing
    EXPECT_EQ(intOf(entry, {seq}), 2);
    ASSERT_EQ(exec("UPDATE colors SET name = 'Blue' WHERE id = 'c'"), "");
    EXPECT_EQ(intOf(entry, {seq}), 3);
    // One entry for the unit and one for the color, however often the color was updated.
    EXPECT_EQ(intOf("SELECT count(*) FROM sync_outbox"), 2);

    // Once sent, the next change queues the row afresh at the end.
    ASSERT_EQ(exec("DELETE FROM sync_outbox WHERE table_name = 'colors'"), "");
    ASSERT_EQ(exec("UPDATE colors SET is_active = 0 WHERE id = 'c'"), "");
    // The deleted entry had the highest seq. Taking the largest remaining seq plus one would hand
    // out the same number again, so this also demands that a used seq does not come back.
    EXPECT_GT(intOf("SELECT seq FROM sync_outbox WHERE table_name = 'colors' AND row_id = 'c' AND rev = 1"), seq);
}

TEST_F(SchemaDb, AppliedRowsAndLocalTablesQueueNothing) {
    ASSERT_EQ(exec("INSERT INTO units (id, name, created_at, updated_at) VALUES ('u', 'Unit', 't', 't')"), "");
    ASSERT_EQ(exec("DELETE FROM sync_outbox"), "");

    // While this key exists, writes to synced tables leave no trace in the outbox. That keeps rows
    // being applied from being queued again as local changes.
    ASSERT_EQ(exec("INSERT INTO local_settings (key, value) VALUES ('sync_applying', '1')"), "");
    ASSERT_EQ(exec("INSERT INTO colors (id, unit_id, name, created_at, updated_at) VALUES ('c', 'u', 'Red', 't', 't')"),
              "");
    ASSERT_EQ(exec("UPDATE units SET name = 'Other' WHERE id = 'u'"), "");
    EXPECT_EQ(intOf("SELECT count(*) FROM sync_outbox"), 0);
    ASSERT_EQ(exec("DELETE FROM local_settings WHERE key = 'sync_applying'"), "");

    // An unrelated key does not hold capture back: server_url is still in the table when the
    // update at the end is queued.
    ASSERT_EQ(exec("INSERT INTO local_settings (key, value) VALUES ('server_url', 'x')"), "");
    ASSERT_EQ(exec("UPDATE local_settings SET value = 'y'"), "");
    ASSERT_EQ(exec("INSERT INTO held_bills (id, title, data, created_at) VALUES ('h', 'Bill', '{}', 't')"), "");
    ASSERT_EQ(exec("UPDATE held_bills SET title = 'Other'"), "");
    EXPECT_EQ(intOf("SELECT count(*) FROM sync_outbox"), 0);

    // Capture resumes once the key is gone.
    ASSERT_EQ(exec("UPDATE colors SET name = 'Blue' WHERE id = 'c'"), "");
    // The revision is 1 although the color was inserted earlier, because that insert was made
    // under sync_applying and left no entry to bump.
    EXPECT_EQ(texts("SELECT table_name || ' ' || row_id || ' ' || rev FROM sync_outbox"), QStringList{"colors c 1"});
    ASSERT_EQ(exec("UPDATE sync_outbox SET rev = 5"), "");
    EXPECT_EQ(intOf("SELECT count(*) FROM sync_outbox"), 1);
}

// The catalogue's own rules, as the database enforces them. Foreign keys are
// off so each case names only the columns its rule is about.
TEST_F(SchemaDb, TableChecksRefuseBrokenRows) {
    ASSERT_EQ(exec("PRAGMA foreign_keys = OFF"), "");
    struct Case { const char* table; const char* cols; const char* values; bool ok; };
    const Case cases[] = {
        {"purchases", "doc_no, doc_date, kind", "'P', '2024-01-05', 'cash'", true},
        {"purchases", "doc_no, doc_date, kind", "'P', '2024-01-05', 'credit'", false},
        {"purchases", "doc_no, doc_date, kind", "'P', '2024-01-05', 'gift'", false},
        {"sales", "doc_no, doc_date, kind, location_id, shift_id, subtotal, discount, total, cost",
         "'S', '2024-01-05', 'pos', 'l', 's', 100, 300, -200, 0", true},
        {"sales", "doc_no, doc_date, kind, location_id, subtotal, total, cost",
         "'S', '2024-01-05', 'pos', 'l', 100, 100, 0", false},
        {"sales", "doc_no, doc_date, kind, location_id, customer_id, subtotal, discount, total, cost",
         "'S', '2024-01-05', 'credit', 'l', 'c', 100, 300, -200, 0", false},
        {"sales", "doc_no, doc_date, kind, location_id, customer_id, subtotal, discount, total, cost",
         "'S', '2024-01-05', 'return', 'l', 'c', 100, 10, 100, 0", false},
        {"sale_lines", "doc_id, variant_id, qty, rate, discount, amount, cost", "'d', 'v', -2, 500, 50, -900, 0", true},
        {"sale_lines", "doc_id, variant_id, qty, rate, discount, amount, cost", "'d', 'v', 2, 500, 50, 1000, 0", false},
        {"sale_lines", "doc_id, variant_id, qty, rate, discount, amount, cost", "'d', 'v', 1, 50, 60, -10, 0", false},
        {"payments", "doc_no, doc_date, kind, staff_id, amount, advance_deducted",
         "'W', '2024-01-05', 'wages_payment', 's', 0, 100", true},
        {"payments", "doc_no, doc_date, kind, staff_id, amount, advance_deducted",
         "'W', '2024-01-05', 'staff_advance', 's', 100, 10", false},
        {"payments", "doc_no, doc_date, kind, amount", "'W', '2024-01-05', 'owner_capital', 0", false},
        {"payments", "doc_no, doc_date, kind, amount", "'W', '2024-01-05', 'expense', 100", false},
        {"payments", "doc_no, doc_date, kind, amount", "'W', '2024-01-05', 'customer_receipt', 100", false},
        {"payments", "doc_no, doc_date, kind, account_code, amount", "'W', '2024-01-05', 'owner_capital', '1100', 1",
         false},
        {"journal_lines", "doc_date, account_code, source, source_id, doc_no", "'2024-01-05', '1000', 's', 's', 'n'",
         false},
        {"journal_lines", "doc_date, account_code, debit, credit, source, source_id, doc_no",
         "'2024-01-05', '1000', 5, 5, 's', 's', 'n'", false},
        {"stock_moves", "doc_date, stock, location_id, material_id, qty, value, source, source_id",
         "'2024-01-05', 'material', 'l', 'm', 1.5, 10, 's', 's'", true},
        {"stock_moves", "doc_date, stock, location_id, material_id, qty, value, source, source_id",
         "'2024-01-05', 'ready', 'l', 'm', 1, 10, 's', 's'", false},
        {"transfers", "doc_no, doc_date, from_location_id, to_location_id", "'T', '2024-01-05', 'a', 'a'", false},
        {"salaries", "doc_no, doc_date, staff_id, month, amount", "'L', '2024-01-05', 's', '2024-1', 1", false},
        {"customers", "name, credit_limit", "'Ali', -1", false},
        {"roles", "name, is_admin", "'Admin', 2", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The statement names unit_id for each case, so units, which lacks that column, cannot be
        // listed above. A new id per row keeps the primary key from refusing anything.
        const QString sql = QString("INSERT INTO %1 (id, unit_id, created_at, updated_at, %2) "
                                    "VALUES ('%3', 'u', 't', 't', %4)")
                                .arg(c.table, c.cols, QString::number(++n), c.values);
        const std::string err = exec(sql);
        if (c.ok) {
            EXPECT_EQ(err, "") << sql.toStdString();
        } else {
            // This text also matches a NOT NULL failure. A refused case must therefore fill the
            // other required columns, or it passes without reaching the rule it is meant for.
            EXPECT_NE(err.find("constraint failed"), std::string::npos) << sql.toStdString() << ": " << err;
        }
    }
}

TEST_F(SchemaDb, ViewsSumTheLiveRows) {
    ASSERT_EQ(exec("PRAGMA foreign_keys = OFF"), "");
    const QString move = "INSERT INTO stock_moves (id, unit_id, doc_date, stock, location_id, material_id, qty, value, "
                         "source, source_id, is_void, created_at, updated_at) "
                         "VALUES (?, 'u', '2024-01-05', 'material', 'g', 'm', ?, ?, 'purchases', 'p', ?, 't', 't')";
    // The first two moves are live and share all grouping values; the third is void and must not
    // add its 5.0 or its 900.
    ASSERT_EQ(exec(move, {"m1", 0.1, qint64(100), qint64(0)}), "");
    ASSERT_EQ(exec(move, {"m2", 0.2, qint64(200), qint64(0)}), "");
    ASSERT_EQ(exec(move, {"m3", 5.0, qint64(900), qint64(1)}), "");
    // 0.1 + 0.2 is not 0.3 in binary; the view rounds the sum to 3 decimals.
    EXPECT_EQ(texts("SELECT (qty = 0.3) || ' ' || value FROM v_stock"), QStringList{"1 300"});
    // Columns that do not apply stay NULL in the view, and the NULLs still group into one row.
    EXPECT_EQ(texts("SELECT count(*) FROM v_stock WHERE color_id IS NULL AND variant_id IS NULL"), QStringList{"1"});

    const QString line = "INSERT INTO journal_lines (id, unit_id, doc_date, account_code, party_id, debit, credit, "
                         "source, source_id, doc_no, is_void, created_at, updated_at) "
                         "VALUES (?, 'u', '2024-01-05', ?, ?, ?, ?, 'sales', ?, 'SAL-A-00001', ?, 't', 't')";
    // An empty QVariant is bound as NULL, which gives the line no party.
    const QVariant none;
    ASSERT_EQ(exec(line, {"j1", "1100", "cust", qint64(700), qint64(0), "s1", qint64(0)}), "");
    ASSERT_EQ(exec(line, {"j2", "4000", none, qint64(0), qint64(700), "s1", qint64(0)}), "");
    ASSERT_EQ(exec(line, {"j3", "1100", "cust", qint64(0), qint64(200), "s2", qint64(0)}), "");
    ASSERT_EQ(exec(line, {"j4", "1100", "cust", qint64(50), qint64(0), "s3", qint64(1)}), "");
    // 700 - 200 = 500. The void 50 does not count, and the 4000 line has no party and so gets no
    // row.
    EXPECT_EQ(texts("SELECT account_code || ' ' || party_id || ' ' || balance FROM v_party_balance"),
              QStringList{"1100 cust 500"});
    // The difference is debit minus credit per source: s1 comes to 700 - 700 = 0 and is left out,
    // s2 to 0 - 200 = -200. s3 has one side only but is void.
    EXPECT_EQ(texts("SELECT source_id || ' ' || diff FROM v_unbalanced"), QStringList{"s2 -200"});
}

}  // namespace

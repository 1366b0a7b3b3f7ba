// The counter's kept goods after a change notice: each change, made on
// another PC and pulled or made on another screen of this one, leaves them
// exactly as a full read gives them, and only what changed is read again.
#include "features/pos/counter_goods.h"
#include "features/pos/pos_page.h"

#include "data/outbox.h"
#include "data/reports.h"
#include "support/app_fixture.h"
#include "support/statement_log.h"

#include <QFile>
#include <functional>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Keeps a counter page shown throughout, so that the goods of its location are held in memory and
// have to follow the changes. Of the six variants, the shirts and kurtas have 10 pieces each in
// the godam and the trousers none.
class GoodsFollow : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so it is checked
        // before the base members are used.
        if (HasFatalFailure()) return;
        red = b->color("Red");
        blue = b->color("Blue");
        m = b->size("M", 1);
        l = b->size("L", 2);
        const QString cat = b->category("Tops");
        auto item = [&](const char* name, qint64 retail) {
            return f().saveMaster("items", Row{{"name", name}, {"category_id", cat}, {"segment", "gents"},
                                              {"retail_price", retail}});
        };
        shirt = item("Shirt", 100000);
        kurta = item("Kurta", 250000);
        trouser = item("Trouser", 180000);
        shirtM = f().variant(shirt, m, red, QString("111"));
        shirtL = f().variant(shirt, l, red, QString("222"));
        kurtaM = f().variant(kurta, m, red, QString("333"));
        kurtaL = f().variant(kurta, l, blue, QString("444"));
        trouserM = f().variant(trouser, m, blue, QString("777"));
        // This id is not kept: the case that deactivates a variant lists just blue L for the
        // trouser, which drops trouserM.
        f().variant(trouser, l, blue, QString("778"));
        shop = b->location("Shop");
        for (const QString& v : {shirtM, shirtL, kurtaM, kurtaL})
            f().adjustStock({.stock = "ready", .location = b->godam(), .variant = v, .qty = 10, .value = 400000,
                             .reason = "opening", .date = "2025-01-02"});
        f().openTill("2025-01-06", 0);
        attachRoot();
        page = new PosPage(*app, root.get());
        page->resize(root->size());
        page->show();
        at = page->bill().location();
        ASSERT_TRUE(CounterGoods::of(*app).current(at)) << "read when the counter was shown";
        // The search texts are made, so that they have to follow too.
        CounterGoods::of(*app).current(at)->searchTexts();
    }
    void TearDown() override {
        delete page;
        // The second database lies in the fixture's temporary directory, so it is closed before
        // the base class clears up.
        other.reset();
        UnitFixture::TearDown();
    }

    // Another PC of the unit: a copy of this PC's file, its queue emptied.
    AppDb& otherPc() {
        // The copy is made once, at first use, and gets nothing this PC writes later. That is why
        // the cases on the other PC stand before those that write here directly.
        if (other) return *other;
        // SQLite may still hold recent writes in its separate WAL file; the checkpoint moves them
        // into t.db, the one file that is copied.
        db().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
        const QString path = tmp.filePath("other.db");
        EXPECT_TRUE(QFile::copy(tmp.filePath("t.db"), path));
        other = AppDb::open(path);
        other->setUserId(adminId);
        SyncStore queue(*other);
        // The copy brings this PC's outbox along. Acknowledging it batch by batch until none is
        // left means that pull() carries over just what the other PC wrote.
        for (auto p = queue.pending(); !p.isEmpty(); p = queue.pending()) queue.ack(p);
        return *other;
    }
    // What the other PC queued, pulled into this one.
    void pull() {
        // Needs an earlier call of otherPc(), as other is null until then. Entries are
        // acknowledged once collected, so the next pull does not repeat them, and each pull raises
        // the cursor by one.
        SyncStore queue(*other);
        QList<PulledRow> rows;
        for (auto p = queue.pending(); !p.isEmpty(); p = queue.pending()) {
            for (const OutboxEntry& e : p) rows << PulledRow{e.table, e.row};
            queue.ack(p);
        }
        ASSERT_FALSE(rows.isEmpty());
        SyncStore(db()).applyPulled(rows, ++cursor);
    }

    QString red, blue, m, l, shirt, kurta, trouser, shirtM, shirtL, kurtaM, kurtaL, trouserM, shop, at;
    PosPage* page = nullptr;
    std::unique_ptr<AppDb> other;
    qint64 cursor = 0;
};

// The kept goods as a list made from a full read would hold them: the rows,
// the places by id and by barcode, and the search texts.
void expectAsRead(const GoodsList& kept, const Rows& read, const std::string& what) {
    // Fatal, because the loop below reads both lists by the same row number.
    ASSERT_EQ(kept.rows.size(), read.size()) << what;
    for (qsizetype i = 0; i < read.size(); ++i) EXPECT_EQ(kept.rows[i], read[i]) << what << ", row " << i;
    // Given the rows alone, this list makes its search texts anew, so a stale text in the kept
    // list shows as a difference.
    GoodsList fresh;
    fresh.rows = read;
    EXPECT_EQ(kept.searchTexts(), fresh.searchTexts()) << what;
    // Equal sizes, together with each id found at its own row, rule out left-over ids. A missing
    // id gives -1, which matches no row.
    EXPECT_EQ(kept.byId.size(), read.size()) << what;
    QHash<QString, int> byBarcode;
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(kept.byId.value(read[i].text("id"), -1), i) << what;
        // Where rows share a barcode, the first one counts; rows without a barcode are left out.
        if (!read[i].isNull("barcode") && !byBarcode.contains(read[i].text("barcode")))
            byBarcode.insert(read[i].text("barcode"), int(i));
    }
    EXPECT_EQ(kept.byBarcode, byBarcode) << what;
}

TEST_F(GoodsFollow, AChangeNoticeLeavesTheGoodsAsAFullReadAndReadsOnlyWhatChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool readsAll;  // the goods are read whole
    };
    auto onOtherPc = [&](const std::function<void(Factory&)> write) {
        // write is captured by value, because the parameter is gone by the time the returned
        // function runs.
        return [&, write] {
            Factory other(otherPc());
            write(other);
            pull();
        };
    };
    const Case cases[] = {
        {"a price changed on another PC",
         onOtherPc([&](Factory& o) { o.saveMaster("items", Row{{"retail_price", qint64(120000)}}, shirt); }), false},
        {"a variant added on another PC",
         onOtherPc([&](Factory& o) { o.variant(shirt, m, blue, QString("555")); }), false},
        {"stock moved by another PC",
         onOtherPc([&](Factory& o) {
             o.transfer({.from = b->godam(), .to = shop, .pieces = {{shirtL, 3}, {kurtaM, 1}}, .date = "2025-01-06"});
         }),
         false},
        {"a variant deactivated on another PC",
         onOtherPc([&](Factory& o) { o.setVariants(trouser, {ColorSize{blue, l}}); }), false},
        {"an item renamed, so that its rows move",
         onOtherPc([&](Factory& o) { o.saveMaster("items", Row{{"name", "Angrakha"}}, shirt); }), false},
        {"a barcode changed", [&] { db().exec("UPDATE variants SET barcode = '999' WHERE id = ?", {shirtM}); },
         false},
        {"stock moved on another screen of this PC",
         [&] {
             f().adjustStock({.stock = "ready", .location = b->godam(), .variant = kurtaM, .qty = -2, .value = 0,
                              .reason = "damage", .date = "2025-01-06"});
         },
         false},
        {"stock moved elsewhere only",
         [&] {
             f().adjustStock({.stock = "ready", .location = shop, .variant = kurtaL, .qty = 5, .value = 1000,
                              .reason = "count", .date = "2025-01-06"});
         },
         false},
        {"a colour renamed", [&] { f().saveMaster("colors", Row{{"name", "Azure"}}, blue); }, true},
    };
    auto goodsReads = [](const QStringList& log, bool whole) {
        qsizetype n = 0;
        // A goods read with json_each fetches selected rows, one without it fetches them all. For
        // a full read contains() is false, so it counts when whole is true; a partial read counts
        // when whole is false.
        for (const QString& s : log)
            if (s.contains("i.name AS item") && s.contains("json_each") != whole) ++n;
        return n;
    };
    for (const Case& c : cases) {
        c.change();
        // The log starts after the change and is taken before the comparing full read, so it holds
        // just what the notice caused. The cases share one database and build on each other.
        StatementLog log(db());
        changeNotice();
        const QStringList read = log.take();
        const auto kept = CounterGoods::of(*app).current(at);
        ASSERT_TRUE(kept) << c.what << ": followed while the counter is shown";
        expectAsRead(*kept, app->reports().goods(at), c.what);
        EXPECT_EQ(goodsReads(read, true), c.readsAll ? 1 : 0) << c.what << "\n" << read.join("\n").toStdString();
        // At most one rather than exactly one, so a notice that needs no goods read at all passes
        // too.
        EXPECT_LE(goodsReads(read, false), c.readsAll ? 0 : 1) << c.what;
    }
    // What a scan finds follows too.
    page->onScan("999");
    // An earlier case gave shirtM the barcode 999 in place of 111.
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->bill().lines[0].row.text("id"), shirtM);
}

// More changes than the store keeps read the goods whole; changes rolled
// back leave them as they were.
TEST_F(GoodsFollow, ManyChangesReadTheGoodsWholeAndRolledBackOnesNothing) {
    // For a limit of N this makes 2N + 1 updates. Each sets a column to its own value: no data
    // differs, yet every one is a row change.
    db().tx([&] {
        for (qint64 i = 0; i <= AppDb::kKeptRowChanges * 2; ++i)
            db().exec("UPDATE variants SET updated_at = updated_at WHERE id = ?", {shirtM});
    });
    // A real difference after the flood, which the full read has to bring in.
    db().exec("UPDATE items SET retail_price = 99 WHERE id = ?", {kurta});
    StatementLog log(db());
    changeNotice();
    const QStringList many = log.take().filter("i.name AS item");
    expectAsRead(*CounterGoods::of(*app).current(at), app->reports().goods(at), "many changes");
    EXPECT_EQ(many.size(), 1) << many.join("\n").toStdString();

    // The exception makes tx() undo the new variant and the price of 1 and then reaches the test.
    // The full read below sees neither, so kept goods holding either would differ.
    EXPECT_THROW(db().tx([&] {
        f().variant(kurta, m, blue, QString("666"));
        f().saveMaster("items", Row{{"retail_price", qint64(1)}}, shirt);
        throw std::runtime_error("given up");
    }),
                 std::runtime_error);
    changeNotice();
    expectAsRead(*CounterGoods::of(*app).current(at), app->reports().goods(at), "rolled back");
}

}  // namespace

// Stock in hand, the goods look-up, stock history, party balances and the
// look-up of source documents, on the seeded unit.
#include "data/reports.h"
#include "data/schema.h"
#include "support/invariants.h"
#include "support/journal_seed.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// "name=value" of the given columns of each row.
QStringList cells(const Rows& rows, const QStringList& columns) {
    QStringList out;
    for (const Row& r : rows) {
        QStringList parts;
        for (const QString& c : columns) parts << r.value(c).toString();
        out << parts.join('|');
    }
    return out;
}

class Stock : public ::testing::Test {
protected:
    SeededUnit u;
    AppDb& db = *u.db;
    Reports r{db};

    void set(const QString& table, const QString& id, const Row& values) {
        db.tx([&] { db.update(table, id, values); });
    }
    // A stock move written straight into the ledger, as a sync could bring it.
    QString rawMove(const QString& source, const QString& sourceId) {
        return db.tx([&] {
            return db.insert("stock_moves", {{"doc_date", u.day3}, {"stock", "material"}, {"location_id", u.godam},
                                             {"material_id", u.cloth}, {"qty", 1.0}, {"value", 0},
                                             {"source", source}, {"source_id", sourceId}});
        });
    }
};

TEST_F(Stock, GoodsStockListsLiveBucketsInNameAndSizeOrder) {
    // 'Zip' sorts before 'apron' when names are compared as stored.
    const QString kids = u.b->category("Kids");
    const QString apron = u.b->item("apron"), zip = u.b->item("Zip");
    set("items", apron, {{"category_id", kids}});
    const QString apronS = u.b->variant(apron, u.sizeM, u.red);
    const QString zipS = u.b->variant(zip, u.sizeM, u.red);
    for (const QString& v : {apronS, zipS})
        u.f->adjustStock({.stock = "ready", .location = u.shop, .variant = v, .qty = 2, .value = 200,
                          .reason = "opening", .date = u.day3});

    const Rows all = r.goodsStock("ready");
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all[0].keys(), (QStringList{"variant_id", "location_id", "location", "item", "category", "segment",
                                          "size", "color", "qty", "value"}));
    const QStringList cols{"item", "size", "color", "location", "qty", "value"};
    EXPECT_EQ(cells(all, cols), (QStringList{"Shirt|M|Blue|Godam|1|430", "Shirt|M|Blue|Shop|4|1720",
                                            "Shirt|L|Blue|Godam|9|3870", "Zip|M|Red|Shop|2|200",
                                            "apron|M|Red|Shop|2|200"}));
    EXPECT_EQ(cells(r.goodsStock("ready", kids), cols), QStringList{"apron|M|Red|Shop|2|200"});
    EXPECT_EQ(cells(r.goodsStock("ready", std::nullopt, u.godam), {"size"}), (QStringList{"M", "L"}));
    EXPECT_EQ(cells(r.goodsStock("ready", u.b->category("Empty")), cols), QStringList{});
    // Every cut piece was stitched: cutting stock nets to 0 and is left out.
    EXPECT_TRUE(r.goodsStock("wip").isEmpty());
    EXPECT_EQ(all[0].text("category"), "General");
    EXPECT_EQ(all[0].text("segment"), "gents");
}

TEST_F(Stock, MaterialStockKeepsEmptyBucketsAndMarksLowStock) {
    u.b->material("Thread");  // never moved: no row
    u.f->adjustStock({.stock = "material", .location = u.godam, .material = u.lining, .color = u.red, .qty = -10,
                      .reason = "damage", .date = u.day3});
    Rows rows = r.materialStock();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].keys(), (QStringList{"location_id", "color_id", "material_id", "material", "color", "uom",
                                           "min_qty", "qty", "value", "is_low"}));
    // The voided purchase of 5 is not in the cloth; the lining is used up
    // and is low at a level of 0.
    EXPECT_EQ(cells(rows, {"material", "color", "uom", "qty", "value", "is_low"}),
              (QStringList{"Cloth||meter|70|14000|0", "Lining|Red|meter|0|0|1"}));
    EXPECT_TRUE(rows[0].isNull("color"));
    EXPECT_EQ(rows[1].text("color_id"), u.red);

    struct Case {
        double minQty;
        qint64 low;
    };
    for (const Case& c : {Case{70, 1}, Case{70.001, 1}, Case{69.999, 0}, Case{0, 0}}) {
        set("materials", u.cloth, {{"min_qty", c.minQty}});
        EXPECT_EQ(r.materialStock()[0].integer("is_low"), c.low) << c.minQty;
    }
}

TEST_F(Stock, GoodsGivesEveryVariantWithItsReadyPiecesAtOneLocation) {
    set("variants", u.shirtL, {{"barcode", "200000001"}});
    const Rows shop = r.goods(u.shop);
    ASSERT_EQ(shop.size(), 2);
    EXPECT_EQ(shop[0].keys(), (QStringList{"id", "item_id", "barcode", "item", "size", "color", "wholesale_price",
                                           "retail_price", "is_active", "qty"}));
    // Sorted by item, colour, then size order; L never moved at the shop.
    EXPECT_EQ(cells(shop, {"item", "size", "color", "barcode", "is_active", "qty"}),
              (QStringList{"Shirt|M|Blue||1|4", "Shirt|L|Blue|200000001|1|0"}));
    EXPECT_EQ(shop[0].real("qty"), 4.0);

    struct Case {
        const char* what;
        QString location;
        GoodsFilter filter;
        QStringList want;  // id|qty
    };
    const QList<Case> cases{
        {"godam", u.godam, {}, {u.shirtM + "|1", u.shirtL + "|9"}},
        {"by barcode", u.godam, {.barcode = "200000001"}, {u.shirtL + "|9"}},
        {"unknown barcode", u.godam, {.barcode = "999"}, {}},
        // Without the counter bill its two pieces are at the shop again.
        {"without the bill", u.shop, {.without = u.bill}, {u.shirtM + "|6", u.shirtL + "|0"}},
        // Without the first credit sale its four pieces are back in the godam.
        {"without the sale", u.godam, {.without = u.sale1}, {u.shirtM + "|5", u.shirtL + "|9"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cells(r.goods(c.location, c.filter), {"id", "qty"}), c.want) << c.what;

    // An inactive item or variant comes with is_active 0.
    set("items", u.shirt, {{"is_active", 0}});
    EXPECT_EQ(cells(r.goods(u.shop), {"is_active"}), (QStringList{"0", "0"}));
    set("items", u.shirt, {{"is_active", 1}});
    set("variants", u.shirtM, {{"is_active", 0}});
    EXPECT_EQ(cells(r.goods(u.shop), {"is_active"}), (QStringList{"0", "1"}));
}

TEST_F(Stock, HistoryOfOneBucketRunsNewestFirst) {
    const QString thread = u.b->material("Thread", false, "cone");
    u.f->adjustStock({.stock = "material", .location = u.godam, .material = thread, .qty = 10, .value = 1000,
                      .reason = "opening", .date = u.day1});
    u.f->adjustStock({.stock = "material", .location = u.godam, .material = thread, .qty = -3.5,
                      .reason = "damage", .date = u.day2});
    u.f->adjustStock({.stock = "material", .location = u.godam, .material = thread, .qty = 0.25, .value = 25,
                      .reason = "count", .date = u.day3});
    // Tenths do not add up exactly in binary: the balance is kept to 3 decimals.
    const QString button = u.b->material("Button", false, "gross");
    for (double q : {0.1, 0.2})
        u.f->adjustStock({.stock = "material", .location = u.godam, .material = button, .qty = q, .value = 10,
                          .reason = "count", .date = u.day3});
    const Rows h = r.stockHistory("material", u.godam, std::nullopt, thread, std::nullopt);
    ASSERT_EQ(h.size(), 3);
    QStringList keys = findTable("stock_moves")->allColNames();
    keys << "doc_no" << "balance";
    EXPECT_EQ(h[0].keys(), keys);
    EXPECT_EQ(cells(h, {"qty", "balance", "doc_no"}),
              (QStringList{"0.25|6.75|ADJ-A-00003", "-3.5|6.5|ADJ-A-00002", "10|10|ADJ-A-00001"}));

    struct Case {
        const char* what;
        QString stock, location;
        std::optional<QString> color, material, variant;
        QStringList want;  // doc_no prefix|qty|balance, newest first
    };
    const QList<Case> cases{
        // The voided purchase is not there.
        {"cloth", "material", u.godam, {}, u.cloth, {}, {"CUT|-30|70", "PUR|100|100"}},
        {"lining by colour", "material", u.godam, u.red, u.lining, {}, {"PUR|10|10"}},
        {"button", "material", u.godam, {}, button, {}, {"ADJ|0.2|0.3", "ADJ|0.1|0.1"}},
        {"lining without colour", "material", u.godam, {}, u.lining, {}, {}},
        {"shirt M at the godam", "ready", u.godam, {}, {}, u.shirtM,
         {"SRT|1|1", "SAL|-4|0", "STR|-6|4", "STC|10|10"}},
        {"shirt M at the shop", "ready", u.shop, {}, {}, u.shirtM, {"POS|-2|4", "STR|6|6"}},
        {"shirt M cut", "wip", u.godam, {}, {}, u.shirtM, {"STC|-10|0", "CUT|10|10"}},
        {"shirt L, the void sale left out", "ready", u.godam, {}, {}, u.shirtL, {"SAL|-1|9", "STC|10|10"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const Row& m : r.stockHistory(c.stock, c.location, c.color, c.material, c.variant))
            got << m.text("doc_no").left(3) + "|" + m.value("qty").toString() + "|" + m.value("balance").toString();
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST_F(Stock, HistoryRefusesAMoveThatNamesAnotherTable) {
    // The source table of a move arrives by sync: only document tables are
    // read, whatever else the text says.
    const QString admin = db.userId().value_or(QString());
    for (const QString& table : {QStringLiteral("users"), QStringLiteral("local_settings"),
                                 QStringLiteral("sales WHERE 1 = 1 --"), QStringLiteral("sales; DROP TABLE users"),
                                 QStringLiteral("sale_lines"), QStringLiteral("")}) {
        SCOPED_TRACE(table.toStdString());
        const QString move = rawMove(table, admin);
        try {
            r.stockHistory("material", u.godam, std::nullopt, u.cloth, std::nullopt);
            ADD_FAILURE() << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), "An entry points to an unknown document table (" + table + ").");
        }
        db.exec("UPDATE stock_moves SET is_void = 1 WHERE id = ?", {move});
    }
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(r.stockHistory("material", u.godam, std::nullopt, u.cloth, std::nullopt).size(), 2);
}

TEST_F(Stock, HistoryWithAMissingSourceNamesItsTable) {
    rawMove("sales", newId());  // its sale has not arrived yet
    try {
        r.stockHistory("material", u.godam, std::nullopt, u.cloth, std::nullopt);
        ADD_FAILURE() << "not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Record not found (sales).");
    }
}

TEST_F(Stock, SourcesReadsEachTableInChunksOfIds) {
    // 1201 adjustments and the seeded sales, each id asked for twice, with
    // a ledger's opening row (no source) among them.
    Rows asked{Row{{"doc_no", "Opening"}}};
    QStringList adjustments;
    db.tx([&] {
        for (int i = 0; i < 1201; ++i)
            adjustments << db.insert("adjustments", {{"doc_no", QString("ADJ-A-%1").arg(i, 5, 10, QChar('0'))},
                                                     {"doc_date", u.day3}, {"reason", "count"}, {"stock", "material"},
                                                     {"location_id", u.godam}, {"material_id", u.cloth},
                                                     {"qty", 1.0}, {"value", 0}});
    });
    for (int round = 0; round < 2; ++round) {
        for (const QString& id : adjustments) asked << Row{{"source", "adjustments"}, {"source_id", id}};
        for (const QString& id : {u.sale1, u.bill}) asked << Row{{"source", "sales"}, {"source_id", id}};
    }
    const QHash<QString, Row> got = r.sources(asked, {"doc_no", "notes"});
    ASSERT_EQ(got.size(), 1203);
    EXPECT_EQ(got[adjustments[1200]].text("doc_no"), "ADJ-A-01200");
    EXPECT_EQ(got[u.bill].keys(), (QStringList{"id", "doc_no", "notes"}));
    EXPECT_EQ(got[u.bill].text("doc_no"), db.get("sales", u.bill).text("doc_no"));
    // Without columns the whole row comes back.
    EXPECT_TRUE(r.sources({Row{{"source", "sales"}, {"source_id", u.sale1}}})[u.sale1] == db.get("sales", u.sale1));

    // One missing id among many is still found out.
    asked << Row{{"source", "adjustments"}, {"source_id", newId()}};
    EXPECT_THROW(r.sources(asked), AppError);
}

TEST_F(Stock, SourcesOfALedgerGiveItsDocumentsAndRefuseAStrangeTable) {
    // The notes of a ledger come from its documents: the opening row has none.
    const QHash<QString, Row> docs = r.sources(r.ledger("1100", u.bilal, u.day1, u.day3), {"notes"});
    EXPECT_EQ(docs.size(), 4);
    EXPECT_TRUE(docs.contains(u.receipt));
    EXPECT_TRUE(docs.contains(u.saleReturn));

    // A journal line that names the users table, as a sync could bring it.
    const QString admin = db.userId().value_or(QString());
    db.tx([&] {
        u.f->_journal(u.day3, "users", admin, "X", {{"1100", 5, u.bilal}, {"4000", -5}});
    });
    try {
        r.sources(r.ledger("1100", u.bilal, u.day1, u.day3), {"notes"});
        ADD_FAILURE() << "not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "An entry points to an unknown document table (users).");
    }
}

TEST_F(Stock, PartyBalancesShowWhatIsOwedEachWay) {
    const QString omar = u.b->customer("Omar"), pervez = u.b->customer("Pervez");
    u.seed.creditSale(u.day3, omar, u.godam, {SaleLine{u.shirtL, 1, 1000, 0}});
    u.seed.payment("customer_receipt", u.day3, 1000, omar);   // settled: not listed
    u.seed.payment("customer_receipt", u.day3, 300, pervez);  // paid in advance
    set("customers", u.bilal, {{"phone", "0300-1234567"}});

    const Rows rec = r.receivables();
    ASSERT_FALSE(rec.isEmpty());
    EXPECT_EQ(rec[0].keys(), (QStringList{"id", "name", "phone", "balance"}));
    // Kamran's only sale is void.
    EXPECT_EQ(cells(rec, {"name", "phone", "balance"}), (QStringList{"Bilal|0300-1234567|2500", "Pervez||-300"}));
    EXPECT_EQ(rec[0].text("id"), u.bilal);

    // Mills: 20000 bought (the voided purchase left out), 5000 paid; Looms
    // paid 100 before any purchase comes last.
    const Rows pay = r.payables();
    EXPECT_EQ(pay[0].keys(), (QStringList{"id", "name", "phone", "balance"}));
    EXPECT_EQ(cells(pay, {"name", "balance"}), (QStringList{"Mills|15000", "Looms|-100"}));

    const Rows staff = r.staffBalances();
    ASSERT_FALSE(staff.isEmpty());
    EXPECT_EQ(staff[0].keys(), (QStringList{"id", "name", "is_active", "wages_due", "advance", "net_due"}));
    // Aslam: 1000 earned, 300 advanced, paid 500 and 300 of the advance
    // deducted; Chand never worked.
    EXPECT_EQ(cells(staff, {"name", "is_active", "wages_due", "advance", "net_due"}),
              (QStringList{"Aslam|1|200|0|200", "Babar|1|1600|0|1600", "Chand|1|0|0|0"}));

    // An open advance lowers what is due; an inactive worker is still listed.
    u.seed.payment("staff_advance", u.day3, 450, u.babar);
    set("staff", u.chand, {{"is_active", 0}});
    EXPECT_EQ(cells(r.staffBalances(), {"name", "is_active", "wages_due", "advance", "net_due"}),
              (QStringList{"Aslam|1|200|0|200", "Babar|1|1600|450|1150", "Chand|0|0|0|0"}));
    EXPECT_INVARIANTS(db);
}

}  // namespace

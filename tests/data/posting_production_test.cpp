// Material need by recipe, cutting and stitching.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

namespace {

// Posts cuttings and stitchings through the factory and checks what they leave behind: document
// rows, material and goods stock, journal lines and the worker's balance. A test sets up items,
// recipes and variants with the builder, puts material in hand, posts, and then reads stock back
// as quantity and value. Recipe need is also checked on its own, without posting. Value travels
// from material to cut goods to ready goods, gaining wages at each stage, so the expected figures
// at one stage rest on those of the stage before.
class Production : public ::testing::Test {
protected:
    // The unit has to stay the first member: the references below and the ids made with the
    // builder are initialised from it in declaration order.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam();
    const QString date = QStringLiteral("2025-01-06");
    const QString m = b.size(QStringLiteral("M"), 1);
    const QString l = b.size(QStringLiteral("L"), 2);
    const QString blue = b.color(QStringLiteral("Blue"));
    const QString red = b.color(QStringLiteral("Red"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString thread = b.material(QStringLiteral("Thread"), false, QStringLiteral("cone"));
    // The true flag makes this material colour-wise: its need and stock are kept per colour, while
    // Cloth and Thread have one bucket without a colour.
    const QString lining = b.material(QStringLiteral("Lining"), true);
    const QString cutter = b.worker(QStringLiteral("Aslam"));

    // Opening stock, booked with its journal so the invariants hold.
    void have(const QString& material, double qty, qint64 value, const std::optional<QString>& color = std::nullopt) {
        // The value is the total for the whole quantity, not a rate. have(cloth, 10, 1000)
        // therefore gives an average of 100 a unit, which later postings take material out at.
        f.adjustStock({.stock = "material", .location = godam, .material = material, .color = color,
                       .qty = qty, .value = value, .reason = "opening", .date = date});
    }
    // Without a staff id the cutting goes to the fixture's cutter, who earns piece wages. An empty
    // used map means that the recipe quantities are taken from stock.
    QString cut(const QList<WorkLine>& lines, const QMap<MaterialKey, double>& used = {},
                const std::optional<QString>& staff = std::nullopt) {
        const QString id = f.cutting({.date = date, .staffId = staff.value_or(cutter), .lines = lines,
                                      .actualUsed = used});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // An empty rate and a rate of 0 differ: empty falls back to the item's rate for the stage, 0
    // pays nothing for that line.
    static WorkLine line(const QString& variant, qint64 qty, std::optional<qint64> rate = std::nullopt) {
        return WorkLine{.variantId = variant, .qty = qty, .rate = rate};
    }
    // The pair is quantity and value. EXPECT_EQ compares the quantity exactly, without a
    // tolerance, and the expected value is written as qint64 so that both pairs have the same
    // type.
    std::pair<double, qint64> goods(const QString& variant, const QString& stock) {
        return f.stockOf({.location = godam, .stock = stock, .variant = variant});
    }
    std::pair<double, qint64> material(const QString& id, const std::optional<QString>& color = std::nullopt) {
        return f.stockOf({.color = color, .location = godam, .material = id, .stock = "material"});
    }
    // Rowid order is the order in which the lines were stored, so the costs can be compared
    // position by position with the lines a test posted.
    QList<qint64> lineCosts(const QString& doc) {
        QList<qint64> out;
        for (const Row& r : db.query("SELECT cost FROM production_lines WHERE doc_id = ? ORDER BY rowid", {doc}))
            out << r.integer("cost");
        return out;
    }
};

// For cloth the general row is added before the size L row, for thread after it, so the outcome
// cannot hang on the order of the recipe rows.
TEST_F(Production, SizeRowReplacesTheAllSizesRowForItsSizeOnly) {
    const QString shirt = b.item("Shirt");
    b.recipe(shirt, cloth, 1.5);
    b.recipe(shirt, cloth, 2.0, "cutting", l);
    b.recipe(shirt, thread, 0.25, "cutting", l);  // another material leaves the cloth rows alone
    b.recipe(shirt, thread, 0.1);
    const QString sm = b.variant(shirt, m, blue), sl = b.variant(shirt, l, blue);
    // The result has one entry per material key, and each entry holds one quantity per posted
    // line, in line order. Cloth gives 2 x 1.5 = 3 for size M and 3 x 2.0 = 6 for size L; adding
    // the general row to the L row would have given 10.5.
    const MaterialNeed need = f.materialNeed("cutting", {line(sm, 2), line(sl, 3)});
    ASSERT_EQ(need.size(), 2);
    EXPECT_TRUE(need[0].first == (MaterialKey{.material = cloth}));
    EXPECT_EQ(need[0].second, (QList<double>{3.0, 6.0}));
    EXPECT_TRUE(need[1].first == (MaterialKey{.material = thread}));
    EXPECT_DOUBLE_EQ(need[1].second[0], 0.2);
    EXPECT_DOUBLE_EQ(need[1].second[1], 0.75);
}

TEST_F(Production, ColourWiseMaterialFollowsTheVariantsColour) {
    const QString shirt = b.item("Shirt");
    b.recipe(shirt, lining, 0.5);          // no colour on the row: the variant's colour
    b.recipe(shirt, lining, 0.1, "cutting", std::nullopt, red);  // a fixed colour
    b.recipe(shirt, cloth, 1);             // plain material: one key for all colours
    const QString sb = b.variant(shirt, m, blue), sr = b.variant(shirt, m, red);
    const MaterialNeed need = f.materialNeed("cutting", {line(sb, 2), line(sr, 4)});
    QList<QPair<MaterialKey, QList<double>>> got;
    for (const auto& [k, v] : need) got << qMakePair(k, v);
    // Keys stand in the order in which the lines and their recipe rows first need them. The blue
    // shirts need 2 x 0.5 blue lining and, by the fixed row, 2 x 0.1 red. The red shirts need 4 x
    // 0.5 by their own colour and 4 x 0.1 by the fixed row, which fall on the same red key. A line
    // that does not use a key holds 0 there.
    const QList<QPair<MaterialKey, QList<double>>> want{
        {MaterialKey{.color = blue, .material = lining}, {1.0, 0.0}},
        {MaterialKey{.color = red, .material = lining}, {0.2, 2.0 + 0.4}},
        {MaterialKey{.material = cloth}, {2.0, 4.0}},
    };
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(got[i].first == want[i].first) << i;
        for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(got[i].second[j], want[i].second[j]) << i << "," << j;
    }

    // Posting takes each colour from its own bucket.
    have(lining, 10, 1000, blue);
    // Red costs 200 a unit against 100 for blue, so a quantity taken from the wrong bucket would
    // show in the values too.
    have(lining, 10, 2000, red);
    have(cloth, 10, 100);
    cut({line(sb, 2), line(sr, 4)});
    // Blue loses 1 unit worth 100. Red loses 0.2 + 2.4 = 2.6 units worth 520, which leaves 1480 of
    // 2000. Cloth loses 6 units at 10.
    EXPECT_EQ(material(lining, blue), std::make_pair(9.0, qint64(900)));
    EXPECT_EQ(material(lining, red), std::make_pair(7.4, qint64(1480)));
    EXPECT_EQ(material(cloth), std::make_pair(4.0, qint64(40)));
}

// A recipe row for another size does not count as a recipe for this one. Stitching may need no
// material at all, so there an empty need is a valid answer.
TEST_F(Production, NoRecipeRefusesCuttingButNotStitching) {
    const QString shirt = b.item("Shirt");
    b.recipe(shirt, cloth, 1, "cutting", l);  // only size L has a cutting row
    const QString sm = b.variant(shirt, m, blue);
    expectRefused(db, "\"Shirt\" has no recipe yet.", [&] { cut({line(sm, 1)}); });
    EXPECT_TRUE(f.materialNeed("stitching", {line(sm, 1)}).isEmpty());
    // Inactive rows do not count.
    db.tx([&] { db.exec("UPDATE recipe_lines SET size_id = NULL, is_active = 0"); });
    // The update also clears the size, so the row would now fit size M if it were active. Only its
    // inactive state is left to cause the refusal.
    expectRefused(db, "\"Shirt\" has no recipe yet.", [&] { cut({line(sm, 1)}); });
}

TEST_F(Production, CuttingBooksMaterialAndWagesIntoCutGoods) {
    const QString shirt = b.item("Shirt", 30, 50);
    b.recipe(shirt, cloth, 1.25);
    const QString sm = b.variant(shirt, m, blue), sl = b.variant(shirt, l, blue);
    have(cloth, 10, 1000);
    // The first line has no rate and takes the item's cutting rate of 30; the second brings its
    // own rate of 40. Wages are 120 and 80.
    const QString id = cut({line(sm, 4), line(sl, 2, 40)});

    const Row doc = db.get("production_docs", id);
    EXPECT_EQ(doc.text("doc_no"), QStringLiteral("CUT-A-00001"));
    EXPECT_EQ(doc.text("stage"), QStringLiteral("cutting"));
    EXPECT_EQ(doc.integer("wages"), 4 * 30 + 2 * 40);
    EXPECT_EQ(doc.integer("material_value"), 750);
    // 7.5 units of cloth worth 750, spread 4:2 over the lines.
    EXPECT_EQ(lineCosts(id), (QList<qint64>{500 + 120, 250 + 80}));
    const Row pm = *db.first("SELECT * FROM production_materials WHERE doc_id = ?", {id});
    EXPECT_DOUBLE_EQ(pm.real("recipe_qty"), 7.5);
    EXPECT_DOUBLE_EQ(pm.real("used_qty"), 7.5);
    EXPECT_EQ(pm.integer("value"), 750);
    // Cut goods carry their line's full cost, material and wages. The two buckets, 620 and 330,
    // add up to the 950 debited to 1210 below.
    EXPECT_EQ(goods(sm, "wip"), std::make_pair(4.0, qint64(620)));
    EXPECT_EQ(goods(sl, "wip"), std::make_pair(2.0, qint64(330)));
    EXPECT_EQ(material(cloth), std::make_pair(2.5, qint64(250)));
    // The debit of 950 is the 750 of material credited to 1200 plus the 200 of wages credited to
    // the cutter on 2100. A credit balance reads as negative, hence the -200.
    EXPECT_EQ(journalOf(db, id), (QStringList{"1210 D950", "1200 C750", "2100 C200 " + cutter}));
    EXPECT_EQ(f.partyBalance("2100", cutter), -200);
}

// The items have no piece rates, so the line costs are pure material. Exact cloth shares would be
// 500.5 and 250.25 paisa; the last line using cloth takes what is left, so the shares add up to
// 1001 again. The cap in between needs no cloth and gets none of it, and it is itself the last
// user of the thread.
TEST_F(Production, RemainderOfTheSpreadLandsOnTheLastLineThatUsesTheMaterial) {
    const QString shirt = b.item("Shirt"), cap = b.item("Cap");
    b.recipe(shirt, cloth, 1);
    b.recipe(cap, thread, 1);
    const QString s1 = b.variant(shirt, m, blue), s2 = b.variant(shirt, l, blue);
    const QString s3 = b.variant(cap, m, blue), s4 = b.variant(shirt, m, red);
    have(cloth, 4, 1001);
    have(thread, 1, 7);
    const QString id = cut({line(s1, 2), line(s2, 1), line(s3, 1), line(s4, 1)});
    // Cloth need 2, 1, 0, 1 of 1001 paisa: 500, 250, nothing, 251; thread all on the cap.
    EXPECT_EQ(lineCosts(id), (QList<qint64>{500, 250, 7, 251}));
    EXPECT_EQ(material(cloth), std::make_pair(0.0, qint64(0)));
}

// A quantity given for a key overrides the recipe for that key, and 6.0004 is kept to 3 decimals
// as 6. The recipe quantity of 4 is still stored beside it, so the document shows both.
TEST_F(Production, ActualUseReplacesTheRecipeQuantity) {
    const QString shirt = b.item("Shirt");
    b.recipe(shirt, cloth, 1);
    b.recipe(shirt, thread, 1);
    const QString sm = b.variant(shirt, m, blue), sl = b.variant(shirt, l, blue);
    have(cloth, 10, 1000);
    have(thread, 10, 100);
    const QString id = cut({line(sm, 1), line(sl, 3)},
                           {{MaterialKey{.material = cloth}, 6.0004}, {MaterialKey{.material = thread}, 0}});
    const Rows pm = db.query("SELECT material_id, recipe_qty, used_qty, value FROM production_materials "
                             "WHERE doc_id = ? ORDER BY rowid", {id});
    ASSERT_EQ(pm.size(), 2);
    EXPECT_DOUBLE_EQ(pm[0].real("recipe_qty"), 4);
    EXPECT_DOUBLE_EQ(pm[0].real("used_qty"), 6);
    EXPECT_EQ(pm[0].integer("value"), 600);
    // Using none of a recipe material is allowed. Its row stays on the document with zero quantity
    // and value, but no stock move is written for it.
    EXPECT_DOUBLE_EQ(pm[1].real("used_qty"), 0);
    EXPECT_EQ(pm[1].integer("value"), 0);
    // The value follows the recipe's proportions (1:3), not the quantity used.
    EXPECT_EQ(lineCosts(id), (QList<qint64>{150, 450}));
    EXPECT_EQ(material(thread), std::make_pair(10.0, qint64(100)));
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM stock_moves WHERE source_id = ? AND material_id = ?", {id, thread}), 0);
}

// Two cases earn nothing: staff of the employee kind, and a worker created with the last flag
// false. Cloth is 10 a unit and the three cuttings use 9 of the 100 units, so stock never runs
// short.
TEST_F(Production, WorkersWithoutPieceWagesEarnNothing) {
    const QString shirt = b.item("Shirt", 30);
    b.recipe(shirt, cloth, 1);
    const QString sm = b.variant(shirt, m, blue);
    have(cloth, 100, 1000);
    const QString employee = b.worker("Manager Sahib", "employee");
    const QString owner = b.worker("Owner", "worker", false);
    for (const QString& who : {employee, owner}) {
        // The explicit rate of 55 must be ignored as well as the item's rate of 30. The cost is
        // then 3 units of cloth, 30, and no 2100 line is written.
        const QString id = cut({line(sm, 2, 55), line(sm, 1)}, {}, who);
        EXPECT_EQ(db.intOf("SELECT SUM(rate) + SUM(wages) FROM production_lines WHERE doc_id = ?", {id}), 0);
        EXPECT_EQ(journalOf(db, id), (QStringList{"1210 D30", "1200 C30"}));
    }
    // A wage earner's line rate of 0 means no wages for that line only.
    const QString id = cut({line(sm, 2, 0), line(sm, 1)});
    // Two pieces earn nothing and one earns the item's 30, so the debit is 30 of cloth plus 30 of
    // wages.
    EXPECT_EQ(journalOf(db, id), (QStringList{"1210 D60", "1200 C30", "2100 C30 " + cutter}));
}

TEST_F(Production, StitchingMovesCutGoodsIntoReadyStock) {
    const QString shirt = b.item("Shirt", 30, 50);
    b.recipe(shirt, cloth, 1);
    b.recipe(shirt, thread, 0.5, "stitching");
    const QString sm = b.variant(shirt, m, blue);
    const QString tailor = b.worker("Bashir");
    have(cloth, 8, 800);
    have(thread, 10, 1000);
    cut({line(sm, 8)});  // 8 pieces worth 800 + 240
    // The wages go to the tailor's account, not to that of the cutter who made the cut goods. The
    // stage uses the item's second rate, 50, and the recipe row marked for stitching; the cloth
    // row is left alone.
    const QString id = f.stitching({.date = date, .staffId = tailor,
                                    .lines = {WorkLine{.bundles = 1, .variantId = sm, .qty = 5, .pcsPerBundle = 5}},
                                    .machineId = std::nullopt, .notes = "first bundle"});
    EXPECT_INVARIANTS(db);
    const Row doc = db.get("production_docs", id);
    EXPECT_EQ(doc.text("doc_no"), QStringLiteral("STC-A-00001"));
    EXPECT_EQ(doc.text("notes"), QStringLiteral("first bundle"));
    const Row pl = *db.first("SELECT * FROM production_lines WHERE doc_id = ?", {id});
    EXPECT_EQ(pl.integer("bundles"), 1);
    EXPECT_EQ(pl.integer("pcs_per_bundle"), 5);
    // 5/8 of 1040 = 650 of cut goods, 2.5 cones of thread = 250, wages 250.
    EXPECT_EQ(pl.integer("cost"), 650 + 250 + 250);
    EXPECT_EQ(goods(sm, "ready"), std::make_pair(5.0, qint64(1150)));
    // Cut goods leave at their average of 1040 / 8 = 130 a piece, so the 3 pieces left keep 390.
    EXPECT_EQ(goods(sm, "wip"), std::make_pair(3.0, qint64(390)));
    EXPECT_EQ(journalOf(db, id), (QStringList{"1220 D1150", "1210 C650", "1200 C250", "2100 C250 " + tailor}));
}

// The setup decides the amounts in the sentences: the cutting uses all 3 units of cloth, leaving
// no cloth, 3 cut pieces and 1 unit of thread.
TEST_F(Production, Refusals) {
    const QString shirt = b.item("Shirt", 30, 50);
    b.recipe(shirt, cloth, 1);
    b.recipe(shirt, thread, 1, "stitching");
    const QString sm = b.variant(shirt, m, blue);
    have(cloth, 3, 300);
    have(thread, 1, 10);
    cut({line(sm, 3)});
    const QString cutNo = db.get("production_docs", db.scalar("SELECT id FROM production_docs").toString()).text("doc_no");
    // One posting that must fail and the sentence it must fail with. An empty staff means the
    // cutter, and no docNo means a new document.
    struct Case {
        bool stitch;
        QList<WorkLine> lines;
        QMap<MaterialKey, double> used;
        QString sentence;
        QString staff = {};
        std::optional<QString> docNo = std::nullopt;
    };
    // In the repeated stitching line the first takes 2 of the 3 cut pieces, so the second finds 1:
    // lines of one document count against each other. The next case sees 3 again, because the
    // refused one took nothing. The last case uses 0 cloth, otherwise the empty cloth stock would
    // refuse it before the taken number could.
    const QList<Case> cases{
        {false, {}, {}, "Enter the number of pieces."},
        {false, {line(sm, 1), line(sm, 0)}, {}, "Enter the number of pieces."},
        {false, {line(sm, 1)}, {}, "Record not found (staff).", "nobody"},
        {false, {line(sm, 1), line("no-such-variant", 1)}, {}, "Record not found (variants)."},
        {false, {line(sm, 1)}, {{MaterialKey{.material = thread}, 1}}, "This material is not in the recipe."},
        {false, {line(sm, 1)}, {{MaterialKey{.color = red, .material = cloth}, 1}}, "This material is not in the recipe."},
        {false, {line(sm, 1)}, {{MaterialKey{.material = cloth}, -0.5}}, "Material quantity is wrong."},
        {false, {line(sm, 1)}, {}, "Cloth: not enough material. Available 0, needed 1."},
        {true, {line(sm, 2), line(sm, 2)}, {}, "Shirt M Blue: not enough cut goods. Available 1, needed 2."},
        {true, {line(sm, 10)}, {}, "Shirt M Blue: not enough cut goods. Available 3, needed 10."},
        {true, {line(sm, 2)}, {}, "Thread: not enough material. Available 1, needed 2."},
        {false, {line(sm, 1)}, {{MaterialKey{.material = cloth}, 0}}, "This already exists in production docs.", {}, cutNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        const ProductionArgs a{.date = date, .staffId = c.staff.isEmpty() ? cutter : c.staff, .lines = c.lines,
                               .actualUsed = c.used, .docNo = c.docNo};
        expectRefused(db, c.sentence, [&] { c.stitch ? f.stitching(a) : f.cutting(a); });
    }
    // The empty line list would be refused too. Getting the permission sentence instead shows that
    // the right is checked before the lines.
    b.signInAs("Cashier");
    expectRefused(db, "You do not have permission: Stitching (add).",
                  [&] { f.stitching({.date = date, .staffId = cutter, .lines = {}}); });
}

}  // namespace

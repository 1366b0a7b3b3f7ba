// The document kinds declared in data: they cover every document table of
// the catalogue, and the void rule and the number series read them.
#include "data/document_kinds.h"
#include "data/modules.h"
#include "data/schema.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <functional>

// GoogleTest finds this through the namespace of QString, which is the global one, so it stands
// outside the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The words a column's CHECK allows ("kind IN ('a','b')"), or none.
QSet<QString> allowedWords(const Tbl& t, const QString& column) {
    // Collects each quoted word of the check, whatever SQL stands around it. A column without a
    // check gives an empty set, so a kind that declares values for it fails the test.
    QSet<QString> words;
    for (const Col& c : t.cols) {
        if (c.name != column || !c.check) continue;
        static const QRegularExpression word(QStringLiteral("'([^']*)'"));
        for (auto it = word.globalMatch(*c.check); it.hasNext();) words << it.next().captured(1);
    }
    return words;
}

TEST(DocumentKinds, EveryDocumentTableOfTheCatalogueHasItsKindsAndEveryRowOne) {
    // The numbered tables, less the lines that point at their document.
    QSet<QString> documentTables;
    // A table such as journal_lines has both columns: it repeats the number of the document it
    // belongs to and is no document itself.
    for (const Tbl& t : tables())
        if (t.hasColumn(QStringLiteral("doc_no")) && !t.hasColumn(QStringLiteral("source_id")))
            documentTables << t.name;
    QSet<QString> kindTables;
    QSet<QString> prefixes;
    for (const DocKind& k : docKinds()) {
        SCOPED_TRACE(k.prefix.toStdString());
        kindTables << k.table;
        const Tbl* t = findTable(k.table);
        ASSERT_TRUE(t);
        EXPECT_TRUE(isDocumentTable(k.table));
        EXPECT_EQ(k.prefix.size(), 3);
        EXPECT_FALSE(k.label.isEmpty());
        EXPECT_TRUE(isPermissionModule(k.module)) << k.module.toStdString();
        // The type name is asked for with a full number here and with the bare prefix further
        // down; both forms must give the label.
        EXPECT_EQ(docTypeLabel(k.prefix + "-A-00001"), k.label);
        if (k.partyColumn) EXPECT_TRUE(t->hasColumn(*k.partyColumn)) << k.partyColumn->toStdString();
        // An empty column means that the kind takes the whole table, so there are no values to
        // check.
        if (!k.column.isEmpty()) {
            EXPECT_FALSE(k.values.isEmpty());
            for (const QString& v : k.values) EXPECT_TRUE(allowedWords(*t, k.column).contains(v)) << v.toStdString();
        }
        // Two kinds share a prefix only as one type name.
        if (prefixes.contains(k.prefix)) EXPECT_EQ(docTypeLabel(k.prefix), k.label);
        prefixes << k.prefix;
    }
    // Compared as sets, so it fails both for a document table without a kind and for a kind whose
    // table is not a document table.
    EXPECT_EQ(kindTables, documentTables);
    // Counted by distinct prefix, not by kind, since kinds that share a prefix share one label.
    EXPECT_EQ(docTypeLabels().size(), prefixes.size());

    // Every value a table's rows may carry names exactly one kind.
    for (const QString& table : documentTables) {
        SCOPED_TRACE(table.toStdString());
        QString column;
        QSet<QString> covered;
        for (const DocKind& k : docKinds()) {
            if (k.table != table) continue;
            column = k.column;
            for (const QString& v : k.values) {
                // A value claimed by two kinds would leave the kind of a row undecided.
                EXPECT_FALSE(covered.contains(v)) << v.toStdString();
                covered << v;
            }
        }
        if (column.isEmpty()) continue;
        // Equal in both directions: a word added to the table's CHECK without a kind fails here,
        // and so does a kind's value that the CHECK would refuse.
        EXPECT_EQ(covered, allowedWords(*findTable(table), column));
        // Compares addresses, not contents. docKindOf and docKindFor must hand out the same
        // object, because the tests below also tell kinds apart by pointer.
        for (const QString& v : covered) EXPECT_EQ(docKindOf(table, Row{{column, v}}), &docKindFor(table, v));
    }
    // A table that holds no documents gives null, while an unknown value in a document table
    // throws.
    EXPECT_FALSE(docKindOf(QStringLiteral("customers"), Row{}));
    EXPECT_THROW(docKindFor(QStringLiteral("sales"), QStringLiteral("barter")), std::logic_error);
}

// Posts one document of each kind through the engine. The members are initialised in the order
// they are declared and later ones use earlier ones (sm needs shirt, everything needs u), so
// moving one up would read a member that is not built yet.
class KindsPosted : public ::testing::Test {
protected:
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString date = QStringLiteral("2025-01-06");
    const QString godam = b.godam();
    const QString shop = b.location(QStringLiteral("Shop"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString mills = b.supplier(QStringLiteral("Mills"));
    const QString bilal = b.customer(QStringLiteral("Bilal"));
    const QString aslam = b.worker(QStringLiteral("Aslam"));
    const QString shirt = b.item(QStringLiteral("Shirt"), 50, 30);
    const QString sm = b.variant(shirt, b.size(QStringLiteral("M")), b.color(QStringLiteral("Blue")));
    const QString power = db.tx([&] { return db.insert("expense_heads", Row{{"name", "Power"}}); });

    // Exactly one of material and variant is filled: cloth when what is "material", otherwise the
    // shirt variant.
    QString stock(const QString& reason, const QString& what = "ready") {
        return f.adjustStock({.stock = what, .location = godam,
                              .material = what == "material" ? std::optional<QString>(cloth) : std::nullopt,
                              .variant = what == "material" ? std::nullopt : std::optional<QString>(sm),
                              .qty = 3, .value = 300, .reason = reason, .date = date});
    }
    QString purchase(const QString& kind) {
        return f.purchase({.date = date, .kind = kind, .lines = {PurchaseLine{cloth, std::nullopt, 1, 100}},
                           .supplierId = mills});
    }
    QString pay(const QString& kind, const std::optional<QString>& party) {
        return f.payment({.amount = 10, .date = date, .kind = kind, .party = party});
    }
    QString sale(bool isReturn) {
        return f.creditSale({.customerId = bilal, .date = date, .isReturn = isReturn,
                             .lines = {SaleLine{sm, 1, 1000, 0}}, .locationId = godam});
    }

    // One saved document of each kind, in the order of docKinds().
    QList<std::pair<const DocKind*, QString>> postEveryKind() {
        // These go in before the loop because it follows the order of docKinds(), which need not
        // suit the stock. At 1 cloth a piece, cutting 2 pieces takes 2 of the 3 put in here, and
        // the stitching of 1 then has cut pieces to draw on.
        b.recipe(shirt, cloth, 1);
        stock("opening", "material");
        stock("opening");
        const QString till = f.openTill(date, 0);
        const QString cut = f.cutting({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = sm, .qty = 2}}});
        // Functions rather than ids, so that a document is posted when its kind comes up. TIL and
        // CUT just return the documents already made above.
        const QHash<QString, std::function<QString()>> posts{
            {"EXP", [&] { return pay("expense", power); }},
            {"CAP", [&] { return pay("owner_capital", std::nullopt); }},
            {"DRW", [&] { return pay("owner_drawing", std::nullopt); }},
            {"TIL", [&] { return till; }},
            {"CUT", [&] { return cut; }},
            {"STC", [&] {
                 return f.stitching({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = sm, .qty = 1}}});
             }},
            {"ADV", [&] { return pay("staff_advance", aslam); }},
            {"WGP", [&] { return pay("wages_payment", aslam); }},
            {"SLR", [&] { return f.salary({.amount = 900, .date = date, .month = "2025-01", .staffId = aslam}); }},
            {"OPN", [&] { return f.openingBalance({.account = "2000", .amount = 300, .date = date, .party = mills}); }},
            {"PUR", [&] { return purchase("credit"); }},
            {"PRT", [&] { return purchase("return"); }},
            {"SPY", [&] { return pay("supplier_payment", mills); }},
            {"SAL", [&] { return sale(false); }},
            {"SRT", [&] { return sale(true); }},
            {"REC", [&] { return pay("customer_receipt", bilal); }},
            {"POS", [&] {
                 return f.posSale({.date = date, .lines = {SaleLine{sm, 1, 500, 0}}, .locationId = godam,
                                   .pays = {Pay{"cash", 500}}});
             }},
            {"STR", [&] { return f.transfer({.from = godam, .to = shop, .pieces = {{sm, 1}}, .date = date}); }},
        };
        QList<std::pair<const DocKind*, QString>> saved;
        for (const DocKind& k : docKinds()) {
            QString id;
            // ADJ is the prefix of more than one kind, so the map cannot tell them apart and the
            // module picks the reason. For a prefix the map does not have, value() gives an empty
            // function and calling it throws, so a new kind fails here until it gets a posting of
            // its own.
            if (k.prefix == QLatin1String("ADJ"))
                id = stock(k.module == QLatin1String("OPENING") ? "opening" : "damage");
            else
                id = posts.value(k.prefix)();
            // Keeps a pointer into docKinds(), which lets the tests compare kinds by identity.
            saved.append({&k, id});
        }
        EXPECT_INVARIANTS(db);
        return saved;
    }
};

TEST_F(KindsPosted, ANewNumberCarriesItsKindsPrefixAndTypeName) {
    for (const auto& [kind, id] : postEveryKind()) {
        SCOPED_TRACE(kind->prefix.toStdString() + " " + kind->module.toStdString());
        const Row row = db.get(kind->table, id);
        EXPECT_EQ(docPrefix(row.text("doc_no")), kind->prefix);
        EXPECT_EQ(docTypeLabel(row.text("doc_no")), kind->label);
        // The saved row must lead back to the very kind it was posted for. The prefix check above
        // cannot show this for the ADJ kinds, which share one.
        EXPECT_EQ(docKindOf(kind->table, row), kind);
    }
}

TEST_F(KindsPosted, VoidingAKindWithoutItsModulesDeleteRightIsRefused) {
    const auto saved = postEveryKind();
    // One role per module with every right but delete.
    QSet<QString> roles;
    for (const auto& [kind, id] : saved) {
        // Several kinds can belong to one module, and its role is made once.
        if (roles.contains(kind->module)) continue;
        roles << kind->module;
        const QString role =
            db.tx([&] { return db.insert("roles", Row{{"name", "No delete " + kind->module}, {"is_admin", 0}}); });
        db.tx([&] {
            // With the other rights granted, a refusal can come only from the missing delete
            // right.
            db.insert("role_permissions", Row{{"role_id", role}, {"module", kind->module}, {"can_view", 1},
                                              {"can_add", 1}, {"can_edit", 1}, {"can_delete", 0}, {"can_print", 1}});
        });
    }
    // The documents were posted before any of these roles signed in, so the void is the one step
    // tried under them.
    for (const auto& [kind, id] : saved) {
        SCOPED_TRACE(kind->prefix.toStdString() + " " + kind->module.toStdString());
        b.signInAs("No delete " + kind->module);
        // The role lacks the delete right for kinds that cannot be voided as well, yet those must
        // answer with their own sentence. That rule is therefore answered ahead of the right.
        const QString sentence = kind->voidable
                                     ? "You do not have permission: " + moduleLabel(kind->module) + " (delete)."
                                     : QStringLiteral("This document cannot be voided.");
        expectRefused(db, sentence, [&] { f.voidDoc(kind->table, id); });
    }
}

}  // namespace

// The master list's search over texts it makes only when a search needs
// them, checked against the plain rule (a row matches when one of its shown
// texts, in lower case, holds the key), and the table's columns fitting the
// rows they show.
#include "core/app.h"
#include "core/change_follower.h"
#include "data/factory.h"
#include "features/masters/master_list.h"
#include "features/masters/master_list_page.h"
#include "support/auth_fixture.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MasterListSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        authfix::setUpUnit(app->db());
    }
    Factory& f() { return app->factory(); }
    AppDb& db() { return app->db(); }

    // The rows of which a shown text holds the key, found the slow way.
    static QList<int> expected(const MasterList& list, const QString& key) {
        QList<int> out;
        for (int i = 0; i < int(list.rows().size()); ++i)
            for (int c = 0; c < int(list.listFields().size()); ++c)
                if (list.shown(i, c).toLower().contains(key)) {
                    out << i;
                    break;
                }
        return out;
    }
    static QStringList names(const MasterList& list, const QList<int>& indexes) {
        QStringList out;
        for (int i : indexes) out << list.rows()[i].text("name");
        return out;
    }

    QTemporaryDir tmp;
    std::unique_ptr<App> app;
};

TEST_F(MasterListSearchTest, FindsWhatTheShownTextsHold) {
    const QString shirts = f().saveMaster("categories", Row{{"name", "Shirts"}});
    const QString cocuk = f().saveMaster("categories", Row{{"name", "ÇOCUK Giyim"}});
    const QString old = f().saveMaster("categories", Row{{"name", "Old Stock"}});
    f().saveMaster("items", Row{{"name", "Kurta Style 12"}, {"category_id", shirts}, {"segment", "ladies"},
                                {"retail_price", qint64(123450)}, {"cutting_rate", qint64(2500)}});
    f().saveMaster("items", Row{{"name", "ÄRMEL Über"}, {"category_id", cocuk}, {"segment", "children"},
                                {"wholesale_price", qint64(99999999)}});
    f().saveMaster("items", Row{{"name", "Σοφία ΣΑΛ"}, {"category_id", old}, {"segment", "gents"}});
    f().saveMaster("items", Row{{"name", "shalwar"}, {"category_id", shirts}, {"segment", "unisex"},
                                {"stitching_rate", qint64(5)}});
    f().deactivateMaster("categories", old);  // its name is still shown
    f().saveMaster("materials", Row{{"name", "Lawn"}, {"uom", "gaz"}, {"has_color", qint64(1)}, {"min_qty", 2.5}});
    f().saveMaster("materials", Row{{"name", "Thread"}, {"uom", "cone"}, {"min_qty", 1000.0}});
    f().saveMaster("customers", Row{{"name", "Ali"}, {"phone", "0300-1234567"}, {"credit_limit", qint64(150000)}});
    f().saveMaster("customers", Row{{"name", "Bilal"}, {"credit_limit", qint64(5)}});

    const QStringList typed{"",     "k",   "KURTA", "style 1", "1,234", "1,234.5", "2",     "-",      ".",
                            ",",    "0.",  "ç",     "çocuk",   "ärm",   "über",    "σοφ",   "σαλ",    "shirts",
                            "old",  "ladies", "yes", "no",     "yard",  "0300-",   "1,5",   "0.05",   "999,999.99",
                            "zzz",  " S "};
    for (const char* master : {"items", "materials", "customers", "categories"}) {
        MasterList list(app->db(), masterDef(master));
        list.read(false);
        ASSERT_FALSE(list.rows().isEmpty()) << master;
        // Twice: the second search runs over the texts the first one made.
        for (int round = 0; round < 2; ++round)
            for (const QString& t : typed) {
                const QString key = MasterList::searchKey(t);
                EXPECT_EQ(list.matches(key), expected(list, key)) << master << " / \"" << t.toStdString() << '"';
            }
    }

    // The rule itself, on a few keys that need Unicode letters, grouped
    // money and a deactivated look-up row.
    MasterList items(app->db(), masterDef("items"));
    items.read(false);
    struct Case {
        const char* typed;
        QStringList names;
    };
    const Case cases[] = {
        {"ärm", {"ÄRMEL Über"}},
        {"ΣΑΛ", {"Σοφία ΣΑΛ"}},
        {"çocuk", {"ÄRMEL Über"}},
        {"old stock", {"Σοφία ΣΑΛ"}},
        {"1,234.50", {"Kurta Style 12"}},
        {"999,999.99", {"ÄRMEL Über"}},
        {"0.05", {"shalwar"}},
        {"1234", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(items, items.matches(MasterList::searchKey(c.typed))), c.names) << c.typed;
}

TEST_F(MasterListSearchTest, RowsComeInTheDatabasesOrderOfLowerName) {
    // ASCII letters in either case, letters SQLite's lower() leaves alone,
    // a character between the capitals and the small letters, shared
    // beginnings longer than four letters, and characters beyond U+FFFF
    // (which UTF-16 and UTF-8 order differently).
    const QStringList names{"zebra",          "Apple",        "apple pie",      "Äpfel",
                            "äpfel",          "a_b",          "aB",             "Kurta Style 10",
                            "Kurta Style 2",  "Kurta Style",  "kurta style 1",  "12 Kids",
                            "Ωmega",          "\uFF21 wide", "\U0001D49C script", "Éclair", "eclair",
                            "~tilde",         "Z"};
    db().tx([&] {
        for (const QString& name : names)
            db().insert("colors", Row{{"name", name}, {"is_active", qint64(name.startsWith(u'K') ? 0 : 1)}});
    });
    for (const bool inactive : {false, true}) {
        QStringList want;
        for (const Row& r : db().query(QString("SELECT name FROM colors") +
                                       (inactive ? "" : " WHERE is_active = 1") + " ORDER BY lower(name)"))
            want << r.text("name");
        MasterList list(db(), masterDef("colors"));
        list.read(inactive);
        QStringList got;
        for (const Row& r : list.rows()) got << r.text("name");
        EXPECT_EQ(got, want) << "showing inactive: " << inactive;
        EXPECT_EQ(got.size(), inactive ? names.size() : names.size() - 3);
    }
}

TEST_F(MasterListSearchTest, ColumnsFitTheRowsShown) {
    const QString longName = "Ali Traders and Sons General Order Suppliers of Karachi";
    f().saveMaster("customers", Row{{"name", longName}});
    f().saveMaster("customers", Row{{"name", "Bilal"}});
    QWidget root;
    app->attachTo(&root);
    root.resize(1200, 700);
    root.show();
    // Made while hidden: the widths are measured once it is shown.
    auto* page = new MasterListPage(*app, masterDef("customers"), &root);
    page->resize(1150, 650);
    QHeaderView* header = page->view()->horizontalHeader();
    page->show();
    const int longWidth = QFontMetrics(page->view()->font()).horizontalAdvance(longName);
    EXPECT_GE(header->sectionSize(0), longWidth);

    page->searchInput()->setText("bilal");
    EXPECT_LT(header->sectionSize(0), longWidth) << "the column follows the rows it shows";
    page->searchInput()->clear();
    EXPECT_GE(header->sectionSize(0), longWidth);

    const QString longer = longName + " and Hyderabad";
    app->db().tx([&] { app->db().insert("customers", Row{{"name", longer}}); });
    app->refresh();
    ChangeFollower::flushAll();
    EXPECT_GE(header->sectionSize(0), QFontMetrics(page->view()->font()).horizontalAdvance(longer))
        << "a reload measures again";
    delete page;
}

}  // namespace

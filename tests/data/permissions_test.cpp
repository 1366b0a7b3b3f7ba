/*
 * Checks how an application database answers permission questions and how it is first set up,
 * either by creating a unit or by joining one. The tests work on temporary databases, so rows and
 * settings written by one test do not reach the next. Permission cases first build a unit, then
 * sign in or alter a role, then ask the same question through can, which returns a bool, and
 * require, which throws. The setup tests call createUnit or joinUnit directly, then read tables
 * and settings back. Expected lists are compared in order, so a changed seed row, label or
 * insertion order shows up as a failure here.
 */
#include "data/app_db.h"
#include "data/modules.h"

#include "support/auth_fixture.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives; inside the anonymous namespace below it would not be picked up. It makes
// failed comparisons show quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QRegularExpression>
#include <functional>

namespace {

// Turns an outcome into a string that can be compared: the message of a thrown AppError, or an
// empty string when fn returns normally. An AppError with an empty message would therefore look
// like success. Other exception types pass through and fail the test.
template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Switches a user or role on or off by id. The write runs inside its own transaction, so callers
// need not open one.
void setActive(AppDb& db, const QString& table, const QString& id, int active) {
    db.tx([&] { db.update(table, id, Row{{"is_active", qint64(active)}}); });
}

// GoogleTest builds a new fixture object for each test, so temp starts as a new database and SetUp
// fills it with a unit before the body runs. The reference from db() is valid only as long as the
// fixture.
class Rights : public ::testing::Test {
protected:
    void SetUp() override { adminId = authfix::setUpUnit(db()); }
    AppDb& db() { return *temp.db; }
    TempDb temp;
    QString adminId;
};

}  // namespace

TEST(Modules, KeysLabelsAndActionsInOrder) {
    QStringList keys;
    for (const auto& m : modules()) keys << m.key;
    EXPECT_EQ(keys, (QStringList{"DEFINES", "PURCHASE", "CUTTING", "STITCHING", "WAGES", "STOCK",
                                 "SALE", "RECOVERY", "PAYMENT", "POS", "POS_DISCOUNT", "POS_RETURN",
                                 "OPENING", "REPORTS", "USERS", "SYSTEM"}));
    EXPECT_EQ(moduleLabel("DEFINES"), "Defines (Items, Recipes, Parties)");
    EXPECT_EQ(moduleLabel("WAGES"), "Wages, Advance & Salary");
    EXPECT_EQ(moduleLabel("POS_RETURN"), "POS Return / Refund");
    EXPECT_EQ(moduleLabel("SYSTEM"), "Backup & Server");
    QStringList actions;
    // Joins key, label and column name into one string, so a single list comparison pins the three
    // values and their order.
    for (const auto& a : permissionActions()) actions << a.key + "=" + a.label + "=" + a.column();
    EXPECT_EQ(actions, (QStringList{"view=View=can_view", "add=Add=can_add", "edit=Edit=can_edit",
                                    "delete=Delete=can_delete", "print=Print=can_print"}));
}

TEST(Permissions, CanAndRequireFollowUserRoleAndRights) {
    const QString deniedUsersEdit = "You do not have permission: Users & Roles (edit).";
    // One permission question. arrange receives a database that already has a unit, plus the
    // admin's user id, and brings it to the state under test. error stays empty when allowed is
    // true, because that is what errorOf gives when nothing is thrown.
    struct Case {
        const char* name;
        std::function<void(AppDb&, const QString& adminId)> arrange;
        QString module, action;
        bool allowed;
        QString error;  // of require when not allowed
    };
    // The expected answers follow the seeded rights. Manager has REPORTS 10111 (view, add, edit,
    // delete, print), so print passes and add is refused. Cashier has a row for POS only, so
    // POS_DISCOUNT is refused for lack of a row. Refusal messages carry the module's label but the
    // action exactly as passed in, even an unknown one.
    const Case cases[] = {
        {"nobody signed in", [](AppDb& d, const QString&) { d.setUserId(std::nullopt); }, "POS", "view", false,
         "Please log in first."},
        {"admin without rights rows", [](AppDb&, const QString&) {}, "USERS", "edit", true, ""},
        {"admin on any action", [](AppDb&, const QString&) {}, "SYSTEM", "delete", true, ""},
        {"inactive admin user", [](AppDb& d, const QString& admin) { setActive(d, "users", admin, 0); }, "USERS",
         "edit", false, deniedUsersEdit},
        {"inactive admin role", [](AppDb& d, const QString&) { setActive(d, "roles", authfix::roleId(d, "Admin"), 0); }, "USERS",
         "edit", false, deniedUsersEdit},
        {"id without a user row", [](AppDb& d, const QString&) { d.setUserId(QString("ghost")); }, "USERS", "edit",
         false, deniedUsersEdit},
        {"store keeper selling", [](AppDb& d, const QString&) { authfix::signInAs(d, "Store Keeper", "sk"); },
         "SALE", "add", false, "You do not have permission: Credit Sale (add)."},
        {"store keeper buying", [](AppDb& d, const QString&) { authfix::signInAs(d, "Store Keeper", "sk"); },
         "PURCHASE", "add", true, ""},
        {"store keeper voiding", [](AppDb& d, const QString&) { authfix::signInAs(d, "Store Keeper", "sk"); },
         "PURCHASE", "delete", false, "You do not have permission: Material Purchase (delete)."},
        {"manager reports view", [](AppDb& d, const QString&) { authfix::signInAs(d, "Manager", "m"); }, "REPORTS",
         "print", true, ""},
        {"manager reports add", [](AppDb& d, const QString&) { authfix::signInAs(d, "Manager", "m"); }, "REPORTS",
         "add", false, "You do not have permission: Reports & Accounts (add)."},
        {"manager users", [](AppDb& d, const QString&) { authfix::signInAs(d, "Manager", "m"); }, "USERS", "view",
         false, "You do not have permission: Users & Roles (view)."},
        {"cashier on the counter", [](AppDb& d, const QString&) { authfix::signInAs(d, "Cashier", "c"); }, "POS",
         "print", true, ""},
        {"cashier edit", [](AppDb& d, const QString&) { authfix::signInAs(d, "Cashier", "c"); }, "POS", "edit",
         false, "You do not have permission: POS Cash Sale (edit)."},
        {"cashier with an inactive role",
         [](AppDb& d, const QString&) {
             // Sign in first, switch the role off second: the case is about a user who is already
             // signed in when the role becomes inactive.
             authfix::signInAs(d, "Cashier", "c");
             setActive(d, "roles", authfix::roleId(d, "Cashier"), 0);
         },
         "POS", "view", false, "You do not have permission: POS Cash Sale (view)."},
        {"add without view",
         [](AppDb& d, const QString&) {
             authfix::signInAs(d, "Cashier", "c");
             // Cashier starts with POS 11001 and ends with 01001. Adding must still be allowed,
             // which shows that one right does not depend on another.
             d.tx([&] {
                 d.exec("UPDATE role_permissions SET can_view = 0 WHERE module = 'POS' AND role_id = ?",
                        {authfix::roleId(d, "Cashier")});
             });
         },
         "POS", "add", true, ""},
        {"missing rights row", [](AppDb& d, const QString&) { authfix::signInAs(d, "Cashier", "c"); },
         "POS_DISCOUNT", "view", false, "You do not have permission: POS Discount (view)."},
        {"unknown action", [](AppDb& d, const QString&) { authfix::signInAs(d, "Cashier", "c"); }, "POS",
         "view FROM users --", false,
         "You do not have permission: POS Cash Sale (view FROM users --)."},
    };
    for (const Case& c : cases) {
        // A database per case, since the arrangements change roles, rights and the signed-in user,
        // which would otherwise leak into later rows of the table.
        TempDb fresh;
        AppDb& d = *fresh.db;
        // The argument is evaluated before arrange runs, so the unit exists by then. The admin
        // cases with an empty arrange also rely on setUpUnit leaving the admin signed in.
        c.arrange(d, authfix::setUpUnit(d));
        EXPECT_EQ(d.can(c.module, c.action), c.allowed) << c.name;
        // Both sides may be empty here: errorOf returns a null QString and the table holds an
        // empty one, which Qt compares as equal.
        EXPECT_EQ(errorOf([&] { d.require(c.module, c.action); }), c.error) << c.name;
    }
}

// The user signs in once and stays signed in while rows change underneath. The answers must follow
// the tables, so rights remembered from sign-in would fail this test.
TEST_F(Rights, AChangeInTheDatabaseAppliesAtTheNextQuestion) {
    authfix::signInAs(db(), "Store Keeper", "sk");
    const QString role = authfix::roleId(db(), "Store Keeper");
    EXPECT_FALSE(db().can("STOCK", "edit"));
    db().tx([&] {
        // Store Keeper is seeded with STOCK 11001; this turns it into 11101, and only the edit
        // answer is asked again.
        db().exec("UPDATE role_permissions SET can_edit = 1 WHERE role_id = ? AND module = 'STOCK'",
                  {role});
    });
    EXPECT_TRUE(db().can("STOCK", "edit"));
    // Store Keeper has no USERS row, so the permission can come only from the admin flag, and it
    // must vanish again once the flag is cleared.
    db().tx([&] { db().exec("UPDATE roles SET is_admin = 1 WHERE id = ?", {role}); });
    EXPECT_TRUE(db().can("USERS", "delete"));
    db().tx([&] { db().exec("UPDATE roles SET is_admin = 0 WHERE id = ?", {role}); });
    EXPECT_FALSE(db().can("USERS", "delete"));
}

TEST(CreateUnit, WritesTheChartGodamRolesAndRightsInOrder) {
    TempDb temp;
    AppDb& db = *temp.db;
    db.createUnit("Velvet Works", QString("12 Mill Road"), std::nullopt);

    const Row unit = *db.first("SELECT * FROM units");
    EXPECT_EQ(unit.text("id"), db.setting("unit_id").value_or(""));
    EXPECT_EQ(unit.text("name"), "Velvet Works");
    EXPECT_EQ(unit.text("address"), "12 Mill Road");
    // The phone was passed as nullopt and must be stored as NULL, not as an empty string.
    EXPECT_TRUE(unit.isNull("phone"));
    EXPECT_EQ(db.setting("device_code"), QString("A"));
    // Accepts a lowercase version 4 UUID without braces: the third group starts with 4 and the
    // fourth with 8, 9, a or b. A missing setting becomes an empty string and fails the match.
    static const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(db.setting("device_id").value_or("")).hasMatch());

    QStringList accounts;
    // SQL promises no order without ORDER BY; rowid gives the order in which the rows were
    // inserted.
    for (const Row& r : db.query("SELECT code, name, type FROM accounts ORDER BY rowid"))
        accounts << r.text("code") + " " + r.text("name") + " " + r.text("type");
    EXPECT_EQ(accounts, (QStringList{
                            "1000 Cash asset", "1010 Bank asset", "1100 Customers (Receivable) asset",
                            "1200 Material Stock asset", "1210 Cutting Stock (WIP) asset",
                            "1220 Ready Stock asset", "1300 Staff Advances asset",
                            "2000 Suppliers (Payable) liability", "2100 Wages Payable liability",
                            "3000 Owner Capital equity", "3100 Owner Drawings equity",
                            "3900 Opening Balances equity", "4000 Credit Sales income",
                            "4010 POS / Cash Sales income", "4100 Sales Returns income",
                            "5000 Cost of Goods Sold expense", "5100 Stock Loss / Adjustment expense",
                            "5200 Purchase Return Difference expense", "5300 Salaries expense",
                            "5400 Till Short / Over expense", "6000 Factory Expenses expense"}));

    const Rows locations = db.query("SELECT name, kind, is_active FROM locations");
    // Stops the test here on a wrong count, because the next line reads element 0.
    ASSERT_EQ(locations.size(), 1);
    EXPECT_EQ(locations[0], (Row{{"name", "Godam"}, {"kind", "godam"}, {"is_active", qint64(1)}}));
    EXPECT_EQ(db.godamId(), db.scalar("SELECT id FROM locations").toString());

    QStringList roles;
    for (const Row& r : db.query("SELECT name, is_admin, is_active FROM roles ORDER BY rowid"))
        roles << QString("%1 %2 %3").arg(r.text("name")).arg(r.integer("is_admin")).arg(r.integer("is_active"));
    EXPECT_EQ(roles, (QStringList{"Admin 1 1", "Manager 0 1", "Store Keeper 0 1", "Cashier 0 1"}));

    QStringList rights;
    for (const Row& r : db.query(
             "SELECT r.name, p.module, p.can_view, p.can_add, p.can_edit, p.can_delete, p.can_print "
             "FROM role_permissions p JOIN roles r ON r.id = p.role_id ORDER BY p.rowid"))
        rights << QString("%1 %2 %3%4%5%6%7").arg(r.text("name"), r.text("module"))
                      .arg(r.integer("can_view")).arg(r.integer("can_add")).arg(r.integer("can_edit"))
                      .arg(r.integer("can_delete")).arg(r.integer("can_print"));
    // The five digits are view, add, edit, delete and print, so 10111 means everything but add.
    // Admin has no rows, as its access comes from is_admin, and Manager has none for USERS or
    // SYSTEM.
    EXPECT_EQ(rights, (QStringList{
                          "Manager DEFINES 11111", "Manager PURCHASE 11111", "Manager CUTTING 11111",
                          "Manager STITCHING 11111", "Manager WAGES 11111", "Manager STOCK 11111",
                          "Manager SALE 11111", "Manager RECOVERY 11111", "Manager PAYMENT 11111",
                          "Manager POS 11111", "Manager POS_DISCOUNT 11111", "Manager POS_RETURN 11111",
                          "Manager OPENING 11111", "Manager REPORTS 10111",
                          "Store Keeper PURCHASE 11001", "Store Keeper CUTTING 11001",
                          "Store Keeper STITCHING 11001", "Store Keeper STOCK 11001",
                          "Cashier POS 11001"}));
    // Creating the unit makes roles but no user; the first user has to be added separately.
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM users"), 0);
}

TEST(CreateUnit, QueuesItsRowsInCreationOrderWithTheUnitAndNoCreator) {
    TempDb temp;
    AppDb& db = *temp.db;
    db.createUnit("Unit", std::nullopt, QString("0300"));
    const QString unitId = *db.setting("unit_id");

    // Labels each id with its table name, giving the same "table id" text that is built from the
    // queue below.
    auto ids = [&](const QString& sql, const Args& args = {}) {
        QStringList out;
        for (const Row& r : db.query(sql, args)) out << r.text("t") + " " + r.text("id");
        return out;
    };
    // units, the accounts, the godam, Admin, then each role with its rights.
    QStringList expected = ids("SELECT 'units' AS t, id FROM units");
    expected << ids("SELECT 'accounts' AS t, id FROM accounts ORDER BY rowid");
    expected << ids("SELECT 'locations' AS t, id FROM locations");
    // Rights are interleaved with roles: a role comes first, then its own rights, then the next
    // role. Admin adds only its role line.
    for (const Row& role : db.query("SELECT id FROM roles ORDER BY rowid")) {
        expected << "roles " + role.text("id");
        expected << ids("SELECT 'role_permissions' AS t, id FROM role_permissions "
                        "WHERE role_id = ? ORDER BY rowid",
                        {role.text("id")});
    }
    // 46 entries: 1 unit, 21 accounts, 1 location, 4 roles and 19 rights (14 Manager, 4 Store
    // Keeper, 1 Cashier). Without this check, rows missing from both the tables and the queue
    // would still compare equal.
    ASSERT_EQ(expected.size(), 1 + 21 + 1 + 4 + 19);

    QStringList queued;
    for (const Row& r : db.query("SELECT table_name, row_id, rev FROM sync_outbox ORDER BY seq")) {
        queued << r.text("table_name") + " " + r.text("row_id");
        EXPECT_EQ(r.integer("rev"), 1);
    }
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(db.first("SELECT phone FROM units")->text("phone"), "0300");
    // IS NOT treats NULL as an ordinary value, so a row with no unit_id is counted as wrong; with
    // <> the comparison would yield NULL and the row would slip by. The table name is put in with
    // arg because SQL cannot bind identifiers.
    for (const char* t : {"accounts", "locations", "roles", "role_permissions"})
        EXPECT_EQ(db.intOf(QString("SELECT COUNT(*) FROM %1 WHERE unit_id IS NOT ? OR created_by IS NOT NULL")
                               .arg(t),
                           {unitId}),
                  0)
            << t;
}

TEST(CreateUnit, RefusesASecondUnitAndWritesNothing) {
    TempDb temp;
    AppDb& db = *temp.db;
    db.createUnit("First", std::nullopt, std::nullopt);
    // Taken before the refused call, so the checks below can show that neither the device id nor
    // the queue length moved.
    const auto device = db.setting("device_id");
    const qint64 queued = db.intOf("SELECT COUNT(*) FROM sync_outbox");
    EXPECT_EQ(errorOf([&] { db.createUnit("Second", std::nullopt, std::nullopt); }),
              "The unit is already set up.");
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM sync_outbox"), queued);
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM units"), 1);
    EXPECT_EQ(db.setting("device_id"), device);
    // Depth zero means the refused call left no transaction open.
    EXPECT_EQ(db.txDepth(), 0);
}

TEST(CreateUnit, AFailedInsertRollsBackEverythingSettingsIncluded) {
    TempDb temp;
    AppDb& db = *temp.db;
    // Makes the location insert fail. By the queue order tested above, the unit and accounts are
    // written before it, so there is something to undo. RAISE(ABORT) cancels only the failing
    // statement and leaves the transaction open, so the zero counts below depend on createUnit
    // rolling back.
    db.execScript("CREATE TEMP TRIGGER no_godam BEFORE INSERT ON locations "
                  "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
    EXPECT_ANY_THROW(db.createUnit("Unit", std::nullopt, std::nullopt));
    EXPECT_FALSE(db.isReady());
    // Settings must be rolled back with the rows; a device code left behind would make a
    // half-created unit look partly set up.
    EXPECT_FALSE(db.setting("device_code"));
    EXPECT_FALSE(db.setting("device_id"));
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM units"), 0);
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM accounts"), 0);
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM sync_outbox"), 0);
    EXPECT_EQ(db.txDepth(), 0);
}

// The accepted codes are one letter A to Z, optionally followed by one more such letter or a
// digit. "A\n" guards against a pattern whose closing $ also matches before a final newline, and
// "Ä" against one that takes any Unicode capital.
TEST(JoinUnit, DeviceCodeIsOneCapitalAndAnOptionalCapitalOrDigit) {
    struct Case {
        QString code;
        bool ok;
    } const cases[] = {
        {"A", true},   {"Z", true},   {"B7", true},  {"ZZ", true},  {"A0", true},
        {"a", false},  {"A-", false}, {"AB1", false}, {"7A", false}, {"", false},
        {"A\n", false}, {" A", false}, {"Ab", false}, {QString::fromUtf8("Ä"), false},
    };
    for (const Case& c : cases) {
        // An accepted join stores its settings, so a shared database would carry them into the
        // following cases, where a refusal expects them to be absent.
        TempDb temp;
        AppDb& db = *temp.db;
        const QString err = errorOf([&] { db.joinUnit("unit-1", c.code, QString("device-1")); });
        if (c.ok) {
            EXPECT_EQ(err, "") << c.code.toStdString();
            EXPECT_EQ(db.setting("unit_id"), QString("unit-1"));
            EXPECT_EQ(db.setting("device_code"), c.code);
            EXPECT_EQ(db.setting("device_id"), QString("device-1"));
        } else {
            EXPECT_EQ(err, "Device code must be like A, B or C.") << c.code.toStdString();
            EXPECT_FALSE(db.setting("unit_id")) << c.code.toStdString();
            EXPECT_FALSE(db.setting("device_code"));
            EXPECT_FALSE(db.setting("device_id"));
        }
    }
}

TEST(JoinUnit, MakesANewDeviceIdWhenNoneIsGiven) {
    TempDb a, b;
    a.db->joinUnit("u", "B");
    b.db->joinUnit("u", "B");
    const QString first = a.db->setting("device_id").value_or("");
    // 32 hex digits plus 4 hyphens make 36 characters; braces around the UUID would give 38.
    EXPECT_EQ(first.size(), 36);
    // Both databases join with identical arguments, so the ids can differ only because a new one
    // is generated per call.
    EXPECT_NE(first, b.db->setting("device_id").value_or(""));
}

// Rights of the signed-in user, and giving this PC its unit.
#include "app_db.h"
#include "accounts.h"
#include "clock.h"
#include "modules.h"

namespace {

// The name and type pass through QString::fromLatin1 in createUnit, so they must stay within
// Latin-1.
struct ChartAccount {
    QLatin1String code;
    const char* name;
    const char* type;
};

// The chart of accounts of a new unit, in the order it is created.
constexpr ChartAccount kAccountChart[] = {
    {account::kCash, "Cash", "asset"},
    {account::kBank, "Bank", "asset"},
    {account::kReceivable, "Customers (Receivable)", "asset"},
    {account::kMaterialStock, "Material Stock", "asset"},
    {account::kCuttingStock, "Cutting Stock (WIP)", "asset"},
    {account::kReadyStock, "Ready Stock", "asset"},
    {account::kAdvances, "Staff Advances", "asset"},
    {account::kPayable, "Suppliers (Payable)", "liability"},
    {account::kWagesDue, "Wages Payable", "liability"},
    {account::kCapital, "Owner Capital", "equity"},
    {account::kDrawings, "Owner Drawings", "equity"},
    {account::kOpening, "Opening Balances", "equity"},
    {account::kCreditSales, "Credit Sales", "income"},
    {account::kCashSales, "POS / Cash Sales", "income"},
    {account::kSalesReturns, "Sales Returns", "income"},
    {account::kCostOfSales, "Cost of Goods Sold", "expense"},
    {account::kStockLoss, "Stock Loss / Adjustment", "expense"},
    {account::kReturnDifference, "Purchase Return Difference", "expense"},
    {account::kSalaries, "Salaries", "expense"},
    {account::kTillShort, "Till Short / Over", "expense"},
    {account::kExpenses, "Factory Expenses", "expense"},
};

// Plain ASCII ranges: accented capitals and the digits of other scripts are refused, which
// QChar::isUpper and QChar::isDigit would let through.
bool isCapital(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One capital letter, optionally followed by a capital letter or a digit,
// and nothing else (no line break either).
bool isDeviceCode(const QString& code) {
    // The code sits between hyphens in document numbers, and fixCounters works out from its length
    // where the running number starts: for A that is character 7, for B2 character 8. A, AB and B2
    // pass; 7, a and A- do not.
    if (code.size() < 1 || code.size() > 2) return false;
    if (!isCapital(code[0])) return false;
    return code.size() == 1 || isCapital(code[1]) || isDigit(code[1]);
}

}  // namespace

// Reads the user and role from the database on each call, so a changed role or a deactivated user
// counts from the next check on. Only a flag of exactly 1 grants the action.
bool AppDb::can(const QString& module, const QString& action) {
    if (!userId_) return false;
    // The flag column is named after the action; only the five known
    // actions may reach the SQL text.
    const PermissionAction* act = findPermissionAction(action);
    // An unknown action is refused before the role is read, so even an admin does not get it.
    if (!act) return false;
    const OptRow role = first(
        "SELECT r.id, r.is_admin FROM users u JOIN roles r ON r.id = u.role_id "
        "WHERE u.id = ? AND u.is_active = 1 AND r.is_active = 1 LIMIT 1",
        {*userId_});
    if (!role) return false;
    // An admin passes for whatever module is named, with no look at role_permissions.
    if (role->integer("is_admin") == 1) return true;
    return intOf("SELECT " + act->column() +
                     " FROM role_permissions WHERE role_id = ? AND module = ? LIMIT 1",
                 {role->text("id"), module}) == 1;
}

void AppDb::require(const QString& module, const QString& action) {
    if (!userId_) throw AppError("Please log in first.");
    if (can(module, action)) return;
    throw AppError("You do not have permission: " + moduleLabel(module) + " (" + action + ").");
}

// Everything is written in one transaction, so a failure on the way leaves no half-made unit that
// would block the next attempt with "already set up".
void AppDb::createUnit(const QString& name, const std::optional<QString>& address,
                       const std::optional<QString>& phone) {
    // An absent value becomes a null QVariant, which differs from an empty text.
    auto opt = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    tx([&] {
        if (setting("unit_id")) throw AppError("The unit is already set up.");
        const QString id = newId();
        // Stores unit_id before the first insert; the rows below do not name the unit themselves.
        // The PC that creates the unit takes device code A.
        joinUnit(id, "A");
        insert("units", Row{{"id", id}, {"name", name}, {"phone", opt(phone)},
                            {"address", opt(address)}});
        for (const auto& a : kAccountChart)
            insert("accounts", Row{{"code", QString(a.code)},
                                   {"name", QString::fromLatin1(a.name)},
                                   {"type", QString::fromLatin1(a.type)}});
        insert("locations", Row{{"name", "Godam"}, {"kind", "godam"}});
        // This role needs no role_permissions rows, because can() returns on is_admin before
        // reading them.
        insert("roles", Row{{"name", "Admin"}, {"is_admin", qint64(1)}});

        struct StandardRole {
            QString name;
            QStringList modules;
            bool editAndDelete;
        };
        // Built from modules(), so a module added there goes to the Manager of units created
        // afterwards, unless it is excluded here by key.
        QStringList managerModules;
        for (const auto& m : modules())
            if (m.key != "USERS" && m.key != "SYSTEM") managerModules << m.key;
        const QList<StandardRole> roles{
            {"Manager", managerModules, true},
            {"Store Keeper", {"PURCHASE", "CUTTING", "STITCHING", "STOCK"}, false},
            {"Cashier", {"POS"}, false},
        };
        for (const auto& r : roles) {
            const QString roleId = insert("roles", Row{{"name", r.name}, {"is_admin", qint64(0)}});
            for (const auto& m : r.modules) {
                // Cashier on POS gets view, add and print as 1, edit and delete as 0. can_add is 0
                // for REPORTS whatever the role.
                const qint64 flag = r.editAndDelete ? 1 : 0;
                insert("role_permissions",
                       Row{{"role_id", roleId}, {"module", m}, {"can_view", qint64(1)},
                           {"can_add", qint64(m == "REPORTS" ? 0 : 1)}, {"can_edit", flag},
                           {"can_delete", flag}, {"can_print", qint64(1)}});
            }
        }
    });
}

// Does not look for a unit that is already stored; createUnit makes that check before it calls
// this.
void AppDb::joinUnit(const QString& unitId, const QString& deviceCode,
                     const std::optional<QString>& deviceId) {
    tx([&] {
        // A throw here comes before the first setting is written.
        if (!isDeviceCode(deviceCode)) throw AppError("Device code must be like A, B or C.");
        setSetting("unit_id", unitId);
        setSetting("device_code", deviceCode);
        setSetting("device_id", deviceId ? *deviceId : newId());
    });
}

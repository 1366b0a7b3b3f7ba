/*
 * Checks password hashing on its own, then the sign-in, user, role and permission operations
 * against a temporary database. The hashing tests call static functions of Auth, whose round count
 * for new hashes is shared by the whole process, so the test that raises it puts it back. The
 * database tests start with a unit and a signed-in admin, call Auth, and then read the tables and
 * db().userId() through the same AppDb. Refusals are compared by their sentence, often together
 * with proof that nothing was stored.
 */
#include "data/auth.h"

#include "support/auth_fixture.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument lookup, so it has to stand in QString's own namespace, the
// global one, and not in the unnamed one below. Without it a failure would list the string
// character by character.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QRegularExpression>

namespace {

// The error sentence of fn, or "" when it does not throw an AppError.
template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// A stored hash of "secret1" made outside this code base (Python's
// hashlib.pbkdf2_hmac) with the salt "0123456789abcdef".
const QString kSalt = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZg==");
const QString kKey1000 = QStringLiteral("b20hQ5gwi4VB5BfWcGk4yXJCAVSnXid2Td6rxjzTfvg=");
// Stored form: scheme, round count, salt and key, joined by '$'. Constants in one source file are
// initialised from top to bottom, so kSalt and kKey1000 have to come before this line.
const QString kHash1000 = "pbkdf2$1000$" + kSalt + "$" + kKey1000;
const QString kHash4096 =
    "pbkdf2$4096$" + kSalt + "$+kXttim6oQnIawEAhC36SdYghZbfVlGba743E7yLBRM=";

// Sets 1000 rounds for new hashes before each test. This has no effect on verify, which takes the
// count from the stored text.
class FastHashes : public ::testing::Test {
protected:
    void SetUp() override { authfix::useFastHashes(); }
};

}  // namespace

// pbkdf2 itself puts no lower limit on the count or the salt length; those limits belong to
// setIterations and verify. That is why one round and a four-byte salt are usable here.
TEST(Pbkdf2, MatchesKnownAnswers) {
    struct Case {
        QString password;
        QByteArray salt;
        int rounds;
        const char* key;
    };
    const Case cases[] = {
        // RFC 7914 section 11, first 32 of the 64 bytes (one block).
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // A count of 1 or less gives U1.
        {"password", "salt", 0, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", -7, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        // The HMAC key is the password's UTF-8 bytes; an empty one works.
        {QString::fromUtf8("pässwörd"), "NaCl", 1000,
         "0f624177185c08c675c24224bae05b0d902daf7c99d18ae719174038a02e92a8"},
        {"", "salt", 1000, "94fb56af3ea22e5d3ed1b054085b136ca301b75d8b406c802c489479f27387c6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Auth::pbkdf2(c.password, c.salt, c.rounds).toHex(), QByteArray(c.key))
            << c.password.toStdString() << " rounds " << c.rounds;
}

TEST_F(FastHashes, HashHasTheStoredFormatAndAFreshSalt) {
    const QString a = Auth::hash("secret1");
    const QString b = Auth::hash("secret1");
    // The 16-byte salt takes 24 Base64 characters, 22 and two '='; the 32-byte key takes 44, 43
    // and one '='.
    static const QRegularExpression form(
        "^pbkdf2\\$1000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$");
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_NE(a.split('$')[2], b.split('$')[2]);
    EXPECT_TRUE(Auth::verify("secret1", a));
    EXPECT_TRUE(Auth::verify("secret1", b));
    EXPECT_FALSE(Auth::verify("secret2", a));
    EXPECT_FALSE(Auth::verify("Secret1", a));
    // The key is PBKDF2 of the password with the stored salt and count.
    const QStringList parts = a.split('$');
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()),
              Auth::pbkdf2("secret1", QByteArray::fromBase64(parts[2].toLatin1()), 1000));
}

TEST(Hash, NewHashesUseTheRealRoundCountByDefault) {
    Auth::setIterations(Auth::defaultIterations);
    const QString h = Auth::hash("secret1");
    // The count is static, so it goes back to the low value at once for the tests that follow.
    // verify below still runs 100000 rounds, because it reads them from h.
    authfix::useFastHashes();
    // 6 for the scheme, 6 for the count, 24 for the salt, 44 for the key and three '$' make 83.
    EXPECT_EQ(h.size(), 83);
    EXPECT_TRUE(h.startsWith("pbkdf2$100000$"));
    EXPECT_TRUE(Auth::verify("secret1", h));
    EXPECT_FALSE(Auth::verify("secret", h));
}

// The limits match those for stored counts: verify refuses 999 and 10000001 as well, so neither
// can be set for new hashes that could then never be checked.
TEST(Hash, RoundCountForNewHashesStaysVerifiable) {
    for (int bad : {0, 999, 10000001})
        EXPECT_THROW(Auth::setIterations(bad), std::invalid_argument) << bad;
}

TEST_F(FastHashes, PasswordNeedsSixUtf16Units) {
    const QString tooShort = "Password must be at least 6 characters.";
    EXPECT_EQ(errorOf([] { Auth::hash("12345"); }), tooShort);
    EXPECT_EQ(errorOf([] { Auth::hash(""); }), tooShort);
    EXPECT_EQ(errorOf([] { Auth::hash("123456"); }), "");
    // Three emoji are six UTF-16 code units.
    EXPECT_EQ(errorOf([] { Auth::hash(QString::fromUtf8("😀😀😀")); }), "");
    // Five units, although they take nine bytes in UTF-8, so a count of bytes would let this one
    // through.
    EXPECT_EQ(errorOf([] { Auth::hash(QString::fromUtf8("ääääa")); }), tooShort);
}

// The count inside the text decides the work, not the one set for new hashes. Stored passwords
// therefore stay usable when the count for new hashes changes.
TEST(Verify, AcceptsHashesMadeElsewhereWithTheirOwnCount) {
    EXPECT_TRUE(Auth::verify("secret1", kHash1000));
    EXPECT_TRUE(Auth::verify("secret1", kHash4096));
    EXPECT_FALSE(Auth::verify("secret1 ", kHash4096));
}

TEST(Verify, MalformedStoredTextNeverMatches) {
    const QString tail = "$" + kSalt + "$" + kKey1000;
    // Well-formed apart from one flaw, with the key that matches it.
    auto made = [](int rounds, const QByteArray& salt) {
        // The key is computed with the flawed count or salt itself. Without the range and length
        // checks such a text would match, so its refusal proves the check and not merely a
        // different key.
        return "pbkdf2$" + QString::number(rounds) + "$" + QString::fromLatin1(salt.toBase64()) +
               "$" + QString::fromLatin1(Auth::pbkdf2("secret1", salt, rounds).toBase64());
    };
    // Shows that made() builds acceptable text. If it did not, the refusals of its results below
    // would prove nothing.
    ASSERT_TRUE(Auth::verify("secret1", made(1000, "0123456789abcdef")));
    // The right key without its last byte; a comparison that stops at the shorter length would
    // accept it. The next one has a byte too many, for a comparison that looks at the first 32
    // bytes alone.
    const QString key31 =
        QString::fromLatin1(QByteArray::fromBase64(kKey1000.toLatin1()).left(31).toBase64());
    const QString key33 =
        QString::fromLatin1((QByteArray::fromBase64(kKey1000.toLatin1()) + 'x').toBase64());
    // Several flaws are ones a lenient parser forgives. "+1000", " 1000" and "01000" read as 1000,
    // and 2147483648 is one more than a 32-bit int can hold. In the case with stray bits, the
    // character before "==" gives just its top two bits to the last byte, so g and h would decode
    // to the same salt.
    const QString cases[] = {
        "",
        "pbkdf2",
        "pbkdf2$1000",
        "pbkdf2$1000$" + kSalt,
        "pbkdf2$1000$" + kSalt + "$",
        "pbkdf2$1000$$" + kKey1000,
        "pbkdf2$" + tail,
        "pbkdf2$abc" + tail,
        "pbkdf2$-1000" + tail,
        "pbkdf2$+1000" + tail,
        "pbkdf2$ 1000" + tail,
        "pbkdf2$1000 " + tail,
        "pbkdf2$01000" + tail,
        "pbkdf2$1e3" + tail,
        "pbkdf2$999" + tail,
        "pbkdf2$10000001" + tail,
        "pbkdf2$2147483648" + tail,
        "pbkdf2$99999999999999999999" + tail,
        "pbkdf2$1000$MDEyMzQ1Njc4OWFiY2RlZg$" + kKey1000,          // no padding
        "pbkdf2$1000$MDEyMzQ1Njc4OWFiY2R!Zg==$" + kKey1000,        // bad character
        "pbkdf2$1000$MDEyMzQ1Njc4OWFiY2RlZh==$" + kKey1000,        // stray bits
        "pbkdf2$1000$MDEy MzQ1Njc4OWFiY2RlZg==$" + kKey1000,       // blank inside
        "pbkdf2$1000$MDEyMzQ1Njc4OWFiY2RlZg==\n$" + kKey1000,
        made(999, "0123456789abcdef"),
        made(1, "0123456789abcdef"),
        made(1000, "0123456789abcde"),
        made(1000, "0123456789abcdefg"),
        "pbkdf2$1000$" + kSalt + "$" + key31,
        "pbkdf2$1000$" + kSalt + "$" + key33,
        "pbkdf2$1000$" + kSalt + "$" + kKey1000 + "$",
        "pbkdf2$1000$" + kSalt + "$" + kKey1000 + "\n",
        "sha1$1000$" + kSalt + "$" + kKey1000,
        "$1000$" + kSalt + "$" + kKey1000,
        "pbkdf2$1000$" + kSalt + "$" + QString(kKey1000).replace(0, 1, QString::fromUtf8("ö")),
    };
    for (const QString& stored : cases)
        EXPECT_FALSE(Auth::verify("secret1", stored)) << stored.toStdString();
    // The unchanged text still matches, so the cases fail for their flaw.
    EXPECT_TRUE(Auth::verify("secret1", "pbkdf2" + QString("$1000") + tail));
}

// ---------------------------------------------------------------- with a unit

namespace {

// Starts each test with a new database, a unit and its admin signed in, who therefore has the
// rights that adding users and changing roles ask for.
class AuthDb : public ::testing::Test {
protected:
    void SetUp() override { adminId = authfix::setUpUnit(db()); }
    AppDb& db() { return *temp.db; }
    Rows users() { return db().query("SELECT * FROM users ORDER BY rowid"); }
    Rows roles() { return db().query("SELECT * FROM roles ORDER BY rowid"); }
    Rows rights() { return db().query("SELECT * FROM role_permissions ORDER BY rowid"); }
    qint64 outbox() { return db().intOf("SELECT COUNT(*) FROM sync_outbox"); }

    // Has to stay above auth: members are built from top to bottom, and auth takes the database
    // out of temp. They are destroyed in reverse, so the database outlives auth.
    TempDb temp;
    Auth auth{*temp.db};
    QString adminId;
};

}  // namespace

TEST_F(AuthDb, SignInIgnoresCaseAndBlanksAroundTheName) {
    // setUpUnit leaves the admin signed in. Without this the later id check could pass even if
    // login did nothing.
    auth.logout();
    EXPECT_FALSE(db().userId());
    auth.login("  ADMIN\t", authfix::kAdminPassword);
    EXPECT_EQ(db().userId(), adminId);
    auth.logout();
    EXPECT_FALSE(db().userId());
}

// One shared sentence keeps the sign-in from telling whether a user name exists or is inactive.
TEST_F(AuthDb, EverySignInFailureGivesTheSameSentence) {
    const QString inactive = authfix::makeUser(db(), "Manager", "gone");
    db().tx([&] { db().update("users", inactive, Row{{"is_active", qint64(0)}}); });
    struct Case {
        const char* name;
        QString user, password;
    } const cases[] = {
        {"unknown user", "nobody", authfix::kAdminPassword},
        {"wrong password", "admin", "admin124"},
        {"password is not trimmed", "admin", " " + authfix::kAdminPassword},
        {"password case", "admin", authfix::kAdminPassword.toUpper()},
        {"inactive user", "gone", authfix::kPassword},
        {"empty name", "", ""},
    };
    for (const Case& c : cases) {
        // Needed before the first case too, as the fixture's admin is still signed in then and the
        // check for no user would fail.
        auth.logout();
        EXPECT_EQ(errorOf([&] { auth.login(c.user, c.password); }), "Wrong user name or password.")
            << c.name;
        EXPECT_FALSE(db().userId()) << c.name;
    }
}

TEST_F(AuthDb, SignInWithACorruptStoredHashFailsAsAWrongPassword) {
    const QString id = authfix::makeUser(db(), "Manager", "broken");
    db().tx([&] {
        // The count of two billion lies far beyond the limit, so verify has to refuse the text
        // before it derives a key; otherwise the sign-in would work for a very long time.
        db().update("users", id, Row{{"password_hash", "pbkdf2$2000000000$AA==$AA=="}});
    });
    auth.logout();
    EXPECT_EQ(errorOf([&] { auth.login("broken", authfix::kPassword); }),
              "Wrong user name or password.");
}

TEST_F(AuthDb, UserWithAnInactiveRoleSignsInButHasNoRights) {
    const QString id = authfix::makeUser(db(), "Cashier", "cash");
    // Changes the row directly, because updateRole refuses to deactivate a role that active users
    // still have.
    db().tx([&] { db().update("roles", authfix::roleId(db(), "Cashier"), Row{{"is_active", qint64(0)}}); });
    auth.logout();
    auth.login("cash", authfix::kPassword);
    EXPECT_EQ(db().userId(), id);
    EXPECT_FALSE(db().can("POS", "view"));
}

TEST(AuthFirstAdmin, MadeOnceWithTheAdminRoleAndNotSignedIn) {
    authfix::useFastHashes();
    TempDb temp;
    AppDb& db = *temp.db;
    Auth auth(db);
    // True even before there is a unit, so the answer by itself does not mean that
    // createFirstAdmin will succeed: the unit has to be created first.
    EXPECT_TRUE(auth.needsFirstAdmin());
    EXPECT_EQ(errorOf([&] { auth.createFirstAdmin("boss", "Boss", "secret1"); }),
              "Please set up the unit first.");
    db.createUnit("Unit", std::nullopt, std::nullopt);
    EXPECT_EQ(errorOf([&] { auth.createFirstAdmin("boss", "Boss", "12345"); }),
              "Password must be at least 6 characters.");
    EXPECT_EQ(errorOf([&] { auth.createFirstAdmin("  ", "Boss", "secret1"); }),
              "Enter the user name.");
    EXPECT_TRUE(auth.needsFirstAdmin());

    auth.createFirstAdmin(" boss ", " The Boss ", "secret1");
    EXPECT_FALSE(auth.needsFirstAdmin());
    EXPECT_FALSE(db.userId());
    const Row u = *db.first(
        "SELECT u.username, u.full_name, u.created_by, r.name AS role FROM users u "
        "JOIN roles r ON r.id = u.role_id");
    EXPECT_EQ(u.text("username"), "boss");
    EXPECT_EQ(u.text("full_name"), "The Boss");
    EXPECT_EQ(u.text("role"), "Admin");
    // No one is signed in while the first admin is made, so there is no creator to record.
    EXPECT_TRUE(u.isNull("created_by"));
    EXPECT_EQ(errorOf([&] { auth.createFirstAdmin("other", "Other", "secret1"); }),
              "An admin already exists.");
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM users"), 1);
}

TEST_F(AuthDb, AddUserChecksRightNameAndPasswordAndStoresTrimmed) {
    const QString manager = authfix::roleId(db(), "Manager");
    const QString id = auth.addUser("  Sara ", " Sara Khan ", "secret1", manager);
    const Row u = db().get("users", id);
    EXPECT_EQ(u.text("username"), "Sara");
    EXPECT_EQ(u.text("full_name"), "Sara Khan");
    EXPECT_EQ(u.text("role_id"), manager);
    EXPECT_EQ(u.text("created_by"), adminId);
    EXPECT_TRUE(Auth::verify("secret1", u.text("password_hash")));

    const Rows before = users();
    // Each case has one flaw and is valid otherwise. "SARA" clashes with the stored "Sara", as
    // names are compared without regard to case.
    struct Case {
        QString name, password, role, error;
    } const cases[] = {
        {" \t", "secret1", manager, "Enter the user name."},
        {"ali", "12345", manager, "Password must be at least 6 characters."},
        {"SARA", "secret1", manager, "This already exists in users."},
        {"ali", "secret1", "no-such-role", "Record not found (roles)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { auth.addUser(c.name, "x", c.password, c.role); }), c.error)
            << c.error.toStdString();
    // Signs in a user who lacks the right to add users. The call below has valid arguments, so the
    // missing right alone stops it.
    authfix::signInAs(db(), "Manager", "mgr");
    EXPECT_EQ(errorOf([&] { auth.addUser("ali", "Ali", "secret1", manager); }),
              "You do not have permission: Users & Roles (add).");
    EXPECT_EQ(users().size(), before.size() + 1);  // only the fixture's manager
}

TEST_F(AuthDb, UpdateUserKeepsOrChangesHashAndRole) {
    const QString id = authfix::makeUser(db(), "Cashier", "cash");
    const QString oldHash = db().get("users", id).text("password_hash");
    const QString manager = authfix::roleId(db(), "Manager");

    // The arguments after the full name are new password, new role and user name; nullopt leaves
    // the stored password or role as it is.
    auth.updateUser(id, true, "Cash Person", std::nullopt, std::nullopt, " cash2 ");
    Row u = db().get("users", id);
    EXPECT_EQ(u.text("username"), "cash2");
    EXPECT_EQ(u.text("full_name"), "Cash Person");
    // Compares the text and not just verify: hashing the same password again would give another
    // salt and so another text.
    EXPECT_EQ(u.text("password_hash"), oldHash);
    EXPECT_EQ(u.text("role_id"), authfix::roleId(db(), "Cashier"));

    auth.updateUser(id, false, "Cash Person", QString("newpass"), manager, "cash2");
    u = db().get("users", id);
    EXPECT_EQ(u.integer("is_active"), 0);
    EXPECT_EQ(u.text("role_id"), manager);
    EXPECT_TRUE(Auth::verify("newpass", u.text("password_hash")));
}

TEST_F(AuthDb, UpdateUserRefusalsLeaveTheUserUnchanged) {
    const QString other = authfix::makeUser(db(), "Cashier", "cash");
    const QString manager = authfix::roleId(db(), "Manager");
    // The fixture has one active admin. Deactivating that user or moving it to Manager would both
    // leave none, so the two get the same sentence.
    struct Case {
        const char* name;
        QString user;
        bool active;
        std::optional<QString> password, role;
        QString username, error;
    } const cases[] = {
        {"last admin inactive", adminId, false, {}, {}, "admin", "At least one active admin is required."},
        {"last admin moved", adminId, true, {}, manager, "admin", "At least one active admin is required."},
        {"blank name", other, true, {}, {}, "   ", "Enter the user name."},
        {"short password", other, true, QString("12345"), {}, "cash", "Password must be at least 6 characters."},
        {"name of another user", other, true, {}, {}, "ADMIN", "This already exists in users."},
        {"missing role", other, true, {}, QString("nope"), "cash", "Record not found (roles)."},
        {"missing user", "nope", true, {}, {}, "x", "Record not found."},
    };
    const Rows before = users();
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { auth.updateUser(c.user, c.active, "Name", c.password, c.role, c.username); }),
                  c.error)
            << c.name;
        // Compares all users after each refusal, so a part of the change that was stored before
        // the error shows up.
        EXPECT_EQ(users(), before) << c.name;
    }
}

TEST_F(AuthDb, SecondActiveAdminLetsTheFirstGo) {
    const QString second = authfix::makeUser(db(), "Admin", "admin2");
    // The admin signed in here deactivates itself, which is allowed since admin2 stays active; the
    // rule counts active admins and does not look at who is calling.
    auth.updateUser(adminId, false, "Administrator", std::nullopt, std::nullopt, "admin");
    EXPECT_EQ(db().get("users", adminId).integer("is_active"), 0);
    // The admin who is left cannot go.
    db().setUserId(second);
    EXPECT_EQ(errorOf([&] { auth.updateUser(second, false, "A2", std::nullopt, std::nullopt, "admin2"); }),
              "At least one active admin is required.");
}

TEST_F(AuthDb, RolesAddRenameAndDeactivateWithGuards) {
    const QString packer = auth.addRole("  Packer ");
    EXPECT_EQ(db().get("roles", packer).text("name"), "Packer");
    EXPECT_EQ(db().get("roles", packer).integer("is_admin"), 0);
    // A new role has no permission rows yet; the first setPermissions call writes them.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM role_permissions WHERE role_id = ?", {packer}), 0);
    EXPECT_EQ(errorOf([&] { auth.addRole(" "); }), "Enter the role name.");
    EXPECT_EQ(errorOf([&] { auth.addRole("PACKER"); }), "This already exists in roles.");

    auth.updateRole(packer, QString(" Packers "));
    EXPECT_EQ(db().get("roles", packer).text("name"), "Packers");

    const QString user = authfix::makeUser(db(), "Packers", "pk");
    const Rows before = roles();
    struct Case {
        QString role;
        std::optional<QString> name;
        std::optional<bool> active;
        QString error;
    } const cases[] = {
        {authfix::roleId(db(), "Admin"), {}, false, "The Admin role cannot be deactivated."},
        {packer, {}, false, "This role still has users. Change their role first."},
        {packer, QString("  "), {}, "Enter the role name."},
        {packer, QString("manager"), {}, "This already exists in roles."},
        {"nope", {}, true, "Record not found (roles)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { auth.updateRole(c.role, c.name, c.active); }), c.error)
            << c.error.toStdString();
        EXPECT_EQ(roles(), before);
    }
    // Held only by an inactive user, the role can go.
    db().tx([&] { db().update("users", user, Row{{"is_active", qint64(0)}}); });
    auth.updateRole(packer, std::nullopt, false);
    EXPECT_EQ(db().get("roles", packer).integer("is_active"), 0);
    auth.updateRole(packer, std::nullopt, true);
    EXPECT_EQ(db().get("roles", packer).integer("is_active"), 1);
}

TEST_F(AuthDb, SetPermissionsWritesEveryModuleInOrder) {
    const QString role = auth.addRole("Packer");
    // A module or an action that is not known is skipped without an error. Any known action brings
    // view with it: POS is given just print and is stored with view and print.
    auth.setPermissions(role, {{"POS", {"print"}},
                               {"SALE", {"add", "edit", "delete"}},
                               {"NOT_A_MODULE", {"view"}},
                               {"STOCK", {"fly"}}});
    const Rows rows = db().query(
        "SELECT module, can_view, can_add, can_edit, can_delete, can_print FROM role_permissions "
        "WHERE role_id = ? ORDER BY rowid",
        {role});
    // ASSERT, because the checks below depend on the number of rows. All 16 modules get a row,
    // also those that the argument did not name.
    ASSERT_EQ(rows.size(), 16);
    QStringList order;
    for (const Row& r : rows) order << r.text("module");
    EXPECT_EQ(order, (QStringList{"DEFINES", "PURCHASE", "CUTTING", "STITCHING", "WAGES", "STOCK",
                                  "SALE", "RECOVERY", "PAYMENT", "POS", "POS_DISCOUNT",
                                  "POS_RETURN", "OPENING", "REPORTS", "USERS", "SYSTEM"}));
    // Five digits in the order view, add, edit, delete, print: SALE with add, edit and delete
    // gives "11110". A missing module gives an empty text, which matches none of the expected
    // ones.
    auto flags = [&](const QString& module) {
        for (const Row& r : rows)
            if (r.text("module") == module)
                return QString("%1%2%3%4%5").arg(r.integer("can_view")).arg(r.integer("can_add"))
                    .arg(r.integer("can_edit")).arg(r.integer("can_delete")).arg(r.integer("can_print"));
        return QString();
    };
    EXPECT_EQ(flags("POS"), "10001");
    EXPECT_EQ(flags("SALE"), "11110");
    EXPECT_EQ(flags("STOCK"), "00000");
    EXPECT_EQ(flags("DEFINES"), "00000");

    // A second save updates the same rows; modules left out lose their rights.
    auth.setPermissions(role, {{"DEFINES", {"view"}}});
    const Rows again = db().query(
        "SELECT module, can_view, can_add, can_edit, can_delete, can_print FROM role_permissions "
        "WHERE role_id = ? ORDER BY rowid",
        {role});
    ASSERT_EQ(again.size(), 16);
    EXPECT_EQ(again[0].integer("can_view"), 1);
    for (const Row& r : again.mid(1)) EXPECT_EQ(r.integer("can_view") + r.integer("can_add"), 0);
}

TEST_F(AuthDb, SetPermissionsRefusals) {
    const QString packer = auth.addRole("Packer");
    const Rows before = rights();
    EXPECT_EQ(errorOf([&] { auth.setPermissions(authfix::roleId(db(), "Admin"), {{"POS", {"view"}}}); }),
              "Admin always has full access.");
    EXPECT_EQ(errorOf([&] { auth.setPermissions("nope", {}); }), "Record not found (roles).");
    // Switches the user for the rest of the test, so the calls that need the admin come before it.
    authfix::signInAs(db(), "Manager", "mgr");
    EXPECT_EQ(errorOf([&] { auth.setPermissions(packer, {{"POS", {"view"}}}); }),
              "You do not have permission: Users & Roles (edit).");
    EXPECT_EQ(rights(), before);
}

TEST_F(AuthDb, ChangeOwnPassword) {
    const QString id = authfix::signInAs(db(), "Cashier", "cash");
    const qint64 queued = outbox();
    const QString oldHash = db().get("users", id).text("password_hash");
    EXPECT_EQ(errorOf([&] { auth.changeOwnPassword("wrong1", "newpass"); }), "Current password is wrong.");
    EXPECT_EQ(errorOf([&] { auth.changeOwnPassword(authfix::kPassword, "12345"); }),
              "Password must be at least 6 characters.");
    EXPECT_EQ(db().get("users", id).text("password_hash"), oldHash);
    EXPECT_EQ(outbox(), queued);

    auth.changeOwnPassword(authfix::kPassword, "newpass");
    auth.logout();
    EXPECT_EQ(errorOf([&] { auth.login("cash", authfix::kPassword); }), "Wrong user name or password.");
    auth.login("cash", "newpass");
    EXPECT_EQ(db().userId(), id);

    auth.logout();
    // The password is right, but there is no signed-in user to change it for.
    EXPECT_EQ(errorOf([&] { auth.changeOwnPassword("newpass", "other1"); }), "Please log in first.");
}

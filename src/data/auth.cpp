// Sign-in, users, roles, role rights and password hashes.
#include "auth.h"

#include "modules.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>
#include <atomic>
#include <stdexcept>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2");

// One count for the whole process, not one per Auth object; atomic, so one thread may set it while
// another is hashing.
std::atomic<int> g_iterations{Auth::defaultIterations};

// Standard Base64 with padding, exactly as this code writes it; anything
// else (bad characters, missing padding, stray bits) is refused.
std::optional<QByteArray> strictBase64(const QString& text) {
    const QByteArray in = text.toLatin1();
    // Characters outside Latin-1 do not survive the round trip, so such text is refused before
    // decoding.
    if (in.isEmpty() || QString::fromLatin1(in) != text) return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(in, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches what the decoder lets pass: "AB==" decodes to one zero byte, which
    // encodes as "AA==", so it is refused.
    if (!r || r.decoded.toBase64() != in) return std::nullopt;
    return r.decoded;
}

// A decimal round count without sign, blanks or leading zeros, in range.
std::optional<int> roundCount(const QString& text) {
    // At most eight digits keeps the number below 100000000, so toInt cannot overflow; the range
    // test then does the rest.
    if (text.isEmpty() || text.size() > 8 || text.startsWith(QLatin1Char('0'))) return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int n = text.toInt();
    if (n < Auth::minVerifyIterations || n > Auth::maxVerifyIterations) return std::nullopt;
    return n;
}

}  // namespace

int Auth::iterations() { return g_iterations.load(); }

void Auth::setIterations(int rounds) {
    // A count outside the range that verification accepts would make hashes
    // that can never be signed in with.
    if (rounds < minVerifyIterations || rounds > maxVerifyIterations)
        throw std::invalid_argument("Auth::setIterations: round count out of range");
    g_iterations.store(rounds);
}

QByteArray Auth::pbkdf2(const QString& password, const QByteArray& salt, int rounds) {
    // The password is hashed as typed, in UTF-8, neither trimmed nor normalised. Changing this
    // step would stop existing hashes of affected passwords from matching.
    const QByteArray pass = password.toUtf8();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    // OpenSSL returns 1 on success. Anything else must throw, because the key buffer starts
    // uninitialised.
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          rounds < 1 ? 1 : rounds, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

QString Auth::hash(const QString& password) {
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (password.size() < 6) throw AppError("Password must be at least 6 characters.");
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("No secure random bytes for the password salt");
    // Read once, so the count written into the text is the one the key was made with, even if
    // setIterations runs meanwhile.
    const int rounds = iterations();
    const QByteArray key = pbkdf2(password, salt, rounds);
    // With 100000 rounds this gives 83 characters: 14 up to the second '$', 24 of salt, a '$' and
    // 44 of key. verify refuses texts over 200, so a longer format must keep to that limit.
    return kPrefix + '$' + QString::number(rounds) + '$' + QString::fromLatin1(salt.toBase64()) +
           '$' + QString::fromLatin1(key.toBase64());
}

bool Auth::verify(const QString& password, const QString& stored) {
    if (stored.size() > 200) return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    // split keeps empty parts, so a text with an empty round count still has four parts and is
    // refused by roundCount.
    if (parts.size() != 4 || parts[0] != kPrefix) return false;
    const auto rounds = roundCount(parts[1]);
    const auto salt = strictBase64(parts[2]);
    const auto key = strictBase64(parts[3]);
    // The key size must be settled before the comparison, which reads kKeyBytes bytes from both
    // buffers.
    if (!rounds || !salt || !key || salt->size() != kSaltBytes || key->size() != kKeyBytes)
        return false;
    const QByteArray derived = pbkdf2(password, *salt, *rounds);
    // Takes the same time wherever the first difference lies, unlike a plain memcmp.
    return CRYPTO_memcmp(derived.constData(), key->constData(), kKeyBytes) == 0;
}

void Auth::login(const QString& username, const QString& password) {
    // The ordering makes the choice stable when several active names differ only in case: the
    // oldest row is taken, and the password is not tried on the others.
    const OptRow user = db_.first(
        "SELECT id, password_hash FROM users WHERE is_active = 1 AND lower(username) = lower(?) "
        "ORDER BY created_at, rowid LIMIT 1",
        {username.trimmed()});
    // An unknown name and a wrong password get the same text, so the message does not tell which
    // of them failed. The throw comes before setUserId, so a failed attempt leaves the present
    // sign-in as it was.
    if (!user || !verify(password, user->text("password_hash")))
        throw AppError("Wrong user name or password.");
    db_.setUserId(user->text("id"));
}

void Auth::logout() { db_.setUserId(std::nullopt); }

// Inactive users count too: deactivating users never makes this true again.
bool Auth::needsFirstAdmin() { return !db_.first("SELECT 1 FROM users LIMIT 1"); }

void Auth::createFirstAdmin(const QString& username, const QString& fullName,
                            const QString& password) {
    db_.tx([&] {
        // No right is asked for here, as no user exists yet to hold one. This test stands in for
        // it, and is made in the same transaction as the insert.
        if (db_.first("SELECT 1 FROM users LIMIT 1")) throw AppError("An admin already exists.");
        const OptRow role = db_.first(
            "SELECT id FROM roles WHERE is_admin = 1 ORDER BY created_at, rowid LIMIT 1");
        // The admin role comes with the unit; without it the set-up is not done.
        if (!role) throw AppError("Please set up the unit first.");
        insertUser(username, fullName, password, role->text("id"));
    });
}

// Checks no right itself: addUser asks for one first, and createFirstAdmin requires an empty users
// table.
QString Auth::insertUser(const QString& username, const QString& fullName,
                         const QString& password, const QString& roleId) {
    const QString name = username.trimmed();
    if (name.isEmpty()) throw AppError("Enter the user name.");
    // A password that is too short throws here, before the database is touched.
    const QString stored = hash(password);
    db_.get("roles", roleId);
    return db_.insert("users", Row{{"username", name},
                                   {"full_name", fullName.trimmed()},
                                   {"password_hash", stored},
                                   {"role_id", roleId}});
}

QString Auth::addUser(const QString& username, const QString& fullName, const QString& password,
                      const QString& roleId) {
    db_.require("USERS", "add");
    return db_.tx([&] { return insertUser(username, fullName, password, roleId); });
}

void Auth::updateUser(const QString& userId, bool active, const QString& fullName,
                      const std::optional<QString>& password,
                      const std::optional<QString>& roleId, const QString& username) {
    db_.tx([&] {
        db_.require("USERS", "edit");
        const QString name = username.trimmed();
        if (name.isEmpty()) throw AppError("Enter the user name.");
        Row values{{"username", name}, {"full_name", fullName}};
        if (roleId) {
            db_.get("roles", *roleId);
            values.set("role_id", *roleId);
        }
        values.set("is_active", qint64(active ? 1 : 0));
        // Only none keeps the old password; an empty string is a given password and fails in hash.
        if (password) values.set("password_hash", hash(*password));
        db_.update("users", userId, values);
        // Counted after the update, so one query covers both a deactivated user and a move to
        // another role. If the last active admin is set inactive, the count is 0 and the exception
        // leaves the transaction. An admin whose role is inactive does not count.
        if (db_.intOf("SELECT COUNT(*) FROM users u JOIN roles r ON r.id = u.role_id "
                      "WHERE u.is_active = 1 AND r.is_active = 1 AND r.is_admin = 1") == 0)
            throw AppError("At least one active admin is required.");
    });
}

QString Auth::addRole(const QString& name) {
    db_.require("USERS", "add");
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw AppError("Enter the role name.");
    return db_.tx([&] {
        // A role made here is never an admin role, and it has no rights until setPermissions
        // writes them.
        return db_.insert("roles",
                          Row{{"name", trimmed}, {"is_admin", qint64(0)}, {"is_active", qint64(1)}});
    });
}

void Auth::updateRole(const QString& roleId, const std::optional<QString>& name,
                      const std::optional<bool>& active) {
    db_.tx([&] {
        db_.require("USERS", "edit");
        const Row role = db_.get("roles", roleId);
        // These checks apply to deactivation only; renaming or reactivating a role skips them.
        // Inactive users do not block it and keep the role.
        if (active && !*active) {
            if (role.integer("is_admin") == 1) throw AppError("The Admin role cannot be deactivated.");
            if (db_.first("SELECT 1 FROM users WHERE role_id = ? AND is_active = 1 LIMIT 1", {roleId}))
                throw AppError("This role still has users. Change their role first.");
        }
        Row values;
        if (name) {
            const QString trimmed = name->trimmed();
            if (trimmed.isEmpty()) throw AppError("Enter the role name.");
            values.set("name", trimmed);
        }
        if (active) values.set("is_active", qint64(*active ? 1 : 0));
        // With neither name nor active given, nothing is written, though the right has been
        // checked and the role read.
        if (!values.isEmpty()) db_.update("roles", roleId, values);
    });
}

void Auth::setPermissions(const QString& roleId, const QMap<QString, QSet<QString>>& rights) {
    db_.tx([&] {
        db_.require("USERS", "edit");
        if (db_.get("roles", roleId).integer("is_admin") == 1)
            throw AppError("Admin always has full access.");
        // Goes by the known modules, not by the map: a key in rights that modules() lacks is
        // ignored, and a module missing from rights gets an empty set, so its flags become 0.
        for (const PermissionModule& m : modules()) {
            const QSet<QString> granted = rights.value(m.key);
            // Any granted action includes viewing.
            bool any = false;
            for (const PermissionAction& a : permissionActions()) any = any || granted.contains(a.key);
            Row flags;
            for (const PermissionAction& a : permissionActions()) {
                // Granting only "edit" stores view 1, edit 1 and the rest 0; an empty set stores 0
                // throughout.
                const bool on = a.key == "view" ? any : granted.contains(a.key);
                flags.set(a.column(), qint64(on ? 1 : 0));
            }
            const OptRow existing = db_.first(
                "SELECT id FROM role_permissions WHERE role_id = ? AND module = ? LIMIT 1",
                {roleId, m.key});
            // Updating the row found, rather than always inserting, keeps repeated calls from
            // adding a second row for the same role and module.
            if (existing) {
                db_.update("role_permissions", existing->text("id"), flags);
            } else {
                Row row{{"role_id", roleId}, {"module", m.key}};
                for (const auto& e : flags.entries()) row.set(e.first, e.second);
                db_.insert("role_permissions", row);
            }
        }
    });
}

void Auth::changeOwnPassword(const QString& current, const QString& next) {
    if (!db_.userId()) throw AppError("Please log in first.");
    const Row user = db_.get("users", *db_.userId());
    // Being signed in is not enough: the current password must be given again.
    if (!verify(current, user.text("password_hash"))) throw AppError("Current password is wrong.");
    // Hashed before the transaction opens, so the slow key derivation does not hold it open and a
    // short password fails without starting one.
    const QString stored = hash(next);
    db_.tx([&] { db_.update("users", user.text("id"), Row{{"password_hash", stored}}); });
}

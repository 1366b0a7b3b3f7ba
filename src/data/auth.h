#pragma once
#include "app_db.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// Signs users in and out, keeps users, roles and the rights of each role,
// and makes and checks password hashes. It keeps no sign-in state of its
// own: the signed-in user is AppDb::userId.
//
// Stored hash: "pbkdf2$<rounds>$<salt Base64>$<key Base64>" with a 16-byte
// salt and a 32-byte PBKDF2-HMAC-SHA-256 key.
class Auth {
public:
    explicit Auth(AppDb& db) : db_(db) {}
    AppDb& db() { return db_; }

    // Rounds used for NEW hashes (default 100000). The count is stored in
    // each hash, so hashes made with another count stay verifiable. Test
    // fixtures lower it to keep tests fast.
    static int iterations();
    static void setIterations(int rounds);
    static constexpr int defaultIterations = 100000;
    // Stored counts outside this range never verify.
    static constexpr int minVerifyIterations = 1000;
    static constexpr int maxVerifyIterations = 10000000;

    // Signs in the first active user whose lower-cased name equals the
    // trimmed, lower-cased name given. Throws "Wrong user name or password."
    void login(const QString& username, const QString& password);
    void logout();
    // True while the users table has no row at all.
    bool needsFirstAdmin();
    // Creates the first user with the administrator role; does not sign in.
    void createFirstAdmin(const QString& username, const QString& fullName,
                          const QString& password);

    // Needs USERS add. Returns the new user's id.
    QString addUser(const QString& username, const QString& fullName,
                    const QString& password, const QString& roleId);
    // Needs USERS edit. A password or role of none keeps the stored one.
    // Refuses a blank user name and leaving no active administrator.
    void updateUser(const QString& userId, bool active, const QString& fullName,
                    const std::optional<QString>& password,
                    const std::optional<QString>& roleId, const QString& username);

    // Needs USERS add. Returns the new role's id.
    QString addRole(const QString& name);
    // Needs USERS edit. Each of name and active is optional.
    void updateRole(const QString& roleId, const std::optional<QString>& name = std::nullopt,
                    const std::optional<bool>& active = std::nullopt);
    // Needs USERS edit. Module key -> granted action keys (view, add, edit,
    // delete, print). Every module is written; missing ones lose all rights.
    void setPermissions(const QString& roleId, const QMap<QString, QSet<QString>>& rights);

    // Changes the signed-in user's password; no module right is needed.
    void changeOwnPassword(const QString& current, const QString& next);

    // A new stored hash with a fresh random salt and iterations() rounds.
    // Throws "Password must be at least 6 characters."
    static QString hash(const QString& password);
    // PBKDF2-HMAC-SHA-256, one 32-byte block; rounds below 1 count as 1.
    static QByteArray pbkdf2(const QString& password, const QByteArray& salt, int rounds);
    // Whether the password matches the stored hash. A malformed stored text
    // or a round count outside the verify range never matches.
    static bool verify(const QString& password, const QString& stored);

private:
    QString insertUser(const QString& username, const QString& fullName,
                       const QString& password, const QString& roleId);

    AppDb& db_;
};

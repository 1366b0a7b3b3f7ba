/*
 * Prepares a database for tests with a unit and a signed-in first admin, or with further users of
 * a named role; both ways lower the hash rounds first, so making passwords costs little time.
 */
#include "auth_fixture.h"

#include "data/auth.h"

#include <stdexcept>

namespace authfix {

void useFastHashes() { Auth::setIterations(kTestRounds); }

QString setUpUnit(AppDb& db, const QString& unitName) {
    useFastHashes();
    db.createUnit(unitName, std::nullopt, std::nullopt);
    Auth auth(db);
    auth.createFirstAdmin(kAdminName, QStringLiteral("Administrator"), kAdminPassword);
    auth.login(kAdminName, kAdminPassword);
    // The login above is what gives the database a current user to read here.
    return *db.userId();
}

QString roleId(AppDb& db, const QString& roleName) {
    const QVariant id = db.scalar("SELECT id FROM roles WHERE name = ?", {roleName});
    // A misspelt role stops here, before makeUser has written a row.
    if (id.isNull()) throw std::runtime_error("no role " + roleName.toStdString());
    return id.toString();
}

QString makeUser(AppDb& db, const QString& roleName, const QString& username) {
    useFastHashes();
    const QString role = roleId(db, roleName);
    return db.tx([&] {
        return db.insert("users", Row{{"username", username},
                                      {"full_name", username},
                                      {"password_hash", Auth::hash(kPassword)},
                                      {"role_id", role}});
    });
}

QString signInAs(AppDb& db, const QString& roleName, const QString& username) {
    const QString id = makeUser(db, roleName, username);
    db.setUserId(id);
    return id;
}

}  // namespace authfix

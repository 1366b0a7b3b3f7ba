#pragma once
#include "data/app_db.h"

#include <QString>

// Helpers for tests that need a unit with signed-in users.
namespace authfix {

// Round count of the hashes these helpers make: the lowest one that
// verification accepts, so tests stay fast.
constexpr int kTestRounds = 1000;

inline const QString kAdminName = QStringLiteral("admin");
inline const QString kAdminPassword = QStringLiteral("admin123");
inline const QString kPassword = QStringLiteral("secret1");  // for makeUser

// Lowers the round count of new hashes to kTestRounds for the rest of the
// test program.
void useFastHashes();

// Creates the unit (AppDb::createUnit: accounts, "Godam", the four standard
// roles), creates the first admin kAdminName / kAdminPassword and signs
// them in. Returns the admin's user id.
QString setUpUnit(AppDb& db, const QString& unitName = QStringLiteral("Test Unit"));

// The id of the role of that name ("Admin", "Manager", "Store Keeper",
// "Cashier" or one made by a test).
QString roleId(AppDb& db, const QString& roleName);

// Adds an active user of the named role with password kPassword, without
// asking for any right (it writes through AppDb::insert inside its own
// transaction). Does not sign in. Returns the new user's id.
QString makeUser(AppDb& db, const QString& roleName, const QString& username);

// Makes a user of the role and signs them in; returns the user's id.
QString signInAs(AppDb& db, const QString& roleName, const QString& username);

}  // namespace authfix

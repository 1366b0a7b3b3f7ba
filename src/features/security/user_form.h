#pragma once
#include "data/row.h"

#include <QString>
#include <optional>

class Auth;

// What the user dialog holds and saves, without any widget.
struct UserInput {
    QString username;
    QString fullName;
    QString password;  // empty: no change (edit) or missing (new)
    std::optional<QString> roleId;
    bool active = true;
};

namespace userform {

// "Required" when the text is blank after trimming.
std::optional<QString> requiredCheck(const QString& text);
// For an edit an empty password keeps the stored one; otherwise fewer than
// 6 characters, counted as typed, give "At least 6 characters".
std::optional<QString> passwordCheck(const QString& password, bool editing);
// The dialog's start values: the row's (none: a new, active user with no
// role) and an empty password.
UserInput initial(const OptRow& user);

// Adds the user (no row) or changes the row's user, in one transaction of
// the store; a refusal writes nothing and passes on. Names are stored
// trimmed, the password as typed. Returns the user's id.
QString save(Auth& auth, const OptRow& user, const UserInput& input);

}  // namespace userform

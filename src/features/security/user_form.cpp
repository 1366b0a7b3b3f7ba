/*
 * Holds the rules of the user dialog apart from its widgets: the checks return a message or
 * nothing, initial turns a row into start values, and save turns the inputs into one call on Auth.
 */
#include "user_form.h"

#include "data/auth.h"

namespace userform {

std::optional<QString> requiredCheck(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Required");
    return std::nullopt;
}

std::optional<QString> passwordCheck(const QString& password, bool editing) {
    if (editing && password.isEmpty()) return std::nullopt;
    // Counted the way the store counts when it refuses a short password.
    if (password.size() < 6) return QStringLiteral("At least 6 characters");
    return std::nullopt;
}

UserInput initial(const OptRow& user) {
    UserInput in;
    if (!user) return in;
    in.username = user->text("username");
    in.fullName = user->text("full_name");
    if (!user->isNull("role_id")) in.roleId = user->text("role_id");
    // A null is_active counts as active; only a stored 0 starts the box unticked.
    in.active = user->value("is_active").isNull() || user->integer("is_active") != 0;
    return in;
}

QString save(Auth& auth, const OptRow& user, const UserInput& input) {
    if (!user)
        return auth.addUser(input.username, input.fullName, input.password, input.roleId.value_or(QString()));
    const QString id = user->text("id");
    // An empty password is passed as no value, which stands for no change.
    const std::optional<QString> password =
        input.password.isEmpty() ? std::nullopt : std::optional<QString>(input.password);
    auth.updateUser(id, input.active, input.fullName.trimmed(), password, input.roleId, input.username);
    return id;
}

}  // namespace userform

/*
 * Gives the registry an opener that shows the password change over a widget.
 */
#include "auth_feature.h"

#include "change_password.h"

#include "core/registry.h"

void registerAuth(Registry& registry) {
    registry.setChangePasswordOpener([](QWidget* over, std::function<void()> closed) {
        showChangePassword(over, std::move(closed));
    });
}

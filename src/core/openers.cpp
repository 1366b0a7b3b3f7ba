/*
 * Keeps three callbacks in function-local statics, one set for the whole process, so that a setter
 * finds its slot built whenever it is called; setting again replaces the earlier opener.
 */
#include "openers.h"

namespace {

PaymentFormOpener& payment() {
    static PaymentFormOpener opener;
    return opener;
}
ChangePasswordOpener& changePassword() {
    static ChangePasswordOpener opener;
    return opener;
}
RestoreOpener& restore() {
    static RestoreOpener opener;
    return opener;
}

}  // namespace

void setPaymentFormOpener(PaymentFormOpener opener) { payment() = std::move(opener); }
// Empty until set: test it before calling, as calling an empty std::function throws.
const PaymentFormOpener& paymentFormOpener() { return payment(); }

void setChangePasswordOpener(ChangePasswordOpener opener) { changePassword() = std::move(opener); }
// Without an opener `closed` is dropped and never runs.
void openChangePassword(QWidget* over, std::function<void()> closed) {
    if (changePassword()) changePassword()(over, std::move(closed));
}

void setRestoreOpener(RestoreOpener opener) { restore() = std::move(opener); }
void openRestore(QWidget* context) {
    if (restore()) restore()(context);
}

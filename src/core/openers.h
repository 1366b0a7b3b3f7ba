#pragma once
#include <QString>
#include <functional>

class App;
class QWidget;

// Screens that one feature opens and another builds. The feature that
// builds the screen registers its opener once at start (the wiring is in
// the application's page list); the feature that opens it calls through
// here, so neither includes the other. Without a registered opener a call
// does nothing.

// The payment form of a payment kind for a party; `done` is told whether
// it saved. Used by the balance pages.
using PaymentFormOpener = std::function<void(App& app, QWidget* context, const QString& kind,
                                             const QString& partyId, std::function<void(bool saved)> done)>;
void setPaymentFormOpener(PaymentFormOpener opener);
const PaymentFormOpener& paymentFormOpener();

// The signed-in user's own password change, over a widget under the root
// view; `closed` runs once it has been closed, unless the widget has gone
// away meanwhile. Used by the home shell.
using ChangePasswordOpener = std::function<void(QWidget* over, std::function<void()> closed)>;
void setChangePasswordOpener(ChangePasswordOpener opener);
void openChangePassword(QWidget* over, std::function<void()> closed = {});

// Choosing a backup file and restoring it over the open database. Used by
// the setup page and the Backup & Server page.
using RestoreOpener = std::function<void(QWidget* context)>;
void setRestoreOpener(RestoreOpener opener);
void openRestore(QWidget* context);

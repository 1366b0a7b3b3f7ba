#pragma once
#include "data/row.h"

#include <QString>
#include <functional>

class App;
class QWidget;

// Screens that one feature opens and another builds. The feature that
// builds the screen sets its opener in the App's registry when it
// registers; the feature that opens it calls through the registry, so
// neither includes the other. Without an opener a call does nothing.

// The payment form of a payment kind for a party; `done` is told whether
// it saved. Used by the balance pages.
using PaymentFormOpener = std::function<void(App& app, QWidget* context, const QString& kind,
                                             const QString& partyId, std::function<void(bool saved)> done)>;

// The signed-in user's own password change, over a widget under the root
// view; `closed` runs once it has been closed, unless the widget has gone
// away meanwhile. Used by the home shell.
using ChangePasswordOpener = std::function<void(QWidget* over, std::function<void()> closed)>;

// Choosing a backup file and restoring it over the open database. Used by
// the setup page and the Backup & Server page.
using RestoreOpener = std::function<void(QWidget* context)>;

// The item form for a row (none for a new item), reporting whether it
// saved. Used by the items master list; without it items use the master
// dialog.
using ItemFormOpener =
    std::function<void(App& app, QWidget* context, const OptRow& row, std::function<void(bool saved)> done)>;

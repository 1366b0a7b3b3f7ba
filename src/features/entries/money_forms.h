#pragma once
#include <QString>
#include <functional>

class App;
class QWidget;

// Opens the payment dialog of a kind for a party chosen in advance over the
// context's window, and tells `done` whether it saved (what the balances
// pages' payment buttons do). The dialog deletes itself when it closes.
void openPaymentDialog(App& app, QWidget* context, const QString& kind, const QString& partyId,
                       std::function<void(bool saved)> done);

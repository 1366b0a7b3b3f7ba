#pragma once
#include "data/posting_types.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Segmented;

// What the cashier took: the payment parts (they add up to the bill), the
// cash handed over and whether to print the receipt.
struct PayResult {
    QList<Pay> pays;
    qint64 tendered = 0;
    bool print = true;
};

enum class PayMode { cash, card, split };

// The figures of the payment dialog, without widgets. amount is the bill's
// net in paisa (below 0: money goes back to the customer).
class PayState {
public:
    PayState(qint64 amount, bool autoPrint);

    qint64 amount;
    PayMode mode = PayMode::cash;
    QString received;   // "Cash received"
    QString card;       // "Card amount"
    QString reference;  // "Card slip / reference (optional)"
    bool print;

    bool refund() const { return amount < 0; }
    qint64 cardPart() const;
    qint64 cashPart() const { return amount - cardPart(); }
    qint64 got() const;
    // What keeps the sale from completing, or none.
    std::optional<QString> error() const;
    // Cash received becomes what is left to pay in cash.
    void syncCash();
    void setMode(PayMode m);
    // None while error() is set.
    std::optional<PayResult> result() const;
};

// "Payment" (or "Refund to Customer"): cash, card or split with the change.
// Closes accepted with result() set through "Complete Sale" or Enter, or
// rejected through "Back". A tap beside it does not close it.
class PayDialog : public QDialog {
    Q_OBJECT
public:
    PayDialog(qint64 amount, bool autoPrint, QWidget* parent = nullptr);

    const PayState& state() const { return state_; }
    const std::optional<PayResult>& result() const { return result_; }

    QPushButton* modeButton(PayMode m) const;
    QLineEdit* receivedInput() const { return received_; }
    QLineEdit* cardInput() const { return card_; }
    QLineEdit* referenceInput() const { return reference_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* cashToCollectLabel() const { return collect_; }
    QCheckBox* printBox() const { return print_; }
    QPushButton* completeButton() const { return complete_; }
    QPushButton* backButton() const { return back_; }
    // "Complete Sale" or Enter.
    void done_();

private:
    void render();

    PayState state_;
    std::optional<PayResult> result_;
    Segmented* modes_ = nullptr;
    QWidget* cardRow_ = nullptr;
    QWidget* receivedRow_ = nullptr;
    QWidget* referenceRow_ = nullptr;
    QLineEdit* received_ = nullptr;
    QLineEdit* card_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QLabel* collect_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* print_ = nullptr;
    QPushButton* complete_ = nullptr;
    QPushButton* back_ = nullptr;
};

#pragma once
#include "core/close_guard.h"
#include "pay_dialog.h"
#include "pos_bill.h"
#include "pos_dialogs.h"
#include "pos_settings.h"

#include <QPointer>
#include <QWidget>

class App;
class OpenTillCard;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Segmented;






// "POS Counter": the bill of this PC's counter with scanning, searching,
// returns, discounts, payment, held bills and receipts; the open-till card
// while this PC has no open till. The bill lives here and survives every
// refresh; when the page goes while a user is signed in, an unfinished bill
// is kept in App::posDraft and taken back when the counter opens again.
class PosPage : public QWidget, public UnsavedInput {
    Q_OBJECT
public:
    explicit PosPage(App& app, QWidget* parent = nullptr);
    ~PosPage() override;

    // Reads the till, the counter location and the rights again and shows
    // the bill.
    void render();

    PosBill& bill() { return bill_; }
    bool hasTill() const;
    OpenTillCard* openTillCard() const { return openCard_; }
    QLineEdit* scanInput() const { return scan_; }
    QLineEdit* phoneInput() const { return phone_; }
    QLineEdit* nameInput() const { return name_; }
    QLineEdit* extraInput() const { return extra_; }
    QWidget* extraBox() const { return extraBox_; }
    QPushButton* percentButton() const;
    QPushButton* rupeesButton() const;
    QPushButton* returnChip() const { return returnChip_; }
    QPushButton* payButton() const { return payBtn_; }
    QPushButton* holdButton() const { return holdBtn_; }
    QPushButton* clearButton() const { return clearBtn_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* tillLabel() const { return tillText_; }
    QLabel* netLabel() const { return netLbl_; }
    QLabel* totalsLabel(const QString& name) const;
    QWidget* rowsBox() const { return rowsBox_; }
    bool isPaying() const { return paying_; }

    // Closing the window asks first while the bill has lines.
    bool hasUnsavedInput() const override { return !bill_.isEmpty(); }
    QDialog* askToLeave(std::function<void(bool leave)> answered) override;

    // The open dialogs, none when closed.
    PayDialog* payDialog() const { return payDialog_; }
    SearchItemDialog* searchDialog() const { return searchDialog_; }
    HeldBillsDialog* heldDialog() const { return heldDialog_; }
    RecentSalesDialog* recentDialog() const { return recentDialog_; }
    DiscountDialog* discountDialog() const { return discountDialog_; }
    PosSettingsDialog* settingsDialog() const { return settingsDialog_; }

    // What the controls do.
    void onScan(const QString& text);
    void search();
    void pay();
    void hold();
    void resume();
    void recent();
    void settings();
    void discount(int line);
    void askClear();
    void toggleReturn();
    // Posts the bill with what the payment dialog gave.
    void complete(const PayResult& result);
    // Prints the receipt of a saved bill; a failure is only reported.
    void printReceipt(const QString& saleId, bool duplicate);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the goods of the counter location unless they are current.
    void prefetchGoods();
    void addRow(const Row& goodsRow);
    void notify(const std::optional<Notice>& notice);
    void msg(const QString& text, bool error = false);
    void focusScan();
    void buildRows(bool canDiscount);
    // The counter and its three parts.
    QWidget* makeCounter();
    QWidget* makeTopBar(QWidget* counter);
    QFrame* makeBillPanel(QWidget* counter);
    QScrollArea* makeTotalsPanel(QWidget* counter);

    App& app_;
    PosBill bill_;
    bool paying_ = false;
    QStackedWidget* stack_;
    OpenTillCard* openCard_;
    QWidget* counter_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* tillIcon_ = nullptr;
    QLabel* tillText_ = nullptr;
    QLineEdit* scan_ = nullptr;
    QAction* scanIcon_ = nullptr;
    QPushButton* returnChip_ = nullptr;
    QLabel* lastAdded_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* name_ = nullptr;
    QList<QPair<QString, QLabel*>> totals_;
    QWidget* extraBox_ = nullptr;
    QLineEdit* extra_ = nullptr;
    Segmented* extraUnit_ = nullptr;  // "rs" or "pct"
    QLabel* extraValue_ = nullptr;
    QLabel* netLbl_ = nullptr;
    QPushButton* payBtn_ = nullptr;
    QPushButton* holdBtn_ = nullptr;
    QPushButton* clearBtn_ = nullptr;
    QPointer<PayDialog> payDialog_;
    QPointer<SearchItemDialog> searchDialog_;
    QPointer<HeldBillsDialog> heldDialog_;
    QPointer<RecentSalesDialog> recentDialog_;
    QPointer<DiscountDialog> discountDialog_;
    QPointer<PosSettingsDialog> settingsDialog_;
};

#pragma once
#include "pos_bill.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class App;
class AppDb;
class ErrorBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class Segmented;
struct GoodsList;
class GoodsMatchModel;

// The paisa off each piece for the typed text: a percent of the retail
// price, or rupees; never more than the price.
qint64 discountPerPiece(qint64 retail, const QString& text, bool percent);
// The active goods rows whose item, colour, size and barcode contain every
// word of the query, ranked as the picker ranks its matches.
Rows searchGoods(const Rows& rows, const QString& query);
// The same over goods as the counter keeps them: the places of the rows.
// Typing on (a query that holds the previous one) looks only among the
// places that matched before.
QList<int> searchGoods(const GoodsList& goods, const QString& query, const QList<int>* before = nullptr);

// "Change Discount" of one bill line. Accepted with perPiece() set.
class DiscountDialog : public QDialog {
    Q_OBJECT
public:
    DiscountDialog(const CartLine& line, QWidget* parent = nullptr);
    qint64 perPiece() const;
    const std::optional<qint64>& result() const { return result_; }
    QLineEdit* input() const { return input_; }
    QPushButton* percentButton() const;
    QPushButton* amountButton() const;
    QLabel* newPriceLabel() const { return newPrice_; }
    void finish(qint64 value);

private:
    void render();
    CartLine line_;
    bool percent_ = true;
    std::optional<qint64> result_;
    QLineEdit* input_;
    Segmented* unit_;  // "percent" or "amount"
    QLabel* newPrice_;
};

// "Search Item" over the goods rows of the counter location, as the counter
// keeps them: a keystroke looks among them and reads nothing. The list is a
// view over the matching rows, drawn as it scrolls. Accepted with chosen()
// set.
class SearchItemDialog : public QDialog {
    Q_OBJECT
public:
    SearchItemDialog(std::shared_ptr<const GoodsList> goods, QWidget* parent = nullptr);
    ~SearchItemDialog() override;
    const std::optional<Row>& chosen() const { return chosen_; }
    // The matching rows, in order.
    Rows matches() const;
    int matchCount() const { return int(matches_.size()); }
    QLineEdit* input() const { return input_; }
    QListView* list() const { return list_; }
    void choose(int match);

private:
    void render();
    std::shared_ptr<const GoodsList> goods_;
    QList<int> matches_;
    QString query_;
    std::optional<Row> chosen_;
    QLineEdit* input_;
    QListView* list_;
    GoodsMatchModel* model_;
    QLabel* empty_;
};

// The newest counter bills of the tills of a PC (void ones too), newest
// first, each with every sales column and the sum of its signed pieces as
// qty. Only the bills shown are read: a PC's tills follow one another, and a
// bill is made while its till is open, so the bills of tills closed before
// the newest bill taken so far cannot be newer.
Rows recentBills(AppDb& db, const QString& deviceId, int limit = 50);
// The number and total of today's bills of the PC that are not void.
std::pair<qint64, qint64> todaysBills(AppDb& db, const QString& deviceId, const QString& today);

// "Recent Sales": the last 50 counter bills of this PC with reprint and void.
class RecentSalesDialog : public QDialog {
    Q_OBJECT
public:
    RecentSalesDialog(App& app, std::function<void(const QString& saleId)> onReprint, QWidget* parent = nullptr);
    void reload();
    const Rows& bills() const { return bills_; }
    QLabel* titleLabel() const { return title_; }
    ErrorBox* errorBox() const { return error_; }
    QListWidget* list() const { return list_; }
    // Whether the bill of that row shows a "Void bill" button.
    bool canVoid(int row) const;
    void reprint(int row);
    // Asks, then voids the bill.
    void voidBill(int row);
    // The void itself, after the question.
    void voidConfirmed(const QString& saleId);

private:
    App& app_;
    std::function<void(const QString&)> onReprint_;
    Rows bills_;
    bool canDelete_ = false;
    QLabel* title_;
    ErrorBox* error_;
    QListWidget* list_;
    QLabel* empty_;
};

// "Held Bills": a tap picks one. Accepted with chosen() set.
class HeldBillsDialog : public QDialog {
    Q_OBJECT
public:
    HeldBillsDialog(const Rows& rows, QWidget* parent = nullptr);
    const std::optional<QString>& chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }
    void choose(int row);

private:
    Rows rows_;
    std::optional<QString> chosen_;
    QListWidget* list_;
};

#pragma once
#include "pos_bill.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class App;
class ErrorBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The paisa off each piece for the typed text: a percent of the retail
// price, or rupees; never more than the price.
qint64 discountPerPiece(qint64 retail, const QString& text, bool percent);
// The active goods rows whose item, colour, size and barcode contain every
// word of the query, ranked as the picker ranks its matches.
Rows searchGoods(const Rows& rows, const QString& query);

// "Change Discount" of one bill line. Accepted with perPiece() set.
class DiscountDialog : public QDialog {
    Q_OBJECT
public:
    DiscountDialog(const CartLine& line, QWidget* parent = nullptr);
    qint64 perPiece() const;
    const std::optional<qint64>& result() const { return result_; }
    QLineEdit* input() const { return input_; }
    QPushButton* percentButton() const { return percentBtn_; }
    QPushButton* amountButton() const { return amountBtn_; }
    QLabel* newPriceLabel() const { return newPrice_; }
    void finish(qint64 value);

private:
    void render();
    CartLine line_;
    bool percent_ = true;
    std::optional<qint64> result_;
    QLineEdit* input_;
    QPushButton* percentBtn_;
    QPushButton* amountBtn_;
    QLabel* newPrice_;
};

// "Search Item" over the goods rows of the counter location. Accepted with
// chosen() set.
class SearchItemDialog : public QDialog {
    Q_OBJECT
public:
    SearchItemDialog(const Rows& rows, QWidget* parent = nullptr);
    const std::optional<Row>& chosen() const { return chosen_; }
    const Rows& matches() const { return matches_; }
    QLineEdit* input() const { return input_; }
    QListWidget* list() const { return list_; }
    void choose(int match);

private:
    void render();
    Rows rows_;
    Rows matches_;
    std::optional<Row> chosen_;
    QLineEdit* input_;
    QListWidget* list_;
    QLabel* empty_;
};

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

#pragma once
#include "data/row.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class App;
class AppDb;
class Factory;
class ErrorBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RowTableCard;

// The notes counted at closing, in rupees, largest first.
const QList<int>& noteDenominations();

// The cash in the drawer, in paisa: each note count (a whole number, else
// 0) times its note, plus the coins typed in rupees.
qint64 countedCash(const QStringList& noteCounts, const QString& coins);
// "Cash is correct", or "Over: Rs ..." / "Short: Rs ..." for counted - expected.
QString tillStateText(qint64 difference);
// The message after closing with that difference.
QString tillClosedMessage(qint64 difference);

// The figures of one open till: the cash taken and paid back through its
// live bills, what the drawer should hold and the card takings.
struct TillFigures {
    qint64 opening = 0;
    qint64 cashSales = 0;
    qint64 cashRefunds = 0;  // 0 or below
    qint64 expected = 0;
    qint64 card = 0;
    static TillFigures of(AppDb& db, Factory& factory, const Row& till);
};

// Shown by the counter while this PC has no open till: the opening cash
// and "Start Selling".
class OpenTillCard : public QWidget {
    Q_OBJECT
public:
    OpenTillCard(App& app, std::function<void()> onOpened, QWidget* parent = nullptr);
    // Reads the right to open a till again.
    void reload();
    QLineEdit* input() const { return input_; }
    QPushButton* startButton() const { return start_; }
    // What "Start Selling" and Enter do.
    void open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    std::function<void()> onOpened_;
    QLineEdit* input_;
    QPushButton* start_;
};

// "Close Till: Count Cash": counts the drawer by notes and coins and closes
// the till. Accepted with difference() set after a successful closing.
class CloseTillDialog : public QDialog {
    Q_OBJECT
public:
    CloseTillDialog(App& app, qint64 expected, QWidget* parent = nullptr);

    qint64 counted() const;
    // The expected cash compared against: first the page's figure, then
    // the one read again at each closing attempt.
    qint64 expected() const { return expected_; }
    qint64 difference() const { return difference_; }
    QList<QLineEdit*> noteInputs() const { return notes_; }
    QLineEdit* coinsInput() const { return coins_; }
    QLineEdit* remarksInput() const { return remarks_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* countedLabel() const { return counted_; }
    ErrorBox* errorBox() const { return error_; }
    QPushButton* closeButton() const { return close_; }
    void save();

private:
    void render();

    App& app_;
    qint64 expected_;
    qint64 difference_ = 0;
    QList<QLineEdit*> notes_;
    QList<QLabel*> noteAmounts_;
    QLineEdit* coins_;
    QLabel* coinsAmount_;
    QLineEdit* remarks_;
    QLabel* counted_;
    QLabel* expectedLabel_;
    QLabel* state_;
    ErrorBox* error_;
    QPushButton* close_;
};

// "Till / Cash Closing": the open till of this PC with what the drawer
// should hold, and the last closed tills of every PC.
class TillPage : public QWidget {
    Q_OBJECT
public:
    explicit TillPage(App& app, QWidget* parent = nullptr);
    void reload();

    QLabel* noTillLabel() const { return noTill_; }
    QFrame* currentCard() const { return current_; }
    QLabel* figure(const QString& name) const;
    QPushButton* closeButton() const { return closeTill_; }
    RowTableCard* table() const { return table_; }
    CloseTillDialog* dialog() const { return dialog_; }
    // What "Close Till" does: opens the closing dialog.
    void closeTill();

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    qint64 expected_ = 0;
    QLabel* noTill_;
    QFrame* current_;
    QLabel* heading_;
    QList<QPair<QString, QLabel*>> figures_;
    QPushButton* closeTill_;
    RowTableCard* table_;
    Rows closed_;  // the closed tills shown
    CloseTillDialog* dialog_ = nullptr;
};

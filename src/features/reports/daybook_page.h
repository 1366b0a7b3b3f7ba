#pragma once
#include "daybook.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ChangeFollower;
class App;
class DateField;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Totals;

// "Daybook": the work and money of one day (first today) with the cash and
// bank flows, a "Details" button per line that opens its report for the
// day, and the day's print. It reads the day again on every change.
class DaybookPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 860;
    explicit DaybookPage(App& app, QWidget* parent = nullptr);

    QString day() const { return day_; }
    void setDay(const QString& iso);
    void reload();
    bool print();

    const DaybookDay& shown() const { return shown_; }
    QToolButton* previousButton() const { return prev_; }
    QToolButton* nextButton() const { return next_; }
    QPushButton* todayButton() const { return today_; }
    QPushButton* printButton() const { return print_; }
    DateField* dateField() const { return date_; }
    Totals* totals() const { return totals_; }
    // The sentence of a read that failed, shown in place of the columns;
    // hidden while the day reads.
    QLabel* messageLabel() const { return message_; }
    // The "Details" button of a line, or nullptr when the line has none.
    QPushButton* detailsOf(const QString& label) const;
    // The page opened last by a "Details" button, while it is open.
    QWidget* openedPage() const { return opened_.data(); }
    bool isSideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void open(const QString& key, const std::optional<QString>& choice);
    void arrange();
    int availableWidth() const;

    App& app_;
    QString day_;
    bool printing_ = false;
    DaybookDay shown_;
    ChangeFollower* follower_ = nullptr;
    bool sideBySide_ = true;
    QToolButton* prev_;
    QToolButton* next_;
    QPushButton* today_;
    QPushButton* print_;
    DateField* date_;
    Totals* totals_;
    QLabel* message_;
    QScrollArea* scroll_;
    QWidget* columns_;
    QGridLayout* grid_;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QList<QPair<QString, QPushButton*>> details_;
    QPointer<QWidget> opened_;
};

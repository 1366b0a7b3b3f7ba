#pragma once
#include "core/report_types.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class ChangeFollower;
class App;
class Reports;
class DateField;
class Pick;
class PageFrame;
class PrintService;
class Segmented;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ReportTable;
class Totals;

// What a report view keeps between builds, without widgets: its dates, the
// chosen option and the picked name, and what follows from them.
class ReportViewState {
public:
    ReportViewState(const Rep& rep, const std::optional<QString>& choice = std::nullopt,
                    const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt);

    const Rep& rep() const { return rep_; }
    QString from() const { return from_; }
    QString to() const { return to_; }
    const std::optional<QString>& choice() const { return choice_; }
    const std::optional<QString>& party() const { return party_; }

    void setFrom(const QString& iso) { from_ = iso; }
    void setTo(const QString& iso) { to_ = iso; }
    void setChoice(const QString& key) { choice_ = key; }
    void setParty(const std::optional<QString>& id) { party_ = id; }
    // "Today", "This Month" and "Last Month" of the filter bar.
    void today();
    void thisMonth();
    void lastMonth();

    // Whether the name picker is offered and its pick passed on (not for the
    // category of the stock report while it shows material).
    bool picks() const;
    RepArgs args() const;
    // The print's subtitle: the dates, the option's label and the picked name.
    QString subtitle(Reports& reports) const;
    // The label of the current option; empty without one.
    QString choiceLabel() const;

private:
    const Rep& rep_;
    QString from_;
    QString to_;
    std::optional<QString> choice_;
    std::optional<QString> party_;
};

// Whether the print button may be pressed for these data.
bool canPrintReport(const RepData& data, bool printRight);

// One titled section of a report with several sections.
class ReportSectionCard : public QWidget {
    Q_OBJECT
public:
    explicit ReportSectionCard(const RepSection& section, QWidget* parent = nullptr);
    ReportTable* table() const { return table_; }

private:
    ReportTable* table_ = nullptr;
};

// One report: the filter bar with its dates, options and name picker, the
// report's tables with their Total rows (or its message), its totals line
// and "Print / PDF". With page set it is a menu page with its own title;
// otherwise the body of a pushed page. It runs the report again on every
// change of its filters and on every change notice while shown.
class ReportView : public QWidget {
    Q_OBJECT
public:
    ReportView(App& app, const Rep& rep, bool page, const std::optional<QString>& choice = std::nullopt,
               const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt,
               QWidget* parent = nullptr);

    void reload();
    // Prints the data of the last build, its pages laid out beside the
    // event loop with a progress that can cancel; false when it failed (with
    // the error shown) or was cancelled (nothing is sent).
    bool print();

    ReportViewState& state() { return state_; }
    const RepData& data() const { return data_; }
    QPushButton* printButton() const { return print_; }
    DateField* fromField() const { return fromField_; }
    DateField* toField() const { return toField_; }
    Pick* picker() const { return pick_; }
    QList<QPushButton*> choiceButtons() const;
    QLabel* messageLabel() const { return message_; }
    ReportTable* table() const { return table_; }
    QList<ReportSectionCard*> sectionCards() const { return cards_; }
    Totals* totals() const { return totals_; }
    QPushButton* button(const QString& text) const;

private:
    void changedFilters();

    App& app_;
    ReportViewState state_;
    bool page_;
    bool printing_ = false;
    RepData data_;
    ChangeFollower* follower_ = nullptr;
    PageFrame* frame_ = nullptr;
    DateField* fromField_ = nullptr;
    DateField* toField_ = nullptr;
    Pick* pick_ = nullptr;
    Segmented* choices_ = nullptr;
    QList<QPushButton*> dateButtons_;
    QPushButton* print_;
    QWidget* bodyHost_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    ReportTable* table_ = nullptr;
    QList<ReportSectionCard*> cards_;
    Totals* totals_;
};

// A page laid over the window with a title bar (back button and the
// report's title) and the report view for the report of that key. It closes
// with its back button or Escape. Returns the page; it deletes itself when
// closed.
QWidget* openReport(QWidget* context, App& app, const QString& key,
                    const std::optional<QString>& choice = std::nullopt,
                    const std::optional<QString>& from = std::nullopt,
                    const std::optional<QString>& to = std::nullopt);

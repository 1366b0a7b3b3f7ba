#pragma once
#include "core/report_types.h"

#include <QList>
#include <QString>
#include <optional>

class App;

// One line of the daybook: its figure and the report that lists its entries.
struct DaybookLine {
    QString label;
    std::optional<qint64> pieces;  // none for money-only lines
    qint64 amount = 0;             // paisa
    QString reportKey;
    std::optional<QString> choice;
    // Whether "Details" is offered.
    bool hasDetails() const { return amount != 0 || (pieces && *pieces != 0); }
};

struct DaybookSection {
    QString title;
    QList<DaybookLine> lines;
};

// Everything the daybook shows for one day, read in one go.
struct DaybookDay {
    QString day;
    QList<DaybookSection> sections;  // "Work", "Sale & Purchase", "Payments"
    RepSection cash;                 // the flow of account 1000
    RepSection bank;                 // the flow of account 1010
    LabelValues totals;              // cash in hand and the day's profit or loss

    // The daybook as printed: the line sections with every line, the two
    // flows as shown and the totals as extra lines.
    RepData printData() const;
};

DaybookDay readDaybook(App& app, const QString& day);
// The flow of one cash or bank account over one day as a table: opening,
// one row per document type with its running balance, closing.
RepSection flowSection(App& app, const QString& title, const QString& account, const QString& day);
// The day moved by whole days; the same day when the new one would be after
// today.
QString shiftDay(const QString& day, int days);

#pragma once
#include "core/doc_col.h"
#include "data/row.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cmath>
#include <functional>
#include <optional>

class App;

// An ordered map from a label to a finished text, in printed order.
using LabelValues = QList<QPair<QString, QString>>;

// Which dates a report offers and its builder reads.
enum class RepDates { range, asOf, none };

// The arguments of one build of a report.
struct RepArgs {
    QString from;                   // ISO date
    QString to;                     // ISO date; the as-of date for asOf reports
    std::optional<QString> choice;  // selected option key; none without options
    std::optional<QString> party;   // id of the picked row
};

// One table of a report.
struct RepSection {
    std::optional<QString> title;
    QList<DocCol> columns;
    Rows rows;               // a row may hold more values than there are columns
    bool totalRow = false;   // shown and printed with a Total row

    // For every qty and money column, in column order, the sum over all rows
    // (a missing value counts 0): money as whole paisa, qty rounded to three
    // decimals. Empty when totalRow is off or there are no rows.
    Row sums() const {
        Row out;
        if (!totalRow || rows.isEmpty()) return out;
        for (const DocCol& c : columns) {
            if (c.kind == C::money) {
                qint64 s = 0;
                for (const Row& r : rows) s += DocCol::paisaOf(r.value(c.key));
                out.set(c.key, s);
            } else if (c.kind == C::qty) {
                double s = 0;
                for (const Row& r : rows) s += DocCol::qtyOf(r.value(c.key));
                out.set(c.key, std::round(s * 1000.0) / 1000.0);
            }
        }
        return out;
    }
};

// The result of one build.
struct RepData {
    QList<RepSection> sections;
    LabelValues extra;               // shown under the tables and printed after them
    std::optional<QString> message;  // shown instead of the tables when set

    // One section without title, with the Total row on.
    static RepData one(QList<DocCol> columns, Rows rows, LabelValues extra = {}) {
        RepData d;
        d.sections.append(RepSection{std::nullopt, std::move(columns), std::move(rows), true});
        d.extra = std::move(extra);
        return d;
    }
};

// One report of the catalogue.
struct Rep {
    QString key;
    QString title;
    QString group;
    QString description;
    std::function<RepData(App&, const RepArgs&)> build;
    RepDates dates = RepDates::range;
    LabelValues choices;  // option key -> label; the first is the default
    std::optional<QString> partyTable;
    std::optional<QString> partyLabel;
    bool partyRequired = false;
};

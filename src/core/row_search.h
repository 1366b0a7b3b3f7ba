#pragma once
#include "doc_col.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// A search over the shown texts of many rows, as the lists and the stock
// screen offer it: a row matches when the shown text (DocCol::show) of one
// of the searched columns, in lower case, contains the key.
//
// Rows repeat few texts per column (item, colour, date, till), so each
// column keeps its distinct shown texts once, in lower case, and every row
// the number of its text; a key is then looked for once per distinct text,
// not once per row. A key that holds the previous key (typing on) only looks
// among the rows that matched before.
class RowSearch {
public:
    // Makes the texts of these columns of the rows. The rows must outlive
    // the search or be given again.
    void index(const Rows& rows, const QList<DocCol>& columns);
    // The same from texts the caller has numbered already: per column, each
    // row's number of its text, and the texts by number (in any case).
    struct Coded {
        std::vector<int> code;
        QStringList texts;
    };
    void index(qsizetype rows, std::vector<Coded> columns);
    void clear();
    qsizetype rowCount() const { return rows_; }

    // The places of the matching rows, in order; every row for an empty key.
    // The key is taken as given (already trimmed and in lower case).
    const QList<int>& matches(const QString& key);

private:
    struct Column {
        std::vector<int> code;   // per row: its text's place in distinct
        QStringList distinct;    // shown texts, lower case
    };
    std::vector<Column> columns_;
    qsizetype rows_ = 0;
    QList<int> all_;
    QString lastKey_;
    QList<int> last_;
    bool hasLast_ = false;
};

#pragma once
#include "doc_col.h"
#include "data/row.h"

#include <QHash>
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
    // Adds the rows from `from` on to a search made by index(rows, ...):
    // the same rows, grown at their end (a list read in slices). What
    // matches() found for its last key is carried on over the new rows.
    void add(const Rows& rows, qsizetype from);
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
        // What gave each distinct text its number, for rows added later:
        // the value of the column's place in rows of the first row's names,
        // else the shown text of a row read by name.
        DocCol col;
        QHash<QString, int> byText;
        QHash<qint64, int> byPaisa;
        QHash<double, int> byQty;
        QHash<QString, int> byShown;
    };
    // Numbers the texts of rows[from..] in every column.
    void code(const Rows& rows, qsizetype from);
    // Whether each distinct text of every column holds the key, from the
    // first distinct text not looked at yet in hit.
    void look(const QString& key, std::vector<std::vector<char>>& hit) const;
    // Brings last_ up to the rows added since it was found.
    void carryOn();
    std::vector<Column> columns_;
    qsizetype rows_ = 0;
    QList<int> all_;
    QString lastKey_;
    QList<int> last_;
    std::vector<std::vector<char>> lastHit_;  // per column, for lastKey_
    qsizetype lastRows_ = 0;                  // the rows last_ covers
    bool hasLast_ = false;
};

// The search over the shown texts of many rows: the same rows as looking at
// every row's texts, also while typing on and back.
#include "core/row_search.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QList<int> naive(const Rows& rows, const QList<DocCol>& cols, const QString& key) {
    QList<int> out;
    for (int r = 0; r < rows.size(); ++r)
        for (const DocCol& c : cols)
            if (c.show(rows[r]).toLower().contains(key)) {
                out << r;
                break;
            }
    return out;
}

TEST(RowSearch, FindsWhatLookingAtEveryShownTextFinds) {
    const QList<DocCol> cols{{"doc_date", "Date", C::date}, {"item", "Item", C::text},
                             {"amount", "Amount", C::money}, {"qty", "Pcs", C::qty}};
    Rows rows;
    const char* items[] = {"Red Shirt", "Blue Pant", "Kurta, fine", "red scarf", "Shawl"};
    for (int i = 0; i < 60; ++i)
        rows << Row{{"doc_date", QStringLiteral("2025-0%1-1%2").arg(1 + i % 3).arg(i % 10)},
                    {"item", i % 7 == 6 ? QVariant() : QVariant(items[i % 5])},
                    {"amount", i % 4 == 0 ? QVariant(120000.75 + i) : QVariant(qint64(i * 12345))},
                    {"qty", i % 3 == 0 ? QVariant(2.5) : QVariant(qint64(i))}};
    // Rows of one read share their names; one odd row that does not.
    rows << Row{{"qty", qint64(7)}, {"item", "Odd Red"}};
    RowSearch search;
    search.index(rows, cols);
    // Typing on and back again, and keys that hold the previous one
    // elsewhere than at their end.
    const QStringList typed{"r", "re", "red", "red ", "red s", "red", "", "1", "1,", "1,2", "1,23", "2,5",
                            "2", "jan", "feb-", "1-feb", "fine", ", f", "0", "10", "110", "1"};
    for (const QString& key : typed) EXPECT_EQ(search.matches(key), naive(rows, cols, key)) << key.toStdString();
    // A search made afresh for each key agrees.
    for (const QString& key : typed) {
        RowSearch fresh;
        fresh.index(rows, cols);
        EXPECT_EQ(fresh.matches(key), naive(rows, cols, key)) << key.toStdString();
    }
    EXPECT_EQ(search.matches("").size(), rows.size());

    // Grown in pieces, while a key is typed on and back between them, it
    // finds what a search of every row finds.
    for (const QString& key : typed) {
        RowSearch grown;
        Rows some = rows.mid(0, 5);
        grown.index(some, cols);
        EXPECT_EQ(grown.matches(key), naive(some, cols, key)) << key.toStdString();
        for (qsizetype at = 5; at < rows.size(); at += 7) {
            const qsizetype from = some.size();
            some += rows.mid(at, 7);
            grown.add(some, from);
            EXPECT_EQ(grown.matches(key), naive(some, cols, key)) << key.toStdString() << " at " << at;
            EXPECT_EQ(grown.matches(key + "0"), naive(some, cols, key + "0")) << key.toStdString();
            EXPECT_EQ(grown.matches(key), naive(some, cols, key)) << key.toStdString();
        }
    }
}

}  // namespace

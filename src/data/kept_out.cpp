/*
 * Goes through the indexes that balances::keptOutIndexes lists, follows each row found back to its
 * document and gathers the numbers of those not void. The resulting list is what keptOutNotice
 * turns into a sentence.
 */
#include "kept_out.h"

#include "balances.h"
#include "schema.h"

#include <QSet>

QStringList keptOutDocuments(AppDb& db) {
    // A set, because one document can turn up through several indexes or rows.
    QSet<QString> numbers;
    for (const balances::KeptOutIndex& i : balances::keptOutIndexes()) {
        // The index's own condition, so that the search reads the index.
        const QString where = QStringLiteral(" WHERE ") + i.where;
        // Rows of these two tables point at their sale by doc_id; the others name a document table
        // in source and its row in source_id.
        if (i.table == QLatin1String("sale_lines") || i.table == QLatin1String("sale_payments")) {
            for (const Row& r : db.query(QStringLiteral("SELECT s.doc_no FROM (SELECT DISTINCT doc_id FROM ") +
                                         i.table + where +
                                         QStringLiteral(") k JOIN sales s ON s.id = k.doc_id WHERE s.is_void = 0")))
                numbers.insert(r.text(QStringLiteral("doc_no")));
            continue;
        }
        for (const Row& r : db.query(QStringLiteral("SELECT DISTINCT source, source_id FROM ") + i.table + where)) {
            const QString table = r.text(QStringLiteral("source"));
            // A source that names no document table never reaches SQL.
            if (!isDocumentTable(table) || !findTable(table)) continue;
            // A void or absent document gives no row and adds no number.
            if (const OptRow doc = db.first(QStringLiteral("SELECT doc_no FROM ") + table +
                                                QStringLiteral(" WHERE id = ? AND is_void = 0"),
                                            {r.text(QStringLiteral("source_id"))}))
                numbers.insert(doc->text(QStringLiteral("doc_no")));
        }
    }
    QStringList sorted(numbers.cbegin(), numbers.cend());
    // The set has no order of its own. Numbers sort as text, so "S-10" comes before "S-9".
    sorted.sort();
    return sorted;
}

QString keptOutNotice(const QStringList& docNos) {
    if (docNos.isEmpty()) return QString();
    return QStringLiteral("These entries hold a quantity or amount this version does not accept, so they are left "
                          "out of the totals: ") +
           docNos.join(QStringLiteral(", ")) + QStringLiteral(". Void them and enter them again.");
}

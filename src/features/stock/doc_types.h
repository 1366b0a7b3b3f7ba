#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The type names of the document numbers: the text of a number before its
// first "-" names the kind of document it belongs to.
const QList<QPair<QString, QString>>& docTypeLabels();
// The type name of a document number's prefix, or "" when the prefix is
// not a known one.
QString docTypeName(const QString& docNo);
// A line's detail as the stock and ledger views show it: the type name,
// two blanks, the number.
QString docDetail(const QString& docNo);

#pragma once
#include "row.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// One kind of business document, declared once: the table that holds it,
// the prefix of its numbers, its type name, the permission module whose
// rights cover it and the column of its party (none for the kinds without
// one). Where a table holds several kinds, the rows of this one carry one
// of `values` in `column`; a table of one kind leaves both empty.
struct DocKind {
    QString table;
    QString prefix;
    QString label;
    QString module;
    std::optional<QString> partyColumn;
    QString column{};
    QStringList values{};
    bool voidable = true;  // a till closing is never voided
};

// Every kind, in the order of the type names' list (docTypeLabels()).
const QList<DocKind>& docKinds();
// The kind of a saved row of a document table, or nullptr.
const DocKind* docKindOf(const QString& table, const Row& row);
// The kind of the table whose column holds that value (a table of one kind
// takes no value). An unknown one is a programming error (std::logic_error).
const DocKind& docKindFor(const QString& table, const QString& value = {});

// Document-number prefix -> type name, one entry per prefix.
const QList<QPair<QString, QString>>& docTypeLabels();
// The text of a document number before its first "-" (all of it without one).
QString docPrefix(const QString& docNo);
// The type name of a document number's prefix, or none for an unknown one.
std::optional<QString> docTypeLabel(const QString& docNo);

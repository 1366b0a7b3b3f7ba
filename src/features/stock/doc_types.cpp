/*
 * Builds the detail text, keeping both blanks without a type name.
 */
#include "doc_types.h"

#include "data/document_kinds.h"

QString docDetail(const QString& docNo) {
    return docTypeLabel(docNo).value_or(QString()) + QStringLiteral("  ") + docNo;
}

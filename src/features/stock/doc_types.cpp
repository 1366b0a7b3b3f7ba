#include "doc_types.h"

#include "features/entries/doc_kinds.h"

QString docDetail(const QString& docNo) {
    return docTypeLabel(docNo).value_or(QString()) + QStringLiteral("  ") + docNo;
}

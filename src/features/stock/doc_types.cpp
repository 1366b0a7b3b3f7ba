#include "doc_types.h"

const QList<QPair<QString, QString>>& docTypeLabels() {
    static const QList<QPair<QString, QString>> labels{
        {QStringLiteral("EXP"), QStringLiteral("Expense")},
        {QStringLiteral("CAP"), QStringLiteral("Owner Cash In")},
        {QStringLiteral("DRW"), QStringLiteral("Owner Withdrawal")},
        {QStringLiteral("TIL"), QStringLiteral("Till Closing")},
        {QStringLiteral("CUT"), QStringLiteral("Cutting")},
        {QStringLiteral("STC"), QStringLiteral("Stitching")},
        {QStringLiteral("ADV"), QStringLiteral("Advance")},
        {QStringLiteral("WGP"), QStringLiteral("Wages Payment")},
        {QStringLiteral("SLR"), QStringLiteral("Salary")},
        {QStringLiteral("OPN"), QStringLiteral("Opening Balance")},
        {QStringLiteral("PUR"), QStringLiteral("Material Purchase")},
        {QStringLiteral("PRT"), QStringLiteral("Purchase Return")},
        {QStringLiteral("SPY"), QStringLiteral("Supplier Payment")},
        {QStringLiteral("SAL"), QStringLiteral("Credit Sale")},
        {QStringLiteral("SRT"), QStringLiteral("Sale Return")},
        {QStringLiteral("REC"), QStringLiteral("Recovery")},
        {QStringLiteral("POS"), QStringLiteral("POS Sale")},
        {QStringLiteral("ADJ"), QStringLiteral("Adjustment / Opening")},
        {QStringLiteral("STR"), QStringLiteral("Stock Transfer")},
    };
    return labels;
}

QString docTypeName(const QString& docNo) {
    const qsizetype dash = docNo.indexOf(QLatin1Char('-'));
    const QString prefix = dash < 0 ? docNo : docNo.left(dash);
    for (const auto& [p, name] : docTypeLabels())
        if (p == prefix) return name;
    return QString();
}

QString docDetail(const QString& docNo) { return docTypeName(docNo) + QStringLiteral("  ") + docNo; }

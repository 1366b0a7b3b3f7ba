#pragma once
#include "core/pdf/fonts.h"
#include "data/row.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class AppDb;

// An ordered map from a label to a finished text, in printed order.
using LabelValues = QList<QPair<QString, QString>>;

namespace printing {

// The unit row that heads every print: the first row of `units`. No row is
// a program error (std::runtime_error).
Row _unit(AppDb& db);
// True when the value as text (none as "") is not empty after trimming.
bool _has(const QVariant& value);

// Folds sale or transfer lines into one printed row per item, colour and
// (for sale lines) rate, in the order of each group's first line: item,
// colour, "S: 2   M: 3", pieces, and with money the rate and summed amount.
QList<QStringList> _sizeRows(const Rows& lines, bool withMoney);

// The lines of one sale (item, color, size, qty, rate, discount, amount)
// and of one transfer (item, color, size, qty), in printed order.
Rows saleLines(AppDb& db, const QString& saleId);
Rows transferLines(AppDb& db, const QString& transferId);

// Everything the A4 document frame prints besides the unit row.
struct PaperDoc {
    Row doc;  // reads doc_no, doc_date, is_void, notes
    QString title;
    LabelValues info;
    LabelValues totals;
    QStringList head;
    QList<QStringList> rows;
    QStringList signs{QStringLiteral("Prepared by"), QStringLiteral("Received by")};
    int textColumns = 1;
};

// Lays the document out on A4 portrait pages and gives the PDF bytes.
QByteArray paperLayout(const Row& unit, const std::optional<PdfFonts>& fonts, const PaperDoc& d);
// The same, reading the unit row and the fonts of this PC.
QByteArray paperPdf(AppDb& db, const PaperDoc& d);

}  // namespace printing

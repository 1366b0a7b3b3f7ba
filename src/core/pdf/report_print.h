#pragma once
#include "core/pdf/fonts.h"
#include "core/report_types.h"
#include "data/row.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppDb;
class QWidget;

namespace printing {

// True when some section has more than seven columns: the whole print is
// then A4 landscape.
bool reportIsLandscape(const RepData& data);
// The cells of a section's Total row: each summed column's sum, "Total" in
// an unsummed first column, the rest empty. Empty when the section has no
// sums.
QStringList reportTotalCells(const RepSection& section);

// A report's data as printed: the unit's name, title, subtitle, every
// section as a bordered table with its Total row, the extra lines, and the
// print date ("Printed " + printedOn as shown) and page numbers on every
// page. The report's message is not printed. With a progress it reports
// its pages and stops (LayoutCancelled) when asked.
struct LayoutProgress;
QByteArray reportLayout(const Row& unit, const std::optional<PdfFonts>& fonts, const QString& title,
                        const QString& subtitle, const RepData& data, const QString& printedOn,
                        LayoutProgress* progress = nullptr);
// The same, reading the unit row, the fonts and today's date.
QByteArray reportPdf(AppDb& db, const QString& title, const QString& subtitle, const RepData& data);
// The same, with the unit row, the fonts and today's date read at the call
// and the pages laid out beside the event loop (layOutBesideTheLoop, with
// its progress over `parent`). None when the user cancelled.
std::optional<QByteArray> reportPdfBesideTheLoop(QWidget* parent, AppDb& db, const QString& title,
                                                 const QString& subtitle, const RepData& data);

}  // namespace printing

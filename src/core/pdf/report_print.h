#pragma once
#include "core/pdf/fonts.h"
#include "core/report_types.h"
#include "data/row.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppDb;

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
// page. The report's message is not printed.
QByteArray reportLayout(const Row& unit, const std::optional<PdfFonts>& fonts, const QString& title,
                        const QString& subtitle, const RepData& data, const QString& printedOn);
// The same, reading the unit row, the fonts and today's date.
QByteArray reportPdf(AppDb& db, const QString& title, const QString& subtitle, const RepData& data);

}  // namespace printing

#pragma once
#include <QString>
#include <optional>

// The two faces of a printed document, as registered with the font
// database: each face is named by the family and style that its own file
// reports, so the bold text really comes from the bold file.
struct PdfFonts {
    QString regularFamily;
    QString regularStyle;
    QString boldFamily;
    QString boldStyle;
};

namespace printing {

// Fonts of the Windows folder given: its Fonts/arial.ttf and
// Fonts/arialbd.ttf when both exist; none (the standard fonts) when the
// folder is none or either file is missing. A file that exists but cannot
// be read or is not a font throws AppError.
std::optional<PdfFonts> fontsFrom(const std::optional<QString>& windowsFolder);

// The fonts of a document, looked up anew for every document in the
// Windows folder of this PC (windowsFolder()).
std::optional<PdfFonts> _theme();

}  // namespace printing

/*
 * Finds the two Arial files in a Windows folder, registers them with Qt's font database and
 * returns the names by which QFont can ask for them. fontsFrom checks that both files exist, reads
 * them whole, then hands the bytes to registerFace, which remembers faces for the life of the
 * process. An absent file gives no fonts, while one that is there but fails throws.
 */
#include "fonts.h"

#include "data/app_error.h"
#include "platform/windir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

namespace {

struct Face {
    QString family;
    QString style;
};

QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read the font file %1: %2.")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll does not report a failure itself and may return part of the file, so the error state
    // is checked before the bytes are used.
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Could not read the font file %1: %2.")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    return bytes;
}

// Registers the font bytes once per distinct content: every print reads the
// files again, but the font database keeps one registration per face.
Face registerFace(const QString& path, const QByteArray& bytes) {
    static QHash<QByteArray, Face> known;
    // The key is the content, not the path, so a replaced file is registered as a new face.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (auto it = known.constFind(digest); it != known.constEnd()) return *it;

    const QRawFont raw(bytes, 12);
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // Throwing before the insert keeps a failed file out of the table, so a later call tries it
    // again.
    if (!raw.isValid() || id < 0)
        throw AppError(QStringLiteral("The font file %1 is not a usable font.")
                           .arg(QDir::toNativeSeparators(path)));
    Face face{raw.familyName(), raw.styleName()};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The database's family name wins when the two disagree, since QFont looks fonts up by it.
    if (!families.isEmpty() && !families.contains(face.family)) face.family = families.first();
    known.insert(digest, face);
    return face;
}

}  // namespace

namespace printing {

std::optional<PdfFonts> fontsFrom(const std::optional<QString>& windowsFolder) {
    if (!windowsFolder) return std::nullopt;
    const QString dir = *windowsFolder + QStringLiteral("/Fonts");
    const QString regularPath = dir + QStringLiteral("/arial.ttf");
    const QString boldPath = dir + QStringLiteral("/arialbd.ttf");
    // One missing file rejects the pair, so a document does not mix Arial with a standard face.
    if (!QFileInfo(regularPath).isFile() || !QFileInfo(boldPath).isFile()) return std::nullopt;
    const QByteArray regularBytes = readWhole(regularPath);
    const QByteArray boldBytes = readWhole(boldPath);
    const Face regular = registerFace(regularPath, regularBytes);
    const Face bold = registerFace(boldPath, boldBytes);
    return PdfFonts{regular.family, regular.style, bold.family, bold.style};
}

std::optional<PdfFonts> _theme() { return fontsFrom(windowsFolder()); }

}  // namespace printing

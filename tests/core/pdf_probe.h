/*
 * Writes PDF bytes to a file in a temporary folder and lets poppler's command line tools report on
 * it. Each query starts a tool through run() and parses its output into plain values; nothing is
 * cached, so a test that asks often should keep the result. A tool that fails throws
 * std::runtime_error, which makes the test fail. The tools pdftotext, pdfinfo, pdffonts and
 * pdftohtml must be found on the PATH.
 */
#pragma once
// Reads printed PDFs back with poppler's tools, for the print tests.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <stdexcept>

class PdfProbe {
public:
    struct Font {
        QString name;  // without the subset tag
        bool embedded = false;
    };
    struct Word {
        int page = 0;
        double top = 0;
        double left = 0;
        double width = 0;
        QString family;  // as poppler names it, without the style
        bool bold = false;
        QString color;  // "#000000"
        QString text;
    };

    explicit PdfProbe(const QByteArray& pdf) {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        path_ = dir_.filePath(QStringLiteral("doc.pdf"));
        // The file is local to the constructor, so it is closed and flushed before a tool opens it
        // by path. A short write counts as a failure.
        QFile f(path_);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            throw std::runtime_error("could not write the PDF");
    }

    const QString& path() const { return path_; }

    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        // Covers a program that does not start, one that runs longer than 60 seconds, a crash and
        // a non-zero exit code. The tool's error output goes into the exception.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error((program + QStringLiteral(" failed: ") +
                                      QString::fromUtf8(p.readAllStandardError()))
                                         .toStdString());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The text of one page (from 1) or of all pages (0), laid out.
    QString text(int page = 0) const {
        // With -layout the cells of a table row stay on one line, separated by spaces, which the
        // tests' line and row checks rely on.
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        // The final "-" makes pdftotext write to standard output, not to a file beside the PDF.
        return run(QStringLiteral("pdftotext"), args << path_ << QStringLiteral("-"));
    }

    int pages() const {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(run(QStringLiteral("pdfinfo"), {path_}));
        // 0 stands for output without a page count, so a test asking for at least one page fails.
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    // Page sizes in points, as the file states them.
    QList<QSizeF> pageSizes() const {
        // Given a page range, pdfinfo lists a size for each page; without one it prints a single
        // "Page size" line that the pattern would not match. The high last page covers the whole
        // document.
        const QString out = run(QStringLiteral("pdfinfo"),
                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                 QStringLiteral("9999"), path_});
        QList<QSizeF> sizes;
        static const QRegularExpression re(
            QStringLiteral("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        for (auto it = re.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        return sizes;
    }

    QList<Font> fonts() const {
        const QStringList lines =
            run(QStringLiteral("pdffonts"), {path_}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QList<Font> out;
        // Skips the column headings and the dashed line under them.
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList t = lines[i].simplified().split(QLatin1Char(' '));
            if (t.size() < 6) continue;
            Font f;
            // "ABCDEF+DejaVuSerif" becomes "DejaVuSerif"; a name without a tag is kept whole.
            f.name = t.first().section(QLatin1Char('+'), -1);
            // Counted from the end because the type column can be one word or several. A row ends
            // in emb, sub, uni and the two numbers of the object id, so emb is fifth from last.
            f.embedded = t[t.size() - 5] == QStringLiteral("yes");
            out << f;
        }
        return out;
    }

    QStringList fontNames() const {
        QStringList names;
        for (const Font& f : fonts()) names << f.name;
        return names;
    }

    // Text pieces with their positions (points from the page's top left)
    // and fonts.
    QList<Word> words() const {
        // Zoom 1 keeps the positions in points, which the tests compare with page measures; -i
        // leaves images out.
        const QString xml = run(QStringLiteral("pdftohtml"),
                                {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-zoom"), QStringLiteral("1"),
                                 QStringLiteral("-stdout"), QStringLiteral("-q"), path_});
        QXmlStreamReader r(xml);
        // Both maps live across pages, so text on a later page still finds a font that was
        // declared earlier.
        QHash<QString, QString> families;
        QHash<QString, QString> colors;
        QList<Word> out;
        int page = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            const auto a = r.attributes();
            if (r.name() == QStringLiteral("page")) {
                page = a.value(QStringLiteral("number")).toInt();
            } else if (r.name() == QStringLiteral("fontspec")) {
                families.insert(a.value(QStringLiteral("id")).toString(),
                                a.value(QStringLiteral("family")).toString());
                colors.insert(a.value(QStringLiteral("id")).toString(),
                              a.value(QStringLiteral("color")).toString());
            } else if (r.name() == QStringLiteral("text")) {
                Word w;
                w.page = page;
                w.top = a.value(QStringLiteral("top")).toDouble();
                w.left = a.value(QStringLiteral("left")).toDouble();
                w.width = a.value(QStringLiteral("width")).toDouble();
                w.family = families.value(a.value(QStringLiteral("font")).toString());
                w.color = colors.value(a.value(QStringLiteral("font")).toString());
                // The text, with <b> around bold runs.
                int depth = 1;
                // Reads up to the matching end tag. For "<text><b>Total</b></text>" the depth goes
                // 1, 2, 1, 0, and characters at each level are collected. One bold run marks the
                // whole piece as bold.
                while (depth > 0 && !r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement()) {
                        ++depth;
                        if (r.name() == QStringLiteral("b")) w.bold = true;
                    } else if (r.isEndElement()) {
                        --depth;
                    } else if (r.isCharacters()) {
                        w.text += r.text();
                    }
                }
                out << w;
            }
        }
        return out;
    }

    // The first piece whose text contains `needle`; page 0 when none.
    Word find(const QString& needle) const {
        for (const Word& w : words())
            if (w.text.contains(needle)) return w;
        return {};
    }

private:
    // Deletes the folder and the PDF with the probe, so the path must not be used after the probe
    // is gone.
    QTemporaryDir dir_;
    QString path_;
};

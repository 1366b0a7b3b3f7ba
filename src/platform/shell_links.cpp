/*
 * Builds the text of desktop entry files, writes them and reads the working folder back out of
 * one. desktopEntryFromTemplate() fills a template using desktopEntryExec() and
 * desktopEntryString(), and writeShellLink() stores a finished text. shellLinkWorkingFolder() goes
 * the other way, undoing the string escaping with desktopEntryUnescape().
 */
#include "shell_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString desktopEntryString(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0) out += QLatin1String("\\s");
        else out += c;
    }
    return out;
}

QString desktopEntryUnescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash with nothing after it is kept as an ordinary character.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps its backslash, so "\q" stays "\q".
        default: out += QLatin1Char('\\'); out += value.at(i); break;
        }
    }
    return out;
}

namespace {

// One argument of the Exec key before the string escaping: always quoted,
// which is never wrong and keeps blanks and the reserved characters inside.
QString quotedArgument(const QString& arg) {
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        // These four characters keep a special meaning inside double quotes and take a backslash
        // before them.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // A single "%" starts a field code in Exec, so "50%" has to be written as "50%%".
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

}  // namespace

QString desktopEntryExec(const QString& program, const QStringList& arguments) {
    QStringList parts{quotedArgument(program)};
    for (const QString& a : arguments) parts << quotedArgument(a);
    // The string escaping comes second and doubles the backslashes that quoting added: "$" becomes
    // "\$" and then "\\$". A reader undoes the two layers in the opposite order.
    return desktopEntryString(parts.join(QLatin1Char(' ')));
}

QString desktopEntryFromTemplate(const QString& templateText, const ShellLink& link) {
    QString text = templateText;
    // The program needs the Exec quoting as well as the string escaping; the folder and icon below
    // are plain string values, where quotes would become part of the path.
    text.replace(QLatin1String("@EXEC@"), desktopEntryExec(link.program));
    text.replace(QLatin1String("@PATH@"), desktopEntryString(link.workingFolder));
    text.replace(QLatin1String("@ICON@"), desktopEntryString(link.icon));
    return text;
}

bool writeShellLink(const QString& linkPath, const QString& text, bool executable) {
    const QString folder = QFileInfo(linkPath).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
    // An existing link stays whole until commit() succeeds; on failure the new text is dropped.
    QSaveFile f(linkPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Adds the execute bits for owner, group and others on top of the read and write rights.
    if (executable) perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    f.setPermissions(perms);
    f.write(text.toUtf8());
    return f.commit();
}

std::optional<QString> shellLinkWorkingFolder(const QString& linkPath) {
    QFile f(linkPath);
    // The isFile() test keeps folders and special files such as pipes from being opened.
    if (!QFileInfo(linkPath).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    bool inMain = false;
    // Reads at most 1,048,576 bytes, so a huge file under a link's name cannot fill the memory.
    for (QString line : QString::fromUtf8(f.read(1 << 20)).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off again, so a Path in a later group, such as
            // a desktop action, is not taken.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The name must match in full, so "Path[de]" or "TryPath" is passed over, while "Path =
        // /opt" is accepted.
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Path")) continue;
        // Blanks around "=" are not part of the value; a blank at the value's
        // start would have been written as "\s".
        qsizetype start = eq + 1;
        while (start < line.size() && line.at(start) == QLatin1Char(' ')) ++start;
        // The first match ends the search. An empty "Path=" gives an empty string, whereas a link
        // without the key gives none.
        return desktopEntryUnescape(line.mid(start));
    }
    return std::nullopt;
}

/*
 * Keeps keys and their text values in one INI file. Each public operation loads the whole file
 * with read() into a list of sections and works on that list; setText() and deleteKey() then hand
 * it to write(), which replaces the file. Nothing is cached between calls. escaped() and
 * unescaped() keep a value on one line, and keepable() turns away keys and names the line format
 * could not give back.
 */
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Values keep backslashes and line ends through "\\", "\n" and "\r".
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // The backslash itself must be doubled: "C:\new" is stored as "C:\\new", as otherwise
        // reading would turn its "\n" into a line end.
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Stepping past the second character here keeps the pair "\\" from being read as the start
        // of another escape.
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
        else out += next;
    }
    return out;
}

bool hasLineEnd(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A key becomes a section header and a name the text before "=": neither
// may break the line, a key may not hold "]" and a name no "=".
bool keepable(const QString& key, const QString& name) {
    // A name starting with "[" could be read back as a header: name "[x" with value "y]" gives the
    // line "[x=y]". One starting with ";" would be skipped as a comment.
    return !key.isEmpty() && !name.isEmpty() && !hasLineEnd(key) && !hasLineEnd(name) &&
           !key.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

}  // namespace

UserRegistry::UserRegistry(QString file) : file_(std::move(file)) {}

QString UserRegistry::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velmora/registry.ini");
}

bool UserRegistry::read(QList<Section>& sections) const {
    sections.clear();
    QFile f(file_);
    // A missing file is an empty registry and counts as success, while a file that cannot be
    // opened is a failure. Callers that change the file stop on the failure, so unread entries are
    // not overwritten.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A carriage return inside a value is stored as "\r" in two characters, so a real one here
        // belongs to the line end.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Comments are not kept in the list, so those added by hand are gone after the next
        // write().
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        // The first "=" splits the line, so values may contain more of them: "a=b=c" is name "a"
        // with value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=", lines with an empty name, and values that stand before the
        // first section.
        if (eq <= 0 || sections.isEmpty()) continue;
        sections.last().values.append({line.left(eq), unescaped(line.mid(eq + 1))});
    }
    return true;
}

bool UserRegistry::write(const QList<Section>& sections) const {
    const QString folder = QFileInfo(file_).absolutePath();
    if (!QFileInfo(folder).isDir() &&
        !QDir().mkpath(folder))
        return false;
    QString text = QStringLiteral("; The current user's registry entries of Velmora programs.\n");
    for (const Section& s : sections) {
        text += QLatin1Char('[') + s.key + QStringLiteral("]\n");
        for (const auto& [name, value] : s.values) text += name + QLatin1Char('=') + escaped(value) + QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). A failed write makes
    // commit() return false, which is why the result of write() is not tested.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the text is written, so the entries are readable by the owner alone from the
    // start.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    return f.commit();
}

bool UserRegistry::setText(const QString& key, const QString& name, const QString& value) {
    if (!keepable(key, name)) return false;
    QList<Section> sections;
    if (!read(sections)) return false;
    auto s = std::find_if(sections.begin(), sections.end(), [&](const Section& x) { return x.key == key; });
    if (s == sections.end()) {
        sections.append({key, {}});
        // append() may move the list's storage, so the iterator is taken again.
        s = sections.end() - 1;
    }
    // An existing value is changed where it stands and a new one goes to the end, which keeps the
    // order of first writing.
    auto v = std::find_if(s->values.begin(), s->values.end(), [&](const auto& x) { return x.first == name; });
    if (v == s->values.end()) s->values.append({name, value});
    else v->second = value;
    return write(sections);
}

// None stands for a missing name or key and also for an unreadable file. A value stored empty
// comes back as an empty string, not as none.
std::optional<QString> UserRegistry::text(const QString& key, const QString& name) const {
    for (const auto& [n, v] : values(key))
        if (n == name) return v;
    return std::nullopt;
}

bool UserRegistry::hasKey(const QString& key) const {
    QList<Section> sections;
    if (!read(sections)) return false;
    return std::any_of(sections.begin(), sections.end(), [&](const Section& x) { return x.key == key; });
}

UserRegistry::Values UserRegistry::values(const QString& key) const {
    QList<Section> sections;
    if (!read(sections)) return {};
    // If the file holds two sections with the same key, the first one answers, the same one
    // setText() changes.
    for (const Section& s : sections)
        if (s.key == key) return s.values;
    return {};
}

bool UserRegistry::deleteKey(const QString& key) {
    QList<Section> sections;
    if (!read(sections)) return false;
    const qsizetype before = sections.size();
    // Removes every section with this key, so a duplicate cannot reappear as the key's values.
    sections.removeIf([&](const Section& x) { return x.key == key; });
    // Nothing was removed, so the file is neither rewritten nor created.
    if (sections.size() == before) return true;
    return write(sections);
}

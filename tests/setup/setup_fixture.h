#pragma once
// A user of its own for the setup tests: a home with the desktop's folders,
// the data and backup folders and a runtime folder, all inside one
// temporary folder, so nothing reaches the real user's folders.
#include "setup/folders.h"
#include "setup/setup_ui.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace setuptest {

inline const QString binDir = QStringLiteral(LOOMDESK_BINARY_DIR "/bin");
inline const QString payloadZip = QStringLiteral(LOOMDESK_BINARY_DIR "/src/setup/payload.zip");

struct TestUser {
    QTemporaryDir tmp;
    QString root, home, run, temp;

    TestUser() {
        root = tmp.path();
        home = root + "/home";
        run = root + "/run";
        temp = root + "/tmp";
        for (const QString& d : {home, run, temp}) QDir().mkpath(d);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The folders as the programs find them with this environment.
    SetupFolders folders() const {
        SetupFolders f;
        f.home = home;
        f.desktop = home + "/Desktop";
        f.documents = home + "/Documents";
        f.downloads = home + "/Downloads";
        f.applications = home + "/.local/share/applications";
        f.registryFile = home + "/.config/Velmora/registry.ini";
        f.data = home + "/.local/share/Velmora/loomdesk";
        f.backups = f.documents + "/Velmora Backups";
        f.runtime = run;
        f.temp = run;
        return f;
    }
    QString defaultFolder() const { return home + "/.local/opt/velmora-loomdesk"; }

    // For the programs started as processes: no display, no session bus.
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home);
        e.insert("XDG_DATA_HOME", home + "/.local/share");
        e.insert("XDG_CONFIG_HOME", home + "/.config");
        e.insert("XDG_CACHE_HOME", home + "/.cache");
        e.insert("XDG_STATE_HOME", home + "/.local/state");
        e.insert("XDG_RUNTIME_DIR", run);
        e.insert("TMPDIR", temp);
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.remove("DISPLAY");
        e.remove("WAYLAND_DISPLAY");
        e.remove("DBUS_SESSION_BUS_ADDRESS");
        e.remove("QT_SCALE_FACTOR");
        return e;
    }
};

// Starts a host program offscreen in `folder` and waits, generously, for
// its first frame; the host is stopped again either way. Its standard error
// goes to `err`.
inline bool hostShowsFirstFrame(const QString& program, const QStringList& args, const QString& folder,
                                QProcessEnvironment env, QString* err = nullptr) {
    env.insert("LOOMDESK_TRACE", "1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    QString text;
    bool framed = false;
    const QDeadlineTimer deadline(60000);
    while (!framed && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        text += QString::fromUtf8(p.readAllStandardError());
        framed = text.contains("loomdesk: first frame");
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(10000);
    }
    text += QString::fromUtf8(p.readAllStandardError());
    if (err) *err = text;
    return framed;
}

// Every path under `dir` with its kind and size, links not followed: two
// equal snapshots mean nothing was added, removed or changed in size.
inline QStringList snapshot(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        const char kind = S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : 'f';
        out << QStringLiteral("%1 %2 %3").arg(QDir(dir).relativeFilePath(path)).arg(kind).arg(S_ISDIR(st.st_mode) ? 0 : st.st_size);
    }
    out.sort();
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One member of a test archive.
struct Member {
    enum Kind { file, folder, symlink, device };
    Member(QString name, QByteArray content = {}, int mode = 0644, Kind kind = file, QString target = {})
        : name(std::move(name)), content(std::move(content)), mode(mode), kind(kind), target(std::move(target)) {}
    QString name;
    QByteArray content;
    int mode;
    Kind kind;
    QString target;  // of a link
};

// Sets the Unix mode that the central directory of a ZIP records for a
// member: how a device is carried, which the ZIP writer does not make
// itself.
inline bool patchZipMode(QByteArray& zip, const QByteArray& name, quint32 mode) {
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (at + 46 > zip.size()) return false;
        auto u16 = [&](qsizetype o) { return quint16(quint8(zip[at + o]) | quint8(zip[at + o + 1]) << 8); };
        if (zip.mid(at + 46, u16(28)) != name) continue;
        zip[at + 5] = 3;  // made on Unix
        zip[at + 40] = char(mode & 0xff);
        zip[at + 41] = char((mode >> 8) & 0xff);
        return true;
    }
    return false;
}

// Writes a ZIP archive with exactly these members (no checks of names).
inline bool writeZip(const QString& path, const QList<Member>& members) {
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    QList<QPair<QByteArray, quint32>> patches;
    for (const Member& m : members) {
        if (!ok) break;
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.toUtf8().constData());
        archive_entry_set_perm(e, m.mode);
        switch (m.kind) {
        case Member::file: archive_entry_set_filetype(e, AE_IFREG); archive_entry_set_size(e, m.content.size()); break;
        case Member::folder: archive_entry_set_filetype(e, AE_IFDIR); break;
        case Member::symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.target.toUtf8().constData());
            break;
        case Member::device:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, 0);
            patches.append({m.name.toUtf8(), quint32(S_IFCHR) | quint32(m.mode)});
            break;
        }
        ok = archive_write_header(a, e) == ARCHIVE_OK;
        if (ok && m.kind == Member::file && !m.content.isEmpty())
            ok = archive_write_data(a, m.content.constData(), size_t(m.content.size())) == m.content.size();
        archive_entry_free(e);
    }
    if (archive_write_close(a) != ARCHIVE_OK) ok = false;
    archive_write_free(a);
    if (ok && !patches.isEmpty()) {
        QByteArray bytes = readFile(path);
        for (const auto& [name, mode] : patches) ok = ok && patchZipMode(bytes, name, mode);
        QFile f(path);
        ok = ok && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    return ok;
}

// The members of a working program folder, from the build's own files.
inline QList<Member> programMembers() {
    return {
        {"./loomdesk", readFile(binDir + "/loomdesk"), 0755},
        {"./uninstall", readFile(binDir + "/uninstall"), 0755},
        {"./data/", {}, 0755, Member::folder},
        {"./data/app.so", readFile(binDir + "/data/app.so"), 0755},
        {"./assets/loomdesk.desktop.in",
         "[Desktop Entry]\nType=Application\nName=Velmora Loomdesk\nExec=@EXEC@\nPath=@PATH@\nIcon=@ICON@\n"},
    };
}

// Answers questions from a script (Cancel once it runs out) and records
// what was asked, told and noted.
class ScriptedUi : public SetupUi {
public:
    QList<Answer> answers;
    QStringList asked, told, notes;
    std::function<void(const QString&)> onAsk;

    Answer ask(const QString& text, Icon, Buttons buttons) override {
        asked << text;
        if (onAsk) onAsk(text);
        if (answers.isEmpty()) return buttons == Buttons::yesNo ? Answer::no : Answer::cancel;
        return answers.takeFirst();
    }
    void tell(const QString& text, Icon) override { told << text; }
    void note(const QString& text) override { notes << text; }
};

// The Exec value of a desktop entry read back as a launcher does: string
// escapes first, then "%%", then the quoting rules. Written from the
// format's description, apart from the code that writes it.
inline QStringList execArguments(const QString& raw) {
    QString s;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            s += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n == 'r' ? QChar('\r') : n;
            if (n != 's' && n != 'n' && n != 't' && n != 'r' && n != '\\') s.insert(s.size() - 1, '\\');
        } else {
            s += raw[i];
        }
    }
    s.replace("%%", "%");
    QStringList args;
    QString cur;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else if (c == '\\' && i + 1 < s.size() && QStringLiteral("\"`$\\").contains(s[i + 1])) cur += s[++i];
            else cur += c;
        } else if (c == ' ' || c == '\t') {
            if (inArg) args << cur;
            cur.clear();
            inArg = false;
        } else {
            inArg = true;
            if (c == '"') quoted = true;
            else cur += c;
        }
    }
    if (inArg) args << cur;
    return args;
}

// A key of the main group of a desktop entry, raw.
inline QString desktopKey(const QString& file, const QString& key) {
    for (const QString& line : QString::fromUtf8(readFile(file)).split('\n'))
        if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
    return {};
}

}  // namespace setuptest

// The setup and uninstall programs themselves, run as processes for a user
// whose home, data and runtime folders lie in a temporary folder.
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "setup/setup_names.h"
#include "setup_fixture.h"

#include <QThread>

namespace {

using namespace setuptest;
namespace names = setupnames;

struct Result {
    int code = -1;
    QString err;
};

class SetupProcess : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"setup", "uninstall", "loomdesk"})
            ASSERT_TRUE(QFileInfo(binDir + "/" + p).isExecutable()) << "build the " << p << " target first";
    }
    Result runProgram(const QString& program, const QStringList& args, const QString& folder = {}) {
        QProcess p;
        p.setProcessEnvironment(u.env());
        p.setWorkingDirectory(folder.isEmpty() ? u.home : folder);
        p.start(program, args);
        Result r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Result setup(const QStringList& args, const QString& folder = {}) {
        return runProgram(binDir + "/setup", args, folder);
    }
    QString link(const QString& where) const { return where + "/" + names::linkFileName; }
    QString menuLink() const { return link(u.folders().applications); }
    QString desktopLink() const { return link(u.folders().desktop); }
    UserRegistry registry() const { return UserRegistry(u.folders().registryFile); }
    // Waits for the detached second stage of the uninstaller.
    bool waitUntilGone(const QString& path) {
        const QDeadlineTimer deadline(20000);
        while (QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(100);
        QThread::msleep(300);  // the links and the entry go after the folder
        return !QFileInfo::exists(path);
    }

    TestUser u;
};

TEST_F(SetupProcess, InstallRunUpdateAndUninstallKeepTheDataAndBackups) {
    const QString dir = u.defaultFolder();
    Result r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* f : {"loomdesk", "uninstall", "data/app.so", "assets/loomdesk.png", "loomdesk.manifest"})
        EXPECT_TRUE(QFileInfo(dir + "/" + f).isFile()) << f;
    EXPECT_TRUE(QFileInfo(desktopLink()).isExecutable());
    EXPECT_TRUE(QFileInfo(menuLink()).isFile());
    EXPECT_EQ(registry().values(names::uninstallKey),
              UserRegistry::Values({{"DisplayName", "Velmora Loomdesk"},
                                    {"DisplayVersion", "1.0.0"},
                                    {"Publisher", "Velmora"},
                                    {"DisplayIcon", dir + "/assets/loomdesk.png"},
                                    {"InstallLocation", dir},
                                    {"UninstallString", "\"" + dir + "/uninstall\""}}));

    // The menu's link starts the installed host in its folder; it makes its
    // database in the data folder.
    const QStringList exec = execArguments(desktopKey(menuLink(), "Exec"));
    ASSERT_EQ(exec, QStringList{dir + "/loomdesk"});
    const QString db = u.folders().data + "/VelmoraLoomdesk.db";
    {
        QProcessEnvironment env = u.env();
        env.insert("LOOMDESK_TRACE", "1");
        QProcess host;
        host.setProcessEnvironment(env);
        host.setWorkingDirectory(desktopKey(menuLink(), "Path"));
        host.start(exec.first(), exec.mid(1));
        QString err;
        const QDeadlineTimer deadline(60000);
        while (!err.contains("first frame") && !deadline.hasExpired() && host.state() != QProcess::NotRunning) {
            host.waitForReadyRead(200);
            err += QString::fromUtf8(host.readAllStandardError());
        }
        ASSERT_TRUE(err.contains("first frame")) << err.toStdString();
        EXPECT_TRUE(QFileInfo(db).isFile());

        // While it runs, silent runs fail at once and change nothing.
        const QStringList before = snapshot(dir);
        r = setup({"/S"});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        r = runProgram(dir + "/uninstall", {"/S"});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        QThread::msleep(500);
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_TRUE(QFileInfo(menuLink()).isFile());
        host.kill();
        host.waitForFinished(10000);
    }

    // The update replaces the whole folder and keeps what lies outside it.
    writeFile(u.folders().backups + "/Velmora_auto_2024-01-01.db", "backup");
    writeFile(dir + "/left-by-hand.txt");
    const QStringList dataBefore = snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents);
    r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/left-by-hand.txt"));
    EXPECT_TRUE(QFileInfo(dir + "/loomdesk").isFile());
    EXPECT_EQ(QDir(u.home + "/.local/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"velmora-loomdesk"});
    EXPECT_EQ(snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents), dataBefore);

    // The installed uninstaller hands over to its copy in a private folder
    // of the runtime folder, which removes the program folder.
    r = runProgram(dir + "/uninstall", {"/S"}, dir);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(waitUntilGone(dir));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(registry().hasKey(names::uninstallKey));
    EXPECT_EQ(snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents), dataBefore);
    EXPECT_TRUE(QFileInfo(db).isFile());
    const QStringList copies = QDir(u.run).entryList({QString(names::tempFolderPrefix) + "*"}, QDir::Dirs);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(QFileInfo(u.run + "/" + copies.first()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
}

TEST_F(SetupProcess, ExitCodes) {
    const QString dir = u.defaultFolder();
    const QString foreign = u.home + "/theirs";
    writeFile(foreign + "/loomdesk", "not ours");
    auto lock = [&] { return NamedMutex::create(names::hostMutexName, u.run); };

    struct Case {
        const char* name;
        QString program;
        QStringList args;
        bool running;
        int code;
        const char* says;  // on standard error
    };
    const Case cases[] = {
        {"install without a display counts as Cancel", "setup", {}, false, 1, names::installQuestion},
        {"/s is not silent", "setup", {"/s"}, false, 1, names::installQuestion},
        {"silent install while the program runs", "setup", {"/S"}, true, 1, "is running"},
        {"install into a folder that is no installation", "setup", {"/S", "/D=" + foreign}, false, 2, "refusing"},
        {"failure message without a display", "setup", {"/D=" + foreign}, false, 2, names::installFailed},
        {"silent install", "setup", {"/S"}, false, 0, ""},
        {"uninstall without a display counts as Cancel", dir + "/uninstall", {}, false, 1, names::removeQuestion},
        {"silent uninstall while the program runs", dir + "/uninstall", {"/S"}, true, 1, "is running"},
        {"second stage for a missing folder", "uninstall", {"/D=" + u.home + "/nothing-here"}, false, 0,
         names::removed},
        {"second stage for a folder that is no installation", "uninstall", {"/S", "/D=" + foreign}, false, 2,
         "refusing"},
        {"second stage message without a display", "uninstall", {"/D=" + foreign}, false, 2, names::notRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = c.running ? lock() : nullptr;
        const QString program = c.program.startsWith('/') ? c.program : binDir + "/" + c.program;
        const Result r = runProgram(program, c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir + "/loomdesk").isFile()) << "nothing above removed it";
    EXPECT_EQ(readFile(foreign + "/loomdesk"), "not ours");
    EXPECT_EQ(QDir(foreign).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"loomdesk"});
}

TEST_F(SetupProcess, NoLinksMakesNoneAndRemovesNone) {
    const QString dir = u.defaultFolder();
    Result r = setup({"/S", "/NOLINKS"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/loomdesk").isFile());
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(QFileInfo::exists(u.folders().registryFile));

    r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo(menuLink()).isFile());
    r = runProgram(dir + "/uninstall", {"/S", "/NOLINKS"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(waitUntilGone(dir));
    EXPECT_TRUE(QFileInfo(menuLink()).isFile());
    EXPECT_TRUE(QFileInfo(desktopLink()).isFile());
    EXPECT_TRUE(registry().hasKey(names::uninstallKey));
}

TEST_F(SetupProcess, HostileFoldersAreRefusedWithNothingTouched) {
    const SetupFolders f = u.folders();
    writeFile(f.data + "/VelmoraLoomdesk.db", "db");
    writeFile(f.backups + "/Velmora_auto_2024-01-01.db", "backup");
    writeFile(f.desktop + "/letter.txt");
    writeFile(f.documents + "/invoice.pdf");
    writeFile(u.home + "/.bashrc");
    writeFile(u.home + "/only-host/loomdesk", "a file named like the host");
    QDir().mkpath(u.home + "/sub");
    ASSERT_TRUE(QFile::link(u.home, u.root + "/home-link"));
    // An installation whose folder is reached through a link to it.
    ASSERT_EQ(setup({"/S", "/D=" + u.root + "/programs/loom"}).code, 0);
    ASSERT_TRUE(QFile::link(u.root + "/programs/loom", u.root + "/loom-link"));

    const struct {
        const char* name;
        QString folder;
        QString current;  // the folder the program is started in
    } cases[] = {
        {"empty", "", u.home},
        {"root", "/", u.home},
        {"home", u.home, u.root},
        {"home with a trailing slash", u.home + "/", u.root},
        {"home through ..", u.home + "/sub/..", u.root},
        {"home as a relative ..", "..", u.home + "/sub"},
        {"home as a relative .", ".", u.home},
        {"above home", u.home + "/..", u.root},
        {"desktop", f.desktop, u.home},
        {"documents", f.documents, u.home},
        {"data folder", f.data, u.home},
        {"above the data folder", u.home + "/.local/share", u.home},
        {"backup folder", f.backups, u.home},
        {"only a file named like the host", u.home + "/only-host", u.home},
        {"link to home", u.root + "/home-link", u.home},
        {"link to an installation", u.root + "/loom-link", u.home},
    };
    const QStringList before = snapshot(u.root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result un = runProgram(binDir + "/uninstall", {"/S", "/D=" + c.folder}, c.current);
        EXPECT_EQ(un.code, 2) << un.err.toStdString();
        EXPECT_TRUE(un.err.contains("refusing")) << un.err.toStdString();
        const Result in = setup({"/S", "/D=" + c.folder}, c.current);
        EXPECT_EQ(in.code, 2) << in.err.toStdString();
        EXPECT_TRUE(in.err.contains("refusing")) << in.err.toStdString();
        EXPECT_EQ(snapshot(u.root), before);
    }
}

TEST_F(SetupProcess, LinksWorkForAFolderWithBlanksQuotesAndDollars) {
    const QString dir = u.root + "/My Programs/Loom \"desk\" $HOME 100% `x` \\ end";
    Result r = setup({"/S", "/D=" + dir});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const QString& l : {menuLink(), desktopLink()}) {
        SCOPED_TRACE(l.toStdString());
        const QStringList exec = execArguments(desktopKey(l, "Exec"));
        EXPECT_EQ(exec, QStringList{dir + "/loomdesk"});
    }
    const QStringList exec = execArguments(desktopKey(menuLink(), "Exec"));
    ASSERT_FALSE(exec.isEmpty());
    QString workingFolder = desktopKey(menuLink(), "Path");
    workingFolder.replace("\\\\", "\\");
    EXPECT_EQ(workingFolder, dir);
    EXPECT_EQ(desktopKey(menuLink(), "Icon").replace("\\\\", "\\"), dir + "/assets/loomdesk.png");
    QString err;
    EXPECT_TRUE(hostShowsFirstFrame(exec.first(), exec.mid(1), workingFolder, u.env(), &err)) << err.toStdString();

    r = runProgram(dir + "/uninstall", {"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(waitUntilGone(dir));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
}

}  // namespace

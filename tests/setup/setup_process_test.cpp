// The setup and uninstall programs themselves, run as processes for a user
// whose home, data and runtime folders lie in a temporary folder.
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "setup/program_folder.h"
#include "setup/setup_names.h"
#include "setup_fixture.h"

#include <QThread>

namespace {

using namespace setuptest;
namespace names = setupnames;

// A code of -1 means that the process did not exit by itself: it crashed or was killed at the time
// limit. The programs' own codes tested here are 0, 1 and 2, so -1 matches none of them.
struct Result {
    int code = -1;
    QString err;
};

class SetupProcess : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a program that was not built shows
    // up by name and not as a puzzling exit code.
    void SetUp() override {
        for (const char* p : {"setup", "uninstall", "loomdesk"})
            ASSERT_TRUE(QFileInfo(binDir + "/" + p).isExecutable()) << "build the " << p << " target first";
    }
    // The environment is replaced as a whole by the test user's, which is what keeps the programs
    // inside the temporary folders. The working folder is the home folder unless one is given; it
    // matters for relative /D folders.
    Result runProgram(const QString& program, const QStringList& args, const QString& folder = {}) {
        QProcess p;
        p.setProcessEnvironment(u.env());
        p.setWorkingDirectory(folder.isEmpty() ? u.home : folder);
        p.start(program, args);
        Result r;
        // After two minutes the process is killed. The second wait collects it, so that the exit
        // status read below is settled and counts as a crash.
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
    // The manifest an uninstall leaves beside the files it kept, in a snapshot.
    static QString emptyManifest() {
        // A snapshot line is the path, f or d, and the size. The manifest without entries is its
        // header plus one byte, so a header of 20 characters would give "loomdesk.manifest f 21".
        return QStringLiteral("loomdesk.manifest f %1").arg(qstrlen(names::manifestHeader) + 1);
    }
    QString menuLink() const { return link(u.folders().applications); }
    QString desktopLink() const { return link(u.folders().desktop); }
    UserRegistry registry() const { return UserRegistry(u.folders().registryFile); }
    // Waits for the detached second stage of the uninstaller.
    bool waitUntilGone(const QString& path) {
        // The uninstaller's exit code only tells that the first stage ended, so its effects have
        // to be polled for. Pass a path that is to vanish: a folder with kept files stays and
        // would use up the whole 20 seconds.
        const QDeadlineTimer deadline(20000);
        while (QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(100);
        QThread::msleep(300);  // the links and the entry go after the folder
        // Looks again and does not ask the deadline, so a path that went at the last moment still
        // counts as gone.
        return !QFileInfo::exists(path);
    }

    // GoogleTest makes a new fixture object for each test, so each test has its own user and
    // starts without an installation.
    TestUser u;
};

// The stages build on each other: the update needs the installation, the uninstall the files added
// before the update, and the last setup the files the uninstall kept. They cannot be reordered or
// run alone.
TEST_F(SetupProcess, InstallRunUpdateAndUninstallKeepTheDataAndBackups) {
    const QString dir = u.defaultFolder();
    Result r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* f : {"loomdesk", "uninstall", "data/app.so", "assets/loomdesk.png", "loomdesk.manifest"})
        EXPECT_TRUE(QFileInfo(dir + "/" + f).isFile()) << f;
    // Desktops commonly start a link lying on the desktop only if it is marked executable; an
    // entry in the menu needs no such mark.
    EXPECT_TRUE(QFileInfo(desktopLink()).isExecutable());
    EXPECT_TRUE(QFileInfo(menuLink()).isFile());
    // Compares the complete set of values, so an extra one fails as well as a missing one. The
    // uninstall command is in quotes to stay one argument when the folder has blanks.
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
    // The link passes no arguments. A fatal check, because exec.first() below needs an element.
    ASSERT_EQ(exec, QStringList{dir + "/loomdesk"});
    const QString db = u.folders().data + "/VelmoraLoomdesk.db";
    // The host is expected to change into this folder, and a process can only enter a folder that
    // exists.
    QDir().mkpath(u.folders().documents);
    {
        QProcessEnvironment env = u.env();
        env.insert("LOOMDESK_TRACE", "1");
        QProcess host;
        host.setProcessEnvironment(env);
        host.setWorkingDirectory(desktopKey(menuLink(), "Path"));
        host.start(exec.first(), exec.mid(1));
        QString err;
        const QDeadlineTimer deadline(60000);
        // Ends on the text, after 60 seconds, or when the host has ended. The output is collected
        // in err because one read may stop in the middle of the text, say at "first fr".
        while (!err.contains("first frame") && !deadline.hasExpired() && host.state() != QProcess::NotRunning) {
            host.waitForReadyRead(200);
            err += QString::fromUtf8(host.readAllStandardError());
        }
        // If this fails, the test returns and the destructor of QProcess ends the host, so none is
        // left running.
        ASSERT_TRUE(err.contains("first frame")) << err.toStdString();
        EXPECT_TRUE(QFileInfo(db).isFile());
        // Started in its own folder, it works in the documents folder, where
        // the print dialog then proposes to print to a file.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(host.processId())).symLinkTarget(),
                  u.folders().documents);

        // While it runs, silent runs fail at once and change nothing.
        const QStringList before = snapshot(dir);
        r = setup({"/S"});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        r = runProgram(dir + "/uninstall", {"/S"});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        // Gives a second stage that was started by mistake the time to do its damage before the
        // folder is compared.
        QThread::msleep(500);
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_TRUE(QFileInfo(menuLink()).isFile());
        // The host must be gone before the update, which would otherwise end with code 1 as above.
        // As kill leaves it no chance to tidy up, the update also shows that the sign of a running
        // host does not outlive its process.
        host.kill();
        host.waitForFinished(10000);
    }

    // The update replaces the program's files, carries the user's into the
    // new folder and keeps what lies outside it.
    writeFile(u.folders().backups + "/Velmora_auto_2024-01-01.db", "backup");
    // Three files with two fates: the first two are not the program's and must survive, even the
    // one in its data folder, while the changed host is a program file and must be replaced.
    writeFile(dir + "/left-by-hand.txt", "mine");
    writeFile(dir + "/data/Sales Report.pdf", "report");
    writeFile(dir + "/loomdesk", "a host changed by hand");
    // Taken after the host has made its database and before the update, then compared after the
    // update and again after the uninstall.
    const QStringList dataBefore = snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents);
    r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(dir + "/left-by-hand.txt"), "mine");
    EXPECT_EQ(readFile(dir + "/data/Sales Report.pdf"), "report");
    EXPECT_NE(readFile(dir + "/loomdesk"), "a host changed by hand");
    EXPECT_TRUE(notAnInstallation(dir).isEmpty()) << notAnInstallation(dir).toStdString();
    // Hidden entries are listed too, so a folder moved aside or unpacked beside the program folder
    // and then forgotten would show here.
    EXPECT_EQ(QDir(u.home + "/.local/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"velmora-loomdesk"});
    EXPECT_EQ(snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents), dataBefore);

    // The installed uninstaller hands over to its copy in a private folder
    // of the runtime folder, which removes the program's files and keeps
    // the user's.
    r = runProgram(dir + "/uninstall", {"/S"}, dir);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Waits for the menu link and not for the folder, which stays because of the kept files.
    ASSERT_TRUE(waitUntilGone(menuLink())) << "the links go last";
    // The data folder stays only because the report lies in it. The sizes are those of the texts
    // written above: "report" has 6 bytes, "mine" has 4.
    EXPECT_EQ(snapshot(dir), QStringList({"data d 0", "data/Sales Report.pdf f 6", "left-by-hand.txt f 4", emptyManifest()}));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(registry().hasKey(names::uninstallKey));
    EXPECT_EQ(snapshot(u.home + "/.local/share/Velmora") + snapshot(u.folders().documents), dataBefore);
    EXPECT_TRUE(QFileInfo(db).isFile());
    const QStringList copies = QDir(u.run).entryList({QString(names::tempFolderPrefix) + "*"}, QDir::Dirs);
    ASSERT_EQ(copies.size(), 1);
    // Qt keeps one hex digit each for owner, user, group and others, so the mask 0x7777 covers
    // them all. The expected value is 0x7700: full access for the owner, who is also the current
    // user, and none for group and others.
    EXPECT_EQ(QFileInfo(u.run + "/" + copies.first()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);

    // Installing again into the folder with the kept files takes them in.
    r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(notAnInstallation(dir).isEmpty()) << notAnInstallation(dir).toStdString();
    EXPECT_EQ(readFile(dir + "/left-by-hand.txt"), "mine");
    EXPECT_EQ(readFile(dir + "/data/Sales Report.pdf"), "report");
    EXPECT_EQ(QDir(u.home + "/.local/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"velmora-loomdesk"});
}

// Across the table, 0 means done, 1 cancelled or held up by the running program, and 2 a folder
// that was refused.
TEST_F(SetupProcess, ExitCodes) {
    const QString dir = u.defaultFolder();
    const QString foreign = u.home + "/theirs";
    writeFile(foreign + "/loomdesk", "not ours");
    // Holding the host's mutex in the runtime folder makes the programs see a running host without
    // one being started.
    auto lock = [&] { return NamedMutex::create(names::hostMutexName, u.run); };

    struct Case {
        const char* name;
        QString program;
        QStringList args;
        bool running;
        int code;
        // Looked for as a part of the output; an empty text is found in any output and so checks
        // nothing.
        QString says;  // on standard error
    };
    // The order counts, as all rows share one user: "silent install" puts the uninstaller into the
    // default folder, and the rows after it run it from there. Rows that start "uninstall" with /D
    // go straight to the second stage.
    const Case cases[] = {
        {"install without a display counts as Cancel", "setup", {}, false, 1, names::installQuestion},
        {"/s is not silent", "setup", {"/s"}, false, 1, names::installQuestion},
        {"silent install while the program runs", "setup", {"/S"}, true, 1, "is running"},
        {"install into a folder that is no installation", "setup", {"/S", "/D=" + foreign}, false, 2, "refusing"},
        {"refusal without a display names the folder", "setup", {"/D=" + foreign}, false, 2,
         "Installation failed: " + foreign + " holds files that are not an installation of Velmora Loomdesk."},
        {"silent install", "setup", {"/S"}, false, 0, ""},
        {"uninstall without a display counts as Cancel", dir + "/uninstall", {}, false, 1, names::removeQuestion},
        {"silent uninstall while the program runs", dir + "/uninstall", {"/S"}, true, 1, "is running"},
        {"second stage for a missing folder", "uninstall", {"/D=" + u.home + "/nothing-here"}, false, 0,
         names::removed},
        {"second stage for a folder that is no installation", "uninstall", {"/S", "/D=" + foreign}, false, 2,
         "refusing"},
        {"second stage refusal without a display names the folder", "uninstall", {"/D=" + foreign}, false, 2,
         "Nothing was removed: " + foreign + " holds files that are not an installation of Velmora Loomdesk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the mutex is released before the next row runs.
        const auto held = c.running ? lock() : nullptr;
        // A full path is the installed uninstaller; a bare name such as "setup" becomes binDir +
        // "/setup".
        const QString program = c.program.startsWith('/') ? c.program : binDir + "/" + c.program;
        const Result r = runProgram(program, c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir + "/loomdesk").isFile()) << "nothing above removed it";
    EXPECT_EQ(readFile(foreign + "/loomdesk"), "not ours");
    EXPECT_EQ(QDir(foreign).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"loomdesk"});
}

// What a run killed part way leaves is put right by the next setup or
// uninstall: a program moved aside comes back (with the user's files), the
// unpacked and temporary folders go.
TEST_F(SetupProcess, TheNextRunPutsRightWhatAKilledRunLeft) {
    const QString dir = u.defaultFolder();
    const QString opt = u.home + "/.local/opt";
    // Killed between the two renames of an update: no program folder, the
    // old one aside, the new one unpacked.
    auto betweenTheRenames = [&] {
        // A fatal check inside a lambda leaves only the lambda, so the caller has to ask
        // HasFatalFailure afterwards.
        ASSERT_EQ(setup({"/S"}).code, 0);
        writeFile(dir + "/report.pdf", "report");
        ASSERT_TRUE(QDir().rename(dir, dir + ".old-Ab12Cd"));
        // The new program comes from a real setup into a folder beside the first. /NOLINKS leaves
        // the links and the registry entry as the first setup wrote them, for the default folder.
        ASSERT_EQ(setup({"/S", "/NOLINKS", "/D=" + opt + "/staged"}).code, 0);
        ASSERT_TRUE(QDir().rename(opt + "/staged", dir + ".new-Ef34Gh"));
    };
    // Killed after the second rename: the new program in place, the old
    // one aside with the user's file still in it.
    auto afterTheRenames = [&] {
        ASSERT_EQ(setup({"/S"}).code, 0);
        writeFile(dir + "/report.pdf", "report");
        ASSERT_TRUE(QDir().rename(dir, dir + ".old-Ab12Cd"));
        ASSERT_EQ(setup({"/S", "/NOLINKS", "/D=" + opt + "/staged"}).code, 0);
        // The report is now only in the folder set aside, so the next run must fetch it from there
        // before that folder goes.
        ASSERT_TRUE(QDir().rename(opt + "/staged", dir));
    };
    // Killed while unpacking: a half-filled private folder, the archive in
    // the setup's private temporary folder, and an uninstaller's copy.
    auto whileUnpacking = [&] {
        ASSERT_EQ(setup({"/S"}).code, 0);
        writeFile(dir + "/report.pdf", "report");
        writeFile(dir + ".new-Ij56Kl/loomdesk", "half");
        // Gives the folder access for its owner alone, as a private folder has.
        QFile::setPermissions(dir + ".new-Ij56Kl", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(u.run + "/velmora-setup-Mn78Op/payload.zip", "zip");
        writeFile(u.run + "/velmora-uninstall-Qr90St/velmora_uninstall", "copy");
        for (const char* f : {"/velmora-setup-Mn78Op", "/velmora-uninstall-Qr90St"})
            QFile::setPermissions(u.run + f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Killed while the uninstaller removed the program's files: the
    // manifest is still there, some of what it lists is gone.
    auto whileRemoving = [&] {
        // The next run has to accept that files listed in the manifest are already gone, the
        // installed uninstaller among them.
        ASSERT_EQ(setup({"/S"}).code, 0);
        writeFile(dir + "/report.pdf", "report");
        for (const char* f : {"/loomdesk", "/uninstall", "/data/app.so"}) ASSERT_TRUE(QFile::remove(dir + f));
    };
    const struct {
        const char* name;
        // Each lambda has a type of its own; std::function lets them share one table.
        std::function<void()> make;
    } states[] = {
        {"between the renames", betweenTheRenames},
        {"after the renames", afterTheRenames},
        {"while unpacking", whileUnpacking},
        {"while removing", whileRemoving},
    };
    auto leftovers = [&] {
        return QDir(opt).entryList({"*.old-*", "*.new-*"}, QDir::AllEntries | QDir::Hidden) +
               QDir(u.run).entryList({"velmora-setup-*", "velmora-uninstall-*"}, QDir::AllEntries);
    };
    for (const auto& state : states) {
        // Each state is built twice, because the run that repairs it also uses it up.
        for (const bool byUninstall : {false, true}) {
            SCOPED_TRACE(std::string(state.name) + (byUninstall ? ", then uninstall" : ", then setup"));
            // Starts over with empty folders, or leftovers of the last pass would blur this one.
            // The runtime folder is set back to owner-only access, which a newly made folder need
            // not have and a user's runtime folder is expected to have.
            QDir(u.home).removeRecursively();
            QDir(u.run).removeRecursively();
            QDir().mkpath(u.home);
            QDir().mkpath(u.run);
            QFile::setPermissions(u.run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            state.make();
            ASSERT_FALSE(HasFatalFailure());

            if (!byUninstall) {
                const Result r = setup({"/S"});
                ASSERT_EQ(r.code, 0) << r.err.toStdString();
                EXPECT_TRUE(notAnInstallation(dir).isEmpty()) << notAnInstallation(dir).toStdString();
            } else {
                // The second stage by itself, as the installed uninstaller
                // may be the very file that is missing.
                const Result r = runProgram(binDir + "/uninstall", {"/S", "/D=" + dir});
                ASSERT_EQ(r.code, 0) << r.err.toStdString();
                // No waiting is needed, since the second stage was run directly and has ended.
                // After "between the renames" this folder did not even exist before the run, so
                // the old program must have been brought back first.
                EXPECT_EQ(snapshot(dir), QStringList({emptyManifest(), "report.pdf f 6"}));
                EXPECT_FALSE(QFileInfo::exists(menuLink()));
            }
            EXPECT_EQ(readFile(dir + "/report.pdf"), "report");
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
            EXPECT_EQ(QDir(opt).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{"velmora-loomdesk"});
        }
    }
}

TEST_F(SetupProcess, NoLinksMakesNoneAndRemovesNone) {
    const QString dir = u.defaultFolder();
    Result r = setup({"/S", "/NOLINKS"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/loomdesk").isFile());
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    // Without links there is no registry entry either; not even its file is made.
    EXPECT_FALSE(QFileInfo::exists(u.folders().registryFile));

    r = setup({"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo(menuLink()).isFile());
    r = runProgram(dir + "/uninstall", {"/S", "/NOLINKS"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Nothing of the user's lies in the folder, so all of it goes. The extra wait inside also
    // gives the links time to vanish if /NOLINKS got lost on the way to the second stage.
    ASSERT_TRUE(waitUntilGone(dir));
    EXPECT_TRUE(QFileInfo(menuLink()).isFile());
    EXPECT_TRUE(QFileInfo(desktopLink()).isFile());
    EXPECT_TRUE(registry().hasKey(names::uninstallKey));
}

TEST_F(SetupProcess, HostileFoldersAreRefusedWithNothingTouched) {
    const SetupFolders f = u.folders();
    // These files give a wrong removal something to destroy, so that the snapshots would show it.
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
    // The target is a proper installation, so a refusal of this link can only be due to the link
    // itself.
    ASSERT_TRUE(QFile::link(u.root + "/programs/loom", u.root + "/loom-link"));

    const struct {
        const char* name;
        QString folder;
        // Relative folders depend on it: ".." started in the folder sub of the home folder is the
        // home folder itself.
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
    // One snapshot serves all rows, as no run may change anything. A change made by one row
    // therefore makes the rows after it fail too; look at the first failure.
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
    // Path and Icon are plain strings without the quoting of Exec, so only the doubled backslash
    // has to be turned back into one.
    workingFolder.replace("\\\\", "\\");
    EXPECT_EQ(workingFolder, dir);
    EXPECT_EQ(desktopKey(menuLink(), "Icon").replace("\\\\", "\\"), dir + "/assets/loomdesk.png");
    QString err;
    // Goes beyond comparing texts: the host is really started with what the link says.
    EXPECT_TRUE(hostShowsFirstFrame(exec.first(), exec.mid(1), workingFolder, u.env(), &err)) << err.toStdString();

    // The odd name must also survive the handover from the installed uninstaller to its copy.
    r = runProgram(dir + "/uninstall", {"/S"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(waitUntilGone(dir));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
}

}  // namespace

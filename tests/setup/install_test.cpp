// The installer and the uninstaller's second stage run in this process,
// with scripted answers and the user's folders in a temporary folder.
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "setup/program_folder.h"
#include "setup/setup_names.h"
#include "setup/setup_run.h"
#include "setup_fixture.h"

#include <QRegularExpression>

namespace {

using namespace setuptest;
namespace names = setupnames;

// Runs whole installs and uninstall second stages against a temporary user, then checks the exit
// code, the texts shown and what is left on disk. Every test starts with a fresh user, scripted
// answers and one SetupRun that SetUp ties together; install() and the direct runUninstall calls
// take their folders, answers and settings from that run. Tests change its fields between steps,
// and the ui lists carry over within a test, so they are cleared where a step's own texts are
// compared. Snapshots taken before and after a step show what it touched.
class SetupInstall : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on without the
    // built archive.
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(payloadZip).isFile()) << "build the setup target first";
        payload = readFile(payloadZip);
        run.folders = u.folders();
        // The run holds a plain pointer; ui is declared before run, so it is destroyed after it.
        run.ui = &ui;
        // Silent is the starting state, so a test that scripts answers has to switch it off first.
        run.silent = true;
        run.retryPauseMs = 10;
        // Nothing is launched: a start is recorded as program, joined arguments and working
        // folder, and reported as successful.
        run.start = [this](const QString& program, const QStringList& args, const QString& folder) {
            started << QStringList{program, args.join(' '), folder};
            return true;
        };
    }
    int install(const QByteArray& bytes, const QString& folder) { return runInstall(run, bytes, folder); }
    // Program folders beside the target that an unfinished update left.
    QStringList leftovers() const {
        // Looks beside the default target and in u.run, which folders() also hands out as the
        // temporary folder. A name such as velmora-loomdesk.new-1 matches, the plain
        // velmora-loomdesk does not.
        return QDir(u.home + "/.local/opt").entryList(QStringList{"*.new-*", "*.old-*"}, QDir::AllEntries | QDir::Hidden) +
               QDir(u.run).entryList(QStringList{"velmora-setup-*"}, QDir::AllEntries);
    }
    // The counter is raised before use, so the first archive is payload-1.zip and a later call
    // does not overwrite it. The archives lie directly in u.root, where neither leftovers() nor a
    // snapshot of the home folder sees them. EXPECT is used because ASSERT returns without a value
    // and would not compile here.
    QByteArray zipOf(const QList<Member>& members) {
        const QString path = u.root + "/payload-" + QString::number(++zips) + ".zip";
        EXPECT_TRUE(writeZip(path, members));
        return readFile(path);
    }

    TestUser u;
    ScriptedUi ui;
    SetupRun run;
    QByteArray payload;
    QList<QStringList> started;
    int zips = 0;
};

TEST_F(SetupInstall, ARunningCopyIsAskedToCloseUntilItIsGone) {
    // The test holds the host's mutex itself, in the runtime folder the run uses, and that is
    // enough for hostRunning to report a running copy.
    auto lock = NamedMutex::create(names::hostMutexName, u.run);
    ASSERT_EQ(lock->state(), NamedMutex::State::created);
    EXPECT_TRUE(hostRunning(run));

    run.silent = false;
    // One answer more than needed: exactly two questions then show that the loop ended because the
    // copy was gone, not because the script ran out.
    ui.answers = {SetupUi::Answer::ok, SetupUi::Answer::ok, SetupUi::Answer::ok};
    ui.onAsk = [&](const QString&) {
        // A question is added to asked before onAsk runs, so size 1 keeps the lock and the first
        // OK leads to a second question; at size 2 the lock goes and the second OK succeeds.
        if (ui.asked.size() == 2) lock.reset();  // closed before the second OK
    };
    EXPECT_TRUE(closeRunningCopy(run));
    EXPECT_EQ(ui.asked, QStringList({names::closeRunning, names::closeRunning}));
    EXPECT_FALSE(hostRunning(run));

    lock = NamedMutex::create(names::hostMutexName, u.run);
    ui.asked.clear();
    // The callback has to go before the next round, or it would release the new lock at the second
    // question and the Cancel would not be what ends the loop.
    ui.onAsk = nullptr;
    ui.answers = {SetupUi::Answer::ok, SetupUi::Answer::cancel};
    EXPECT_FALSE(closeRunningCopy(run));
    EXPECT_EQ(ui.asked.size(), 2);

    ui.asked.clear();
    run.silent = true;
    EXPECT_FALSE(closeRunningCopy(run)) << "a silent run fails at once";
    EXPECT_TRUE(ui.asked.isEmpty());
    // The lock is still held and the run still silent, so the whole install is declined before it
    // creates the target folder.
    EXPECT_EQ(install(payload, u.defaultFolder()), exitDeclined);
    EXPECT_FALSE(QFileInfo::exists(u.defaultFolder()));
}

TEST_F(SetupInstall, QuestionsDecideAndTheProgramStartsOnlyWhenAsked) {
    run.silent = false;
    ui.answers = {SetupUi::Answer::cancel};
    EXPECT_EQ(install(payload, u.defaultFolder()), exitDeclined);
    EXPECT_EQ(ui.asked, QStringList{names::installQuestion});
    EXPECT_FALSE(QFileInfo::exists(u.defaultFolder()));

    ui.asked.clear();
    // The second answer belongs to the question asked after a successful install; No still ends in
    // exitDone, only without a start.
    ui.answers = {SetupUi::Answer::ok, SetupUi::Answer::no};
    EXPECT_EQ(install(payload, u.defaultFolder()), exitDone);
    EXPECT_EQ(ui.asked, QStringList({names::installQuestion, names::installedQuestion}));
    EXPECT_TRUE(started.isEmpty());

    // This installs over the copy from the step before, so it also covers a successful update,
    // whose replaced files must not show up in leftovers().
    ui.answers = {SetupUi::Answer::ok, SetupUi::Answer::yes};
    EXPECT_EQ(install(payload, u.defaultFolder()), exitDone);
    // The recorder was empty before this step, so the single entry comes from the Yes. Its middle
    // element is empty because the program gets no arguments.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QStringList({u.defaultFolder() + "/loomdesk", "", u.defaultFolder()}));
    EXPECT_TRUE(ui.told.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(SetupInstall, AFailedUpdateLeavesTheOldProgramWorking) {
    ASSERT_EQ(install(payload, u.defaultFolder()), exitDone) << ui.notes.join('\n').toStdString();
    const QStringList before = snapshot(u.defaultFolder());
    const QByteArray hostBefore = readFile(u.defaultFolder() + "/loomdesk");

    // The edits below go by position in programMembers(): 0 is the host and 3 is data/app.so.
    // Reordering that list would silently change what these cases test.
    QList<Member> noHost = programMembers();
    noHost.removeAt(0);
    QList<Member> brokenModule = programMembers();
    brokenModule[3].content = "not a shared library";
    QList<Member> climbing = programMembers();
    // From the target, data/.. is the target itself, the next .. is .local/opt and the last is
    // .local, so the file would land in .local/escaped. The check on the home folder covers one
    // level more.
    climbing.insert(2, {"./data/../../../escaped", "x"});
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {
        {"no host", zipOf(noHost)},
        {"module does not load", zipOf(brokenModule)},
        {"member climbs out", zipOf(climbing)},
        {"not an archive", QByteArray("PK but nothing more")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.notes.clear();
        // The failure text is compared, so the run has to talk; the one OK answers the install
        // question.
        run.silent = false;
        ui.answers = {SetupUi::Answer::ok};
        EXPECT_EQ(install(c.payload, u.defaultFolder()), exitFailed);
        EXPECT_EQ(ui.told, QStringList{names::installFailed});
        EXPECT_FALSE(ui.notes.isEmpty());
        ui.told.clear();
        EXPECT_EQ(snapshot(u.defaultFolder()), before);
        // A snapshot holds names, kinds and sizes, so a host replaced by another of the same
        // length would pass it; the bytes are compared as well.
        EXPECT_EQ(readFile(u.defaultFolder() + "/loomdesk"), hostBefore);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(u.home + "/.local/escaped"));
        EXPECT_FALSE(QFileInfo::exists(u.home + "/escaped"));
    }
    QString err;
    // Equal files are not yet a working program, so the kept host is started as a real process and
    // has to draw a frame.
    EXPECT_TRUE(hostShowsFirstFrame(u.defaultFolder() + "/loomdesk", {}, u.defaultFolder(), u.env(), &err))
        << err.toStdString();
}

TEST_F(SetupInstall, AnExistingFolderIsFilledOnlyWhenEmptyOrInstalled) {
    const QString foreign = u.home + "/.local/opt/foreign";
    // The file has the host's name but there is no manifest, so the name alone must not make the
    // folder pass as an installation.
    writeFile(foreign + "/loomdesk", "someone else's program");
    writeFile(foreign + "/readme.txt", "theirs");
    // The whole home folder is compared, so a refused install may not leave links or a registry
    // entry either.
    const QStringList before = snapshot(u.home);
    EXPECT_EQ(install(payload, foreign), exitFailed);
    EXPECT_EQ(snapshot(u.home), before);

    const QString empty = u.home + "/.local/opt/empty";
    QDir().mkpath(empty);
    EXPECT_EQ(install(payload, empty), exitDone);
    EXPECT_TRUE(notAnInstallation(empty).isEmpty());
}

// The archive and the unpacked files never take a name that may be in use:
// files beside the target named like them stay as they are.
TEST_F(SetupInstall, NamesBesideTheTargetAreNotWrittenOver) {
    const QString dir = u.defaultFolder();
    writeFile(dir + ".zip", "the user's archive");
    writeFile(dir + ".new/notes.txt", "the user's notes");
    QDir().mkpath(u.root + "/elsewhere");
    // The link dangles on purpose: writing to payload.zip through it would create victim, and the
    // snapshot of elsewhere would no longer be empty.
    ASSERT_TRUE(QFile::link(u.root + "/elsewhere/victim", run.folders.temp + "/payload.zip"));
    const QStringList before = snapshot(u.home + "/.local/opt") + snapshot(u.root + "/elsewhere");
    ASSERT_EQ(install(payload, dir), exitDone);
    // The filter keeps names that continue with a dot, such as "velmora-loomdesk.zip f 18", and
    // drops the new program folder, whose lines go on with a blank or a slash. An unfinished
    // velmora-loomdesk.new-1 would stay in the list and fail the comparison.
    EXPECT_EQ(snapshot(u.home + "/.local/opt").filter(QRegularExpression("^velmora-loomdesk\\.")) +
                  snapshot(u.root + "/elsewhere"),
              before);
    EXPECT_TRUE(notAnInstallation(dir).isEmpty());
}

TEST_F(SetupInstall, SecondStageRemovesTheFolderAndOnlyItsOwnLinks) {
    // This folder is not created at any point, which is what the first uninstall below relies on.
    const QString other = u.home + "/.local/opt/other";
    ASSERT_EQ(install(payload, u.defaultFolder()), exitDone);
    const QStringList links = linkPaths(run.folders);
    ASSERT_EQ(links.size(), 2);
    for (const QString& l : links) ASSERT_TRUE(QFileInfo(l).isFile()) << l.toStdString();
    UserRegistry registry(run.folders.registryFile);
    ASSERT_TRUE(registry.hasKey(names::uninstallKey));

    // A second stage for a folder that is not there: "removed", and the
    // links and entry of the installed program stay.
    ui.told.clear();
    run.silent = false;
    EXPECT_EQ(runUninstall(run, "/unused", other), exitDone);
    EXPECT_EQ(ui.told, QStringList{names::removed});
    for (const QString& l : links) EXPECT_TRUE(QFileInfo(l).isFile());
    EXPECT_TRUE(registry.hasKey(names::uninstallKey));

    // Data and backups beside it stay.
    writeFile(run.folders.data + "/VelmoraLoomdesk.db", "db");
    writeFile(run.folders.backups + "/Velmora_auto_2024-01-01.db", "backup");
    const QStringList kept = snapshot(u.home + "/.local/share/Velmora") + snapshot(run.folders.documents);

    ui.told.clear();
    // The trailing slash must not stop the folder from being recognised as the one the links and
    // the registry entry belong to.
    EXPECT_EQ(runUninstall(run, "/unused", u.defaultFolder() + "/"), exitDone);
    EXPECT_EQ(ui.told, QStringList{names::removed});
    EXPECT_FALSE(QFileInfo::exists(u.defaultFolder()));
    for (const QString& l : links) EXPECT_FALSE(QFileInfo::exists(l));
    EXPECT_FALSE(registry.hasKey(names::uninstallKey));
    EXPECT_EQ(snapshot(u.home + "/.local/share/Velmora") + snapshot(run.folders.documents), kept);
}

TEST_F(SetupInstall, SecondStageWithoutLinksLeavesThemAndRefusalsNeedNoRetries) {
    ASSERT_EQ(install(payload, u.defaultFolder()), exitDone);
    // With links off the program folder still goes, but the desktop entries and the uninstall key
    // are left alone.
    run.links = false;
    EXPECT_EQ(runUninstall(run, "/unused", u.defaultFolder()), exitDone);
    EXPECT_FALSE(QFileInfo::exists(u.defaultFolder()));
    for (const QString& l : linkPaths(run.folders)) EXPECT_TRUE(QFileInfo(l).isFile());
    EXPECT_TRUE(UserRegistry(run.folders.registryFile).hasKey(names::uninstallKey));

    // A refused folder fails at once: 20 tries of a slow pause would take
    // minutes.
    run.retryPauseMs = 60000;
    writeFile(u.home + "/keep.txt");
    // The snapshot covers all of u.root, so it would show a loss in the home folder as well as
    // anything new beside it.
    const QStringList before = snapshot(u.root);
    ui.notes.clear();
    EXPECT_EQ(runUninstall(run, "/unused", u.home), exitFailed);
    EXPECT_EQ(snapshot(u.root), before);
    ASSERT_FALSE(ui.notes.isEmpty());
    EXPECT_TRUE(ui.notes.first().contains("refusing")) << ui.notes.first().toStdString();
}

TEST_F(SetupInstall, SecondStageRemovesOnlyTheInstalledFilesAndSaysWhichWereKept) {
    const QString dir = u.defaultFolder();
    const QString outside = u.root + "/outside";
    // This name matters once assets is replaced by a link to this folder: removing
    // assets/loomdesk.png through that link would delete this file.
    writeFile(outside + "/loomdesk.png", "not the program's");
    writeFile(outside + "/keep.txt", "keep");
    const QStringList outsideBefore = snapshot(outside);

    ASSERT_EQ(install(payload, dir), exitDone);
    writeFile(dir + "/Daybook.pdf", "report");
    writeFile(dir + "/data/notes.txt", "notes");
    writeFile(dir + "/My Reports/jan.pdf", "jan");
    ASSERT_TRUE(QFile::link(outside, dir + "/data/to-outside"));
    run.silent = false;
    ui.told.clear();
    // Files the setup did not install are no failure: they are kept, listed in the message, and
    // the result is still exitDone.
    EXPECT_EQ(runUninstall(run, "/unused", dir), exitDone);
    ASSERT_EQ(ui.told.size(), 1);
    // The kept files come sorted with capitals first, as paths relative to the folder. The link is
    // listed like a file, while folders and the remaining manifest are not mentioned.
    EXPECT_EQ(ui.told.first(), QString(names::removed) + "\n\nThese files in " + dir +
                                   " were not installed by the setup and were kept:\n"
                                   "Daybook.pdf\nMy Reports/jan.pdf\ndata/notes.txt\ndata/to-outside");
    // The manifest is down to its header and one newline, so it lists nothing any more. The link's
    // size is the length of its target path, because snapshot() uses lstat.
    EXPECT_EQ(snapshot(dir), QStringList({"Daybook.pdf f 6", "My Reports d 0", "My Reports/jan.pdf f 3", "data d 0",
                                          "data/notes.txt f 5",
                                          QStringLiteral("data/to-outside l %1").arg(outside.toUtf8().size()),
                                          QStringLiteral("loomdesk.manifest f %1").arg(qstrlen(names::manifestHeader) + 1)}));
    EXPECT_EQ(snapshot(outside), outsideBefore);
    for (const QString& l : linkPaths(run.folders)) EXPECT_FALSE(QFileInfo::exists(l));

    // A listed folder replaced by a link: nothing is removed through it,
    // and the message names the folder and what stayed.
    run.silent = true;
    ASSERT_EQ(install(payload, u.root + "/second"), exitDone) << ui.notes.join("\n").toStdString();
    run.silent = false;
    QDir(u.root + "/second/assets").removeRecursively();
    ASSERT_TRUE(QFile::link(outside, u.root + "/second/assets"));
    ui.told.clear();
    run.removeTries = 2;
    // Unlike a stray file, a listed folder that cannot be removed as expected makes the whole run
    // fail.
    EXPECT_EQ(runUninstall(run, "/unused", u.root + "/second"), exitFailed);
    ASSERT_EQ(ui.told.size(), 1);
    EXPECT_TRUE(ui.told.first().startsWith(QString(names::notRemoved) + "\n\nIn " + u.root + "/second:\nassets/"))
        << ui.told.first().toStdString();
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

TEST_F(SetupInstall, RefusalsNameTheFolderAndWhy) {
    const QString foreign = u.home + "/.local/opt/foreign";
    writeFile(foreign + "/readme.txt", "theirs");
    // The folder is made but left empty. An empty folder is otherwise accepted as a target, so the
    // refusal can only come from its being the documents folder.
    QDir().mkpath(run.folders.documents);
    const struct {
        const char* name;
        std::function<int()> runIt;
        QString told;
    } cases[] = {
        {"install into the documents folder", [&] { return install(payload, run.folders.documents); },
         "Installation failed: " + run.folders.documents + " is the documents folder."},
        {"install over other files", [&] { return install(payload, foreign); },
         "Installation failed: " + foreign + " holds files that are not an installation of Velmora Loomdesk."},
        {"install while another setup runs",
         [&] {
             // The mutex lives until the lambda returns, so it is held for the whole of
             // runInstall.
             const auto other = NamedMutex::create(names::setupMutexName, u.run);
             return install(payload, u.defaultFolder());
         },
         "Installation failed: another setup or uninstall of Velmora Loomdesk is running."},
        {"remove the home folder", [&] { return runUninstall(run, "/unused", u.home); },
         "Nothing was removed: " + u.home + " is the home folder."},
        {"remove other files", [&] { return runUninstall(run, "/unused", foreign); },
         "Nothing was removed: " + foreign + " holds files that are not an installation of Velmora Loomdesk."},
    };
    run.silent = false;
    run.removeTries = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.told.clear();
        ui.notes.clear();
        // Assigned anew for each row, so an answer that one case leaves unused does not reach the
        // next.
        ui.answers = {SetupUi::Answer::ok};
        EXPECT_EQ(c.runIt(), exitFailed);
        EXPECT_EQ(ui.told, QStringList{c.told});
        ASSERT_FALSE(ui.notes.isEmpty());
        EXPECT_TRUE(ui.notes.first().startsWith("refusing")) << ui.notes.first().toStdString();
    }
    EXPECT_EQ(readFile(foreign + "/readme.txt"), "theirs");
    EXPECT_FALSE(QFileInfo::exists(u.defaultFolder()));
}

}  // namespace

// What counts as an installed program folder, and removing one.
#include "setup/program_folder.h"
#include "setup/setup_names.h"
#include "setup_fixture.h"

namespace {

using namespace setuptest;

// Tests what is accepted as an installed folder and how folders and files are removed or created
// without following links. makeInstalled builds the smallest folder that passes: a host, a module
// and a manifest naming both. The table test starts most cases from it and spoils one thing, so a
// rejection points to that one rule. The removal tests add links that lead outside and compare
// snapshots of the places they lead to.
void makeInstalled(const QString& dir) {
    writeFile(dir + "/loomdesk", "host");
    writeFile(dir + "/data/app.so", "module");
    // The trailing slash marks a folder entry. A failing ASSERT leaves just this helper, and the
    // calling test goes on.
    ASSERT_TRUE(writeManifest(dir, {"loomdesk", "data/", "data/app.so"}));
}

TEST(SetupProgramFolder, OnlyAFolderWithTheManifestAndTheProgramCountsAsInstalled) {
    TestUser u;
    const QString header = setupnames::manifestHeader;
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool installed;
    } cases[] = {
        {"installed", [](const QString& d) { makeInstalled(d); }, true},
        {"only a file named like the host", [](const QString& d) { writeFile(d + "/loomdesk"); }, false},
        {"host and module without manifest",
         [](const QString& d) {
             writeFile(d + "/loomdesk");
             writeFile(d + "/data/app.so");
         },
         false},
        {"manifest of someone else",
         [](const QString& d) {
             makeInstalled(d);
             QFile::remove(d + "/loomdesk.manifest");
             // Both files are listed, so the missing header line is the only thing wrong.
             writeFile(d + "/loomdesk.manifest", "loomdesk\ndata/app.so\n");
         },
         false},
        {"manifest not listing the module",
         [&](const QString& d) {
             makeInstalled(d);
             QFile::remove(d + "/loomdesk.manifest");
             // The header is right and the module is on disk; it is rejected because the list does
             // not name the module.
             writeFile(d + "/loomdesk.manifest", (header + "\nloomdesk\n").toUtf8());
         },
         false},
        {"module missing",
         [](const QString& d) {
             makeInstalled(d);
             QFile::remove(d + "/data/app.so");
         },
         false},
        {"host is a link",
         [&](const QString& d) {
             makeInstalled(d);
             QFile::remove(d + "/loomdesk");
             // The link gets an existing file as its target, so the host is rejected for being a
             // link and not for being absent.
             writeFile(u.root + "/elsewhere/loomdesk");
             QFile::link(u.root + "/elsewhere/loomdesk", d + "/loomdesk");
         },
         false},
        {"data is a link",
         [&](const QString& d) {
             makeInstalled(d);
             QDir(d + "/data").removeRecursively();
             // data/app.so still resolves to a real file through the link, so checking that path
             // alone would accept the folder.
             writeFile(u.root + "/elsewhere/data/app.so");
             QFile::link(u.root + "/elsewhere/data", d + "/data");
         },
         false},
        {"manifest is a link",
         [&](const QString& d) {
             makeInstalled(d);
             // The manifest keeps its contents and is moved outside, under a name taken from the
             // case's folder; only its being a link is wrong.
             QFile::rename(d + "/loomdesk.manifest", u.root + "/manifest-" + QFileInfo(d).fileName());
             QFile::link(u.root + "/manifest-" + QFileInfo(d).fileName(), d + "/loomdesk.manifest");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is the distance of c from the start of the array, case-0 for the first row.
        // This works only while c is a reference to the element, not a copy.
        const QString dir = u.root + "/case-" + QString::number(&c - cases);
        QDir().mkpath(dir);
        c.make(dir);
        const QString why = notAnInstallation(dir);
        // An empty text means installed; otherwise it is the reason, which is printed if the
        // verdict is wrong.
        EXPECT_EQ(why.isEmpty(), c.installed) << why.toStdString();
    }
}

TEST(SetupProgramFolder, RemovalTakesLinksAsLinksAndNeverFollowsThem) {
    TestUser u;
    const QString outside = u.root + "/outside";
    writeFile(outside + "/keep.txt", "keep");
    writeFile(outside + "/sub/deep.txt", "deep");
    const QStringList outsideBefore = snapshot(outside);

    const QString dir = u.root + "/prog";
    makeInstalled(dir);
    // This file is not in the manifest: removeTree takes the whole tree without regard to the
    // list.
    writeFile(dir + "/data/nested/more.txt");
    ASSERT_TRUE(QFile::link(outside, dir + "/data/to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", dir + "/keep-link"));
    // QFileInfo::exists is false for a dangling link, so a removal that asked it first would leave
    // the link behind and the folder could not go.
    ASSERT_TRUE(QFile::link(u.root + "/missing", dir + "/dangling"));
    // This link sits two levels down, so the rule has to hold throughout the descent and not only
    // at the top.
    ASSERT_TRUE(QFile::link(u.home, dir + "/data/nested/home"));
    writeFile(u.home + "/mine.txt", "mine");

    EXPECT_TRUE(removeTree(dir));
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(snapshot(outside), outsideBefore);
    EXPECT_EQ(readFile(u.home + "/mine.txt"), "mine");
    EXPECT_TRUE(removeTree(dir)) << "a missing folder counts as removed";
}

TEST(SetupProgramFolder, AFolderThatIsALinkIsNotRemoved) {
    TestUser u;
    makeInstalled(u.root + "/real");
    ASSERT_TRUE(QFile::link(u.root + "/real", u.root + "/link"));
    const QStringList before = snapshot(u.root);
    // Links inside a tree are removed, but a link given as the tree itself is refused, and both it
    // and its target stay.
    EXPECT_FALSE(removeTree(u.root + "/link"));
    EXPECT_EQ(snapshot(u.root), before);
}

TEST(SetupProgramFolder, NewFilesNeverReplaceOrFollowWhatIsThere) {
    TestUser u;
    writeFile(u.root + "/there", "old");
    // The target does not exist, so an ordinary create would follow the link and make the file
    // there.
    ASSERT_TRUE(QFile::link(u.root + "/target", u.root + "/link"));
    EXPECT_FALSE(writeNewFile(u.root + "/there", "new", 3, 0600));
    EXPECT_FALSE(writeNewFile(u.root + "/link", "new", 3, 0600));
    EXPECT_EQ(readFile(u.root + "/there"), "old");
    EXPECT_FALSE(QFileInfo::exists(u.root + "/target"));
    ASSERT_TRUE(writeNewFile(u.root + "/fresh", "new", 3, 0600));
    // Mode 0600 shows up in Qt's flags as 0x6600, the owner's read and write bits given twice;
    // group and others get nothing.
    EXPECT_EQ(QFileInfo(u.root + "/fresh").permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(SetupProgramFolder, UniqueFoldersArePrivate) {
    TestUser u;
    const QString a = makeUniqueFolder(u.run + "/velmora-uninstall-");
    // The same prefix is used again while the first folder still exists, so the second call has to
    // find another name.
    const QString b = makeUniqueFolder(u.run + "/velmora-uninstall-");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("velmora-uninstall-"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(a).constData(), &st), 0);
    // All nine permission bits are compared, so the folder must be open to its owner and closed to
    // everyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace

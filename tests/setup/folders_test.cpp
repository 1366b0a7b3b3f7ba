// Which folders the setup may fill or remove.
#include "data/app_db.h"
#include "main/entry.h"
#include "setup/setup_names.h"
#include "setup_fixture.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

using namespace setuptest;

// Relative text is joined to the current folder and then cleaned. A ".." at the root stays at the
// root: from /home/u, "../../.." uses two steps to reach "/" and the third changes nothing. Empty
// text stays empty instead of turning into the current folder.
TEST(SetupFolders, FolderTextIsMadeAbsoluteAndClean) {
    const struct {
        const char* text;
        const char* current;
        const char* expected;
    } cases[] = {
        {"", "/home/u", ""},
        {"/opt/loom/", "/home/u", "/opt/loom"},
        {"/opt//loom/./x/..", "/home/u", "/opt/loom"},
        {"programs/loom", "/home/u", "/home/u/programs/loom"},
        {"..", "/home/u/sub", "/home/u"},
        {"../../..", "/home/u", "/"},
        {"/..", "/home/u", "/"},
        {"/../../home/u", "/", "/home/u"},
        {"../../../../etc", "/home/u", "/etc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(absoluteFolder(c.text, c.current), QString(c.expected));
    }
}

// Refusal covers a guarded folder and what lies above it, not what lies below: the documents
// folder is refused, but Programs/Loom inside it is accepted. Links are followed for this
// comparison, so another path to the same place gives the same answer.
TEST(SetupFolders, UsersFoldersAndEveryFolderAboveThemAreRefused) {
    TestUser u;
    const SetupFolders f = u.folders();
    for (const QString& d : {f.desktop, f.downloads, f.data}) QDir().mkpath(d);
    // The documents folder lies elsewhere and is reached through a link.
    QDir().mkpath(u.root + "/disk/Docs");
    // QFile::link takes the target first and the link's name second, and fails if that name
    // already exists. This is why the loop above doesn't create the documents folder.
    ASSERT_TRUE(QFile::link(u.root + "/disk/Docs", f.documents));
    QDir().mkpath(f.backups);
    ASSERT_TRUE(QFile::link(f.home, u.root + "/linkToHome"));
    ASSERT_TRUE(QFile::link(f.home + "/.local", u.root + "/linkToLocal"));
    QDir().mkpath(f.home + "/.local/opt");
    // Used in two ways: as the chosen folder itself the link is refused, though its target is
    // accepted, while a folder below it is allowed.
    ASSERT_TRUE(QFile::link(f.home + "/.local/opt", u.root + "/optLink"));
    writeFile(f.home + "/notes.txt");

    const struct {
        const char* name;
        QString folder;
        bool refused;
    } cases[] = {
        {"nothing", "", true},
        {"root", "/", true},
        {"home", f.home, true},
        {"above home", u.root, true},
        {"desktop", f.desktop, true},
        {"documents", f.documents, true},
        {"the real documents folder behind the link", u.root + "/disk/Docs", true},
        {"above the real documents folder", u.root + "/disk", true},
        {"downloads", f.downloads, true},
        {"data folder", f.data, true},
        {"above the data folder", f.home + "/.local/share", true},
        {"backup folder", f.backups, true},
        {"link to home", u.root + "/linkToHome", true},
        {"a link as the folder itself", u.root + "/optLink", true},
        {"link to a folder above the data", u.root + "/linkToLocal", true},
        {"a file", f.home + "/notes.txt", true},
        {"default program folder", u.defaultFolder(), false},
        {"below a linked parent", u.root + "/optLink/velmora-loomdesk", false},
        {"below the documents folder", f.documents + "/Programs/Loom", false},
        {"existing folder of its own", f.home + "/.local/opt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = refusalOf(c.folder, f);
        // refusalOf answers with the reason as text, empty when the folder may be used. On a
        // mismatch that reason is printed.
        EXPECT_EQ(!why.isEmpty(), c.refused) << why.toStdString();
    }
}

TEST(SetupFolders, TheBackupFolderChosenInTheDatabaseIsGuardedToo) {
    TestUser u;
    const SetupFolders f = u.folders();
    // The lookup must cope with a data folder that has no database, as on a first install, and
    // give an empty text.
    EXPECT_TRUE(f.chosenBackupFolder().isEmpty()) << "no database yet";
    EXPECT_TRUE(refusalOf(u.defaultFolder(), f).isEmpty());

    QDir().mkpath(f.data);
    {
        // The inner block closes the database before the setup's own lookup reads the setting from
        // the file.
        auto db = AppDb::open(f.data + "/" + setupnames::databaseFileName);
        db->setSetting("backup_folder", u.defaultFolder() + "/backups");
    }
    EXPECT_EQ(f.chosenBackupFolder(), u.defaultFolder() + "/backups");
    // The same folder was accepted a moment ago. Now the stored backup folder lies inside it,
    // which makes it a folder above a guarded one.
    EXPECT_FALSE(refusalOf(u.defaultFolder(), f).isEmpty()) << "the program folder would hold the backups";
    EXPECT_TRUE(refusalOf(f.home + "/.local/opt/other", f).isEmpty());
}

// The setup guards the folders the application really uses.
TEST(SetupFolders, NamesMatchTheApplication) {
    // The setup and the application each define these names, so the texts are compared; a change
    // on one side alone would leave the setup looking for the wrong file.
    EXPECT_STREQ(setupnames::databaseFileName, databaseFileName);
    EXPECT_STREQ(setupnames::backupFolderName, backupFolderName);
    TestUser u;
    qputenv("HOME", u.home.toUtf8());
    qputenv("XDG_RUNTIME_DIR", u.run.toUtf8());
    // Set to a place other than the default below the home folder, so both sides must take it from
    // the environment to agree.
    qputenv("XDG_DATA_HOME", (u.home + "/share").toUtf8());
    // Qt appends the organization and application names to the data location, so both have to be
    // set before it is asked for.
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("loomdesk");
    EXPECT_EQ(SetupFolders::fromSystem().data, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

}  // namespace

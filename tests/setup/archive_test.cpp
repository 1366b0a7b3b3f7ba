// Unpacking the payload: only plain files and folders, only inside the
// target folder.
#include "setup/payload_archive.h"
#include "setup_fixture.h"

namespace {

using namespace setuptest;

// Permissions are reduced, not copied: 04777 becomes 0755, losing the set-user-id bit and write
// access for group and others, and 0666 becomes 0644.
TEST(SetupArchive, UnpacksFilesAndFoldersWithPlainModes) {
    TestUser u;
    const QString zip = u.root + "/good.zip";
    ASSERT_TRUE(writeZip(zip, {
                                  {"./", {}, 0755, Member::folder},
                                  {"./run.sh", "#!/bin/sh\n", 04777},
                                  {"./data/", {}, 0700, Member::folder},
                                  {"./data/notes.txt", "notes", 0666},
                                  {"assets//icon.png", "png", 0600},
                              }));
    const QString out = u.root + "/out";
    QDir().mkpath(out);
    const Extraction x = extractArchive(zip, out);
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    // The listed names are the normalized ones, in archive order. The "./" member stands for the
    // target itself and isn't listed, and assets/ is created for its file though the archive has
    // no member for it.
    EXPECT_EQ(x.entries, QStringList({"run.sh", "data/", "data/notes.txt", "assets/icon.png"}));
    EXPECT_EQ(readFile(out + "/data/notes.txt"), "notes");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(out + "/run.sh").constData(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits in the comparison; 0777 would hide a
    // leftover 04000.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "no set-id or world-writable bits";
    ASSERT_EQ(::lstat(QFile::encodeName(out + "/data/notes.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(SetupArchive, MembersThatClimbOutOrAreNoPlainFilesFailTheWholeExtraction) {
    TestUser u;
    QDir().mkpath(u.root + "/outside");
    const struct {
        const char* name;
        Member bad;
    } cases[] = {
        {"parent folder", {"../escaped.txt", "x"}},
        {"parent inside the path", {"./data/../../escaped.txt", "x"}},
        {"absolute path", {u.root + "/outside/escaped.txt", "x"}},
        {"symbolic link out", {"./data/out", {}, 0777, Member::symlink, u.root + "/outside"}},
        {"relative symbolic link", {"./up", {}, 0777, Member::symlink, "../outside"}},
        {"device", {"./tty", {}, 0666, Member::device}},
        {"control character", {"./line\nbreak", "x"}},
        {"given twice", {"./data/a.txt", "again"}},
    };
    writeFile(u.root + "/outside/victim", "victim");
    // Taken before the first case and compared after each one, so a changed, added or removed
    // entry in the outside folder shows up, not just the escaped file.
    const QStringList outsideBefore = snapshot(u.root + "/outside");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = u.root + "/bad.zip";
        QFile::remove(zip);
        // A good member before and one after the bad one.
        ASSERT_TRUE(writeZip(zip, {{"./data/a.txt", "a"}, c.bad, {"./z.txt", "z"}}));
        // The loop variable is a reference into the array, so its distance from the start is the
        // case number. Each case unpacks into a fresh folder, out-0, out-1 and so on.
        const QString out = u.root + "/out-" + QString::number(&c - cases);
        QDir().mkpath(out);
        const Extraction x = extractArchive(zip, out);
        EXPECT_FALSE(x.ok);
        EXPECT_FALSE(x.error.isEmpty());
        // z.txt follows the bad member in the archive, so its absence proves that extraction
        // stopped there. The good member before it may already have been written.
        EXPECT_FALSE(QFileInfo::exists(out + "/z.txt")) << "extraction went on past the bad member";
        // Both parent-folder cases would land here: one step up from out-0 or out-1 is the user's
        // root.
        EXPECT_FALSE(QFileInfo::exists(u.root + "/escaped.txt"));
        EXPECT_EQ(snapshot(u.root + "/outside"), outsideBefore);
        for (const QString& entry : snapshot(out)) EXPECT_FALSE(entry.contains(" l ")) << entry.toStdString();
    }
}

// An empty result means the name is refused. A ".." part is never resolved, so even "a/..", which
// stays inside the target, is refused, while "./" gives "." for the target folder.
TEST(SetupArchive, MemberPaths) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"./loomdesk", "loomdesk"}, {"data/app.so", "data/app.so"}, {"./", "."},
        {"a/./b//c", "a/b/c"},      {"../x", ""},                   {"a/../../x", ""},
        {"a/..", ""},               {"/etc/passwd", ""},            {"", ""},
        {"name\twith tab", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memberPath(c.name), QString(c.path));
    }
}

// The failure must come before anything is written, so the target folder stays empty.
TEST(SetupArchive, ANonArchiveFails) {
    TestUser u;
    writeFile(u.root + "/not.zip", "this is no archive");
    QDir().mkpath(u.root + "/out");
    const Extraction x = extractArchive(u.root + "/not.zip", u.root + "/out");
    EXPECT_FALSE(x.ok);
    EXPECT_TRUE(snapshot(u.root + "/out").isEmpty());
}

}  // namespace

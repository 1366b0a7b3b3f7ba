// The stand-ins the setup writes through: desktop entries for shell links,
// an INI file for the registry.
#include "platform/registry.h"
#include "platform/shell_links.h"
#include "setup_fixture.h"

namespace {

using namespace setuptest;

// Writes desktop entries and registry values with awkward characters and checks that they read
// back unchanged. Exec lines are read by execArguments from the fixture, a separate parser, so an
// error in the writer is not cancelled by the same error in a reader. Other strings and the
// registry go through the setup's own readers, so there both directions have to agree. The tests
// that need files each make their own TestUser and share nothing.
TEST(SetupLinks, ExecKeepsEveryFolderNameOneArgument) {
    const QString names[] = {
        "/home/u/.local/opt/velmora-loomdesk/loomdesk",
        "/home/u/My Programs/Loom desk/loomdesk",
        "/home/u/a \"quoted\" name/loomdesk",
        "/home/u/$HOME and `date`/loomdesk",
        "/home/u/back\\slash\\\\two/loomdesk",
        "/home/u/100% sure %f %U/loomdesk",
        "/home/u/semi;colon & pipe | <in> 'single'/loomdesk",
        "/home/u/tab\there/loomdesk",
    };
    for (const QString& program : names) {
        SCOPED_TRACE(program.toStdString());
        // The second extra argument holds a blank, so arguments need the same quoting as the
        // program path.
        const QString exec = desktopEntryExec(program, {"--flag", "two words"});
        EXPECT_FALSE(exec.contains('\n'));
        // Two layers of escaping are undone here: four backslashes in the raw quoted value become
        // two after the string escapes and one after the quoting rules.
        EXPECT_EQ(execArguments(exec), QStringList({program, "--flag", "two words"}));
    }
}

TEST(SetupLinks, StringValuesReadBackExactly) {
    const QString values[] = {"/plain/path", " leading blank", "line\nbreak", "back\\slash", "tab\tand\rreturn",
                              "trailing blank "};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QString escaped = desktopEntryString(v);
        EXPECT_FALSE(escaped.contains('\n'));
        // Blanks after the equals sign are ignored in a desktop entry, so a bare leading blank
        // would be lost on reading.
        EXPECT_FALSE(escaped.startsWith(' '));
        EXPECT_EQ(desktopEntryUnescape(escaped), v);
    }
}

TEST(SetupLinks, ALinkFileNamesItsWorkingFolder) {
    TestUser u;
    const QString dir = u.root + "/My Programs/ loom\\desk";
    // The second group has a Path of its own; a reader that ran past the main group could return
    // /elsewhere instead of the folder.
    const QString text = desktopEntryFromTemplate(
        "[Desktop Entry]\nType=Application\nName=Velmora Loomdesk\nExec=@EXEC@\nPath=@PATH@\nIcon=@ICON@\n"
        "[Desktop Action Other]\nPath=/elsewhere\n",
        {dir + "/loomdesk", dir, dir + "/assets/loomdesk.png"});
    const QString file = u.home + "/Desktop/velmora-loomdesk.desktop";
    ASSERT_TRUE(writeShellLink(file, text, true));
    EXPECT_TRUE(QFileInfo(file).isExecutable());
    EXPECT_EQ(shellLinkWorkingFolder(file), dir);
    EXPECT_EQ(execArguments(desktopKey(file, "Exec")), QStringList{dir + "/loomdesk"});
    // A missing file gives no value at all, not an empty path.
    EXPECT_EQ(shellLinkWorkingFolder(u.home + "/missing.desktop"), std::nullopt);
}

TEST(SetupRegistry, KeysKeepTheirValuesInOrderAndGoWhole) {
    TestUser u;
    const QString file = u.home + "/.config/Velmora/registry.ini";
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraLoomdeskHost";
    UserRegistry reg(file);
    EXPECT_FALSE(reg.hasKey(key));
    EXPECT_TRUE(reg.deleteKey(key)) << "a missing key is as good as deleted";

    // The install location packs in what an INI line can trip over: quotes, an equals sign, a
    // backslash and a line break.
    const UserRegistry::Values values{{"DisplayName", "Velmora Loomdesk"},
                                      {"InstallLocation", "/home/u/My \"odd\" = folder\\x\nline"},
                                      {"UninstallString", "\"/home/u/x/uninstall\""}};
    for (const auto& [n, v] : values) ASSERT_TRUE(reg.setText(key, n, v));
    ASSERT_TRUE(reg.setText("Software\\Other", "Name", "other"));
    ASSERT_TRUE(reg.setText(key, "DisplayName", "Velmora Loomdesk"));  // again: replaced, not added

    // A second object on the same file shows that the values were stored there and not just
    // remembered by reg.
    const UserRegistry again(file);  // read from the file
    EXPECT_EQ(again.values(key), values);
    EXPECT_EQ(again.text("Software\\Other", "Name"), QString("other"));
    // Qt reports the owner's rights twice, as Owner and as User bits, so mode 0600 reads as
    // 0x6600; a group or other bit would break the equality.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // An equals sign in a name or a closing bracket in a key would change how the INI line is
    // split, so both are refused.
    EXPECT_FALSE(reg.setText(key, "Bad=Name", "x"));
    EXPECT_FALSE(reg.setText("Bad]Key", "Name", "x"));
    EXPECT_TRUE(reg.deleteKey(key));
    EXPECT_FALSE(reg.hasKey(key));
    EXPECT_EQ(reg.text("Software\\Other", "Name"), QString("other"));
}

}  // namespace

/*
 * Runs parseCommandLine over a table of argument lists and compares all three options with the
 * expected ones. Unknown arguments are passed over without an error, and links are on unless
 * /NOLINKS turns them off.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupCommandLine, SwitchesAreWholeCaseSensitiveArgumentsAndTheLastFolderWins) {
    const struct {
        const char* name;
        QStringList args;
        bool silent, links;
        // An optional, because "/D=" and no /D= at all differ: the first gives an empty folder
        // text, the second no value. A plain string would blur the two. With "/D=/a", "/S",
        // "/D=/b" the result is "/b".
        std::optional<QString> folder;
    } cases[] = {
        {"nothing", {}, false, true, std::nullopt},
        {"silent", {"/S"}, true, true, std::nullopt},
        {"lower-case s is not silent", {"/s"}, false, true, std::nullopt},
        {"only the whole argument", {"/Silent", "/S=1", "x/S"}, false, true, std::nullopt},
        {"no links", {"/NOLINKS"}, false, false, std::nullopt},
        {"no links, other case", {"/nolinks", "/NoLinks"}, false, true, std::nullopt},
        {"folder", {"/D=/opt/loom"}, false, true, QString("/opt/loom")},
        {"folder with blanks", {"/D=/home/u/My Programs/Loom"}, false, true, QString("/home/u/My Programs/Loom")},
        {"later folder wins", {"/D=/a", "/S", "/D=/b"}, true, true, QString("/b")},
        {"empty folder is still a folder", {"/D="}, false, true, QString("")},
        {"lower-case d is ignored", {"/d=/a"}, false, true, std::nullopt},
        {"all, others ignored", {"-x", "/NOLINKS", "/D=rel/dir", "/S", "--help"}, true, false, QString("rel/dir")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupOptions o = parseCommandLine(c.args);
        EXPECT_EQ(o.silent, c.silent);
        EXPECT_EQ(o.links, c.links);
        EXPECT_EQ(o.folder, c.folder);
    }
}

}  // namespace

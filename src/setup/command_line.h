#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks. Each argument is looked at by itself and
// case-sensitively: "/S" (the whole argument) is silent, "/NOLINKS" turns the
// links and the uninstall entry off, an argument beginning with "/D=" names
// the folder (a later one wins); anything else is ignored.
struct SetupOptions {
    bool silent = false;
    bool links = true;
    std::optional<QString> folder;  // set by "/D=", possibly to an empty text
};

// The arguments after the program's name.
SetupOptions parseCommandLine(const QStringList& arguments);

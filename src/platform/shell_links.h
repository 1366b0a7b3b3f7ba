#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Shell links as desktop entries (the freedesktop.org Desktop Entry format):
// a link starts a program in a working folder and shows an icon. The menu's
// links live in the user's applications folder, the desktop's on the desktop.

// A value of type string: backslashes, tabs and line ends escaped, and a
// leading blank as "\s", so the value reads back exactly.
QString desktopEntryString(const QString& value);
// The Exec value that starts the program with these arguments: each one in
// double quotes with '"', '`', '$' and '\' escaped, '%' doubled, then escaped
// as a string value. A folder name with blanks, quotes or dollars stays one
// argument.
QString desktopEntryExec(const QString& program, const QStringList& arguments = {});
// The reverse of desktopEntryString, for reading a link back.
QString desktopEntryUnescape(const QString& value);

struct ShellLink {
    QString program;        // absolute path of the program it starts
    QString workingFolder;  // where the program is started
    QString icon;           // absolute path of the icon file
};

// The text of a link made from a template: every "@EXEC@", "@PATH@" and
// "@ICON@" is replaced by the escaped Exec, Path and Icon values.
QString desktopEntryFromTemplate(const QString& templateText, const ShellLink& link);

// Writes the link file, replacing one of that name; executable when asked
// (desktops run a link on the desktop only when it is). False on failure.
bool writeShellLink(const QString& linkPath, const QString& text, bool executable);

// The working folder ("Path") of an existing link file, unescaped; none when
// the file cannot be read or has no such key in its main group.
std::optional<QString> shellLinkWorkingFolder(const QString& linkPath);

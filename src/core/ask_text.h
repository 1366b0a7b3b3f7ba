#pragma once
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// A modal dialog asking for one line of text: the title, one input that
// starts with `initial` and has the focus, and the buttons "Cancel" and
// "Save". "Save" or Enter in the input confirm; "Cancel", Escape or closing
// the window refuse. `answered` gets the text without its outer blanks when
// it was confirmed and is not blank, else none; it is not called when the
// context has gone away meanwhile. Returns the open dialog.
QDialog* askText(QWidget* context, const QString& title, const QString& initial,
                 std::function<void(const std::optional<QString>&)> answered);

#pragma once
#include <QString>

class QWidget;

// What the desktop handed this process when the user started it, which
// lets another process bring its window forward on the user's behalf: the
// activation token (Wayland) or the startup id (X11). Empty when the
// program was started without one.
QString launchActivation();

// The time of the user's action in an X11 startup id ("..._TIME<n>"), or 0
// when it names none.
quint32 startupIdTime(const QString& activation);

// Restores the window when it is minimised, brings it to the front and
// gives it the keyboard focus; when a modal dialog is up, that dialog takes
// the focus, as it is the one that takes input. `activation` is the
// desktop's token of the user's action that asked for it (see
// launchActivation); without one the request still counts as the user's,
// since only a new start of the program asks for it. Window managers
// refuse a plain activation request with the process's own, older time (to
// keep programs from stealing the focus), so on X11 the request is sent as
// one made for the user.
void activateForUser(QWidget* window, const QString& activation);

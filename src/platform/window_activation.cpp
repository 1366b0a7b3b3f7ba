/*
 * Brings a window forward on the strength of the user's start of a program. launchActivation()
 * picks up the token in the started process, and activateForUser() spends it in the process that
 * owns the window: through the environment on Wayland, through a message to the window manager
 * with the token's time on X11.
 */
#include "window_activation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#ifdef LOOMDESK_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef LOOMDESK_HAVE_XCB
// _NET_ACTIVE_WINDOW from a client acting for the user ("source
// indication" 2, as a task bar sends it), with the time of the user's
// action or the server's current time.
void requestX11Activation(QWidget* window, quint32 time) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_ACTIVE_WINDOW";
    // The 1 asks for an existing atom only: if nothing on the server has made it, the reply holds
    // NONE and no message is sent.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The tree is queried for its root alone. The message goes to the root window, where the
    // window manager listens, while event.window names the window to activate.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (tree && atom->atom != XCB_ATOM_NONE) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom->atom;
        event.data.data32[0] = 2;
        event.data.data32[1] = time;  // 0: the current time
        event.data.data32[2] = XCB_NONE;
        xcb_send_event(c, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
    }
    std::free(tree);
    std::free(atom);
}
#endif

}  // namespace

QString launchActivation() {
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

quint32 startupIdTime(const QString& activation) {
    // Ten digits are enough for the largest 32-bit time, 4294967295. "app_TIME5000" gives 5000;
    // "app_TIME4294967296" matches but is out of range and gives 0.
    static const QRegularExpression time(QStringLiteral("_TIME(\\d{1,10})$"));
    const QRegularExpressionMatch m = time.match(activation);
    bool ok = false;
    const qulonglong value = m.hasMatch() ? m.captured(1).toULongLong(&ok) : 0;
    return ok && value <= 0xffffffffULL ? quint32(value) : 0;
}

void activateForUser(QWidget* window, const QString& activation) {
    if (window->isMinimized()) {
        // Only the minimised flag is cleared, so a window that was maximised before comes back
        // maximised.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
    }
    window->raise();
    // While a modal dialog is up the window takes no input: the dialog gets
    // the focus.
    QWidget* target = window;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        target = modal;
        target->raise();
    }
    const QString platform = QGuiApplication::platformName();
    // Must come before activateWindow(), which is the activation meant to use the token.
    if (platform.startsWith(QLatin1String("wayland")) && !activation.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.toUtf8());  // taken by the next activation
    target->activateWindow();
#ifdef LOOMDESK_HAVE_XCB
    if (platform == QLatin1String("xcb")) requestX11Activation(target, startupIdTime(activation));
#endif
}

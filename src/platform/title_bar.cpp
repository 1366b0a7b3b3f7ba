/*
 * Reads the desktop's light or dark preference over D-Bus and carries it to the title bars of
 * windows. PortalAppearance asks the portal once on construction and then takes new values from
 * its change signal, so prefersDark() answers from the stored value without a call.
 * followDesktopAppearance applies the choice at once and again on each changed(). An unknown
 * preference travels as an empty optional and leaves the window untouched.
 */
#include "title_bar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>

#ifdef LOOMDESK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#endif

namespace {

const char* const portalService = "org.freedesktop.portal.Desktop";
const char* const portalPath = "/org/freedesktop/portal/desktop";
const char* const portalInterface = "org.freedesktop.portal.Settings";
const char* const appearanceGroup = "org.freedesktop.appearance";
const char* const colorSchemeKey = "color-scheme";
const char* const darkProperty = "loomdeskTitleBarDark";

// The portal wraps the value in one or two variants.
std::optional<uint> unwrap(QVariant v) {
    // Peels until the value is no longer a QDBusVariant, three layers at most: 1 inside two
    // variants gives 1, and a content that does not convert to a number gives none.
    for (int i = 0; i < 3 && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint n = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

#ifdef LOOMDESK_HAVE_XCB
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 has the server create a missing atom, so NONE from here means that the request failed.
    // The reply belongs to the caller, hence the free below.
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

void setX11Variant(QWidget* window, bool dark) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t variant = atom(c, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char* value = dark ? "dark" : "light";
    // winId() creates the native window if there is none yet, so this works before the first show.
    // Format 8 counts bytes: 4 for "dark", 5 for "light", without the closing zero.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        variant, utf8, 8, static_cast<uint32_t>(std::strlen(value)), value);
    // xcb only queues requests; without the flush the change could wait for later traffic.
    xcb_flush(c);
}
#endif

}  // namespace

PortalAppearance::PortalAppearance(QObject* parent) : DesktopAppearance(parent) {
    value_ = read();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(portalService, portalPath, portalInterface, "SettingChanged", this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
}

std::optional<bool> PortalAppearance::prefersDark() const { return fromColorScheme(value_); }

std::optional<bool> PortalAppearance::fromColorScheme(std::optional<uint> value) {
    // An empty optional equals no number, so a failed read falls through to none just as 0 or 3
    // does.
    if (value == 1u) return true;
    if (value == 2u) return false;
    return std::nullopt;
}

std::optional<uint> PortalAppearance::read() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, "Read");
    call << QString::fromLatin1(appearanceGroup) << QString::fromLatin1(colorSchemeKey);
    // Blocks the calling thread for up to 1000 ms; a timeout arrives as an error message and ends
    // as no preference.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return unwrap(reply.arguments().first());
}

void PortalAppearance::settingChanged(const QString& group, const QString& key,
                                      const QDBusVariant& value) {
    // The portal sends this signal for its other settings too.
    if (group != QLatin1String(appearanceGroup) || key != QLatin1String(colorSchemeKey)) return;
    // fromValue wraps the QDBusVariant in a QVariant, the form that unwrap() peels.
    value_ = unwrap(QVariant::fromValue(value));
    emit changed();
}

void applyTitleBarTheme(QWidget* window, std::optional<bool> dark) {
    if (!window || !dark) return;
    window->setProperty(darkProperty, *dark);
#ifdef LOOMDESK_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) setX11Variant(window, *dark);
#endif
}

std::optional<bool> titleBarDark(const QWidget* window) {
    const QVariant v = window->property(darkProperty);
    if (!v.isValid()) return std::nullopt;
    return v.toBool();
}

void followDesktopAppearance(QWidget* window, DesktopAppearance* appearance) {
    applyTitleBarTheme(window, appearance->prefersDark());
    // With the window as context object, the connection ends when either side is destroyed, so the
    // lambda never runs on a dead pointer.
    QObject::connect(appearance, &DesktopAppearance::changed, window,
                     [window, appearance] { applyTitleBarTheme(window, appearance->prefersDark()); });
}

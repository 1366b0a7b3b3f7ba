#pragma once
#include <QDBusVariant>
#include <QObject>
#include <optional>

class QWidget;

// The desktop's choice between light and dark applications, as far as the
// desktop tells it.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True for dark, false for light, none when the desktop does not say.
    virtual std::optional<bool> prefersDark() const = 0;

signals:
    // The desktop's setting changed; read it again.
    void changed();
};

// The freedesktop settings portal's "color-scheme" of the appearance group,
// the setting that desktops on Linux keep for this choice. No session bus or
// no portal means the desktop does not say.
class PortalAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);
    std::optional<bool> prefersDark() const override;

    // The portal's value: 1 prefers dark, 2 prefers light, anything else
    // (0 is "no preference") says nothing.
    static std::optional<bool> fromColorScheme(std::optional<uint> value);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<uint> read() const;
    std::optional<uint> value_;
};

// Makes the window's title bar dark or light; none leaves it as it is. On
// X11 this is the window's _GTK_THEME_VARIANT, which window managers read for
// their decorations; elsewhere the desktop draws the title bar by its own
// setting. The choice last applied is kept on the window (titleBarDark).
void applyTitleBarTheme(QWidget* window, std::optional<bool> dark);
std::optional<bool> titleBarDark(const QWidget* window);

// Applies the appearance to the window now and every time it changes, for
// as long as both live.
void followDesktopAppearance(QWidget* window, DesktopAppearance* appearance);

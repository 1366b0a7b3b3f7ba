#pragma once
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QTimer;
class QWidget;

// Where the program's window was when it was last moved, resized or
// closed, kept per user outside the database (an INI file in the user's
// config folder): its content rectangle in its normal state and whether it
// was maximized.
struct WindowPlace {
    QRect normal;
    bool maximized = false;
};

class WindowPlaceStore {
public:
    explicit WindowPlaceStore(QString file = defaultFile());
    // <the user's config folder>/Velmora/window.ini
    static QString defaultFile();
    const QString& file() const { return file_; }

    // None when nothing usable was kept.
    std::optional<WindowPlace> load() const;
    bool save(const WindowPlace& place) const;

private:
    QString file_;
};

// The content rectangle of a window wanted at `wanted` moved and, where it
// must be, shrunk so that it and its frame lie inside the area.
QRect fitInto(const QRect& wanted, const QRect& area, const QMargins& frame);

// The frame a desktop puts around a window before it tells the real one.
QMargins assumedFrame();

// Places a window where it was last (or at the default place, inside the
// screen's available area) and keeps its place in the store as it changes.
class WindowPlaceKeeper : public QObject {
    Q_OBJECT
public:
    WindowPlaceKeeper(QWidget* window, WindowPlaceStore store, QObject* parent = nullptr);

    // Moves and sizes the hidden window: the kept place when it lies on a
    // screen, else the default origin and size; either fitted into that
    // screen's available area. Returns whether it is to be shown maximized.
    bool place(QPoint defaultOrigin, QSize defaultSize);
    // Writes the window's place now.
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refit();
    QWidget* window_;
    WindowPlaceStore store_;
    QTimer* pending_;
    bool shown_ = false;
};

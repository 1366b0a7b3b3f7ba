/*
 * Keeps a window's place between runs in an INI file and puts it back inside a screen. place()
 * runs before the first show and fits the kept or default rectangle with a guessed frame. The
 * first show then has refit() repeat the fitting with the real frame. From then on moves, resizes
 * and state changes start a timer that saves when it runs out, while a close saves at once. The
 * rectangles kept and fitted are the window's content, without its frame.
 */
#include "window_place.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
// A change is written once the window has kept still this long.
constexpr int kSaveAfterMs = 400;
// Part of a kept place that must lie on a screen for it to be used: enough
// of the title bar to take it with the mouse.
constexpr int kReachable = 64;

const QScreen* screenHolding(const QRect& r) {
    // Only the top left corner counts, up to 64 by 64. On a screen 1920 wide starting at 0, a
    // window at x 1900 has a corner reaching to 1963 and is refused.
    const QRect head(r.topLeft(), QSize(std::min(r.width(), kReachable), std::min(r.height(), kReachable)));
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(head)) return s;
    return nullptr;
}
}  // namespace

WindowPlaceStore::WindowPlaceStore(QString file) : file_(std::move(file)) {}

QString WindowPlaceStore::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Velmora/window.ini"));
}

std::optional<WindowPlace> WindowPlaceStore::load() const {
    const QSettings s(file_, QSettings::IniFormat);
    const QRect r = s.value(QStringLiteral("window/normal")).toRect();
    // A missing file or key gives a null rectangle, which is not valid, so a first run ends here
    // too.
    if (!r.isValid() || r.width() < 200 || r.height() < 150) return std::nullopt;
    return WindowPlace{r, s.value(QStringLiteral("window/maximized")).toBool()};
}

bool WindowPlaceStore::save(const WindowPlace& place) const {
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(QStringLiteral("window/normal"), place.normal);
    s.setValue(QStringLiteral("window/maximized"), place.maximized);
    // Writes now rather than later, so that status() tells how the write went.
    s.sync();
    return s.status() == QSettings::NoError;
}

QRect fitInto(const QRect& wanted, const QRect& area, const QMargins& frame) {
    const QRect room = area.marginsRemoved(frame);
    if (room.isEmpty()) return wanted;
    // The size is cut first; otherwise the upper bound of the clamps below could fall under the
    // lower one, which std::clamp does not allow.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    // right() is left + width - 1, hence the + 1. With room from 4 to 1915, a window 800 wide
    // wanted at 1800 moves to 1915 - 800 + 1 = 1116.
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() - r.height() + 1));
    return r;
}

QMargins assumedFrame() {
    // Until the window is shown the desktop gives no frame at all; a title
    // bar and thin borders are what most desktops draw.
    return QGuiApplication::platformName() == QLatin1String("offscreen") ? QMargins() : QMargins(4, 32, 4, 4);
}

WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window, WindowPlaceStore store, QObject* parent)
    : QObject(parent), window_(window), store_(std::move(store)), pending_(new QTimer(this)) {
    pending_->setSingleShot(true);
    pending_->setInterval(kSaveAfterMs);
    connect(pending_, &QTimer::timeout, this, &WindowPlaceKeeper::save);
    window_->installEventFilter(this);
}

bool WindowPlaceKeeper::place(QPoint defaultOrigin, QSize defaultSize) {
    const std::optional<WindowPlace> kept = store_.load();
    QRect wanted(defaultOrigin, defaultSize);
    const QScreen* screen = nullptr;
    // The screen stays null when the kept corner lies on none, say after a monitor was unplugged;
    // the default origin then picks the screen.
    if (kept && (screen = screenHolding(kept->normal))) wanted = kept->normal;
    if (!screen) screen = QGuiApplication::screenAt(defaultOrigin);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) wanted = fitInto(wanted, screen->availableGeometry(), assumedFrame());
    window_->move(wanted.topLeft());
    window_->resize(wanted.size());
    return kept && kept->maximized && screenHolding(kept->normal);
}

bool WindowPlaceKeeper::save() {
    // A save on close also cancels the waiting one, which would write the same place again.
    pending_->stop();
    const bool maximized = window_->isMaximized();
    // While the window fills the screen, geometry() is that large rectangle; normalGeometry() is
    // the one it returns to.
    const QRect normal = maximized || window_->isFullScreen() ? window_->normalGeometry() : window_->geometry();
    if (!normal.isValid()) return false;
    return store_.save(WindowPlace{normal, maximized});
}

void WindowPlaceKeeper::refit() {
    // Once shown, the frame the desktop drew is known: the whole window,
    // frame and all, goes inside the available area.
    if (window_->isMaximized() || window_->isFullScreen()) return;
    const QScreen* screen = window_->screen();
    if (!screen) return;
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect fitted = fitInto(inner, screen->availableGeometry(), margins);
    if (fitted != inner) window_->setGeometry(fitted);
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            if (!shown_) {
                shown_ = true;
                // Runs from the event loop, after the show event has been dealt with.
                QTimer::singleShot(0, this, &WindowPlaceKeeper::refit);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Each start() begins the 400 ms anew, so a long drag ends in one write. Changes
            // before the first show, such as those place() makes, are not saved.
            if (shown_) pending_->start();
            break;
        case QEvent::Close:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

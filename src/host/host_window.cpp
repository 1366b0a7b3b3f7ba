#include "host_window.h"

#include "platform/single_instance.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWindow>

HostWindow::HostWindow(QWidget* parent) : QWidget(parent) {}

bool HostWindow::createScaled(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    setWindowClass(this, QStringLiteral("RUNNER_WIN32_WINDOW"));
    // Logical pixels are 96-dpi units: the screen's scale turns them into
    // device pixels (at 144 dpi, 1280 x 720 becomes 1920 x 1080).
    move(origin);
    resize(size);
    winId();  // makes the native window without showing it
    return windowHandle() != nullptr;
}

void HostWindow::reveal(bool maximized) {
    if (revealed_) return;
    revealed_ = true;
    // Lay the content out before the first paint, so the first frame shown
    // is a whole one.
    ensurePolished();
    if (layout()) layout()->activate();
    if (maximized)
        showMaximized();
    else
        show();
}

bool HostWindow::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Paint && revealed_ && !framed_) {
        framed_ = true;
        // After this paint has been flushed to the screen.
        QTimer::singleShot(0, this, &HostWindow::firstFrame);
    }
    return handled;
}

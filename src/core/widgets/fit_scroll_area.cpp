/*
 * Keeps a scroll area as tall as its content needs at the width it has, up to its maximum height,
 * by giving layouts the same height as hint and as minimum. preferredWidth and fittedHeight
 * measure the content; when the content asks for a new layout, the area has its parent ask for the
 * hints again.
 */
#include "fit_scroll_area.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Never taller than its content, and never lower (see minimumSizeHint).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

int FitScrollArea::screenRoom(const QWidget* w) {
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? int(screen->availableGeometry().height() * 0.8) : 600;
}

int FitScrollArea::preferredWidth() const {
    const QWidget* w = widget();
    const int content = w ? std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth()) : 0;
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    return content + bar + 2 * frameWidth();
}

int FitScrollArea::fittedHeight(int width) const {
    const QWidget* w = widget();
    if (!w) return 2 * frameWidth();
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    // The vertical bar's width is set aside even while the bar is hidden: at width 400, with no
    // frame and a bar of 15, room is 385. Content at least 500 wide exceeds that, so the sideways
    // bar's height is added below.
    const int room = std::max(0, width - 2 * frameWidth() - bar);
    // Resizable content is given the room, but never less than its minimum.
    const int minWidth = std::max(w->minimumSizeHint().width(), w->minimumWidth());
    const int contentWidth = std::clamp(std::max(room, minWidth), w->minimumWidth(), w->maximumWidth());
    int h = w->hasHeightForWidth() ? w->heightForWidth(contentWidth) : w->sizeHint().height();
    h = std::max(h, w->minimumHeight());
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && contentWidth > room)
        h += horizontalScrollBar()->sizeHint().height();
    return std::min(h + 2 * frameWidth(), maximumHeight());
}

int FitScrollArea::heightForWidth(int width) const { return fittedHeight(width); }

QSize FitScrollArea::sizeHint() const {
    const int width = preferredWidth();
    // Until the area is shown its width says nothing about the final one, so the preferred width
    // is used; after that, wrapping content is measured at the real width.
    return {width, fittedHeight(isVisible() && this->width() > 0 ? this->width() : width)};
}

QSize FitScrollArea::minimumSizeHint() const {
    // Narrower only when it can scroll sideways; never lower than it needs.
    const int width = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? preferredWidth() : 0;
    return {width, fittedHeight(isVisible() && this->width() > 0 ? this->width() : preferredWidth())};
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content changed what it needs: so does the area.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    // QScrollArea watches its widget through this same filter and needs the event too, to update
    // its scroll bars.
    return QScrollArea::eventFilter(watched, event);
}

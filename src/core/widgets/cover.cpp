#include "cover.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

const char* const topBarProperty = "loomdeskTopBar";

// The window's shown top bar, if any.
QWidget* topBarOf(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property(topBarProperty).toBool() && w->isVisibleTo(window)) return w;
    return nullptr;
}

// Keeps a page over its window below the top bar, and a clear pane over the
// bar that swallows its clicks while the page is shown.
class Cover : public QObject {
public:
    Cover(QWidget* page, QWidget* window) : QObject(page), page_(page), window_(window) {
        glass_ = new QWidget(window);
        glass_->setObjectName("cover.glass");
        glass_->setAttribute(Qt::WA_NoSystemBackground);
        bar_ = topBarOf(window);
        window->installEventFilter(this);
        page->installEventFilter(this);
        place();
    }
    ~Cover() override { delete glass_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (watched == window_ && t == QEvent::Resize) place();
        if (watched == page_ && (t == QEvent::Show || t == QEvent::Hide)) place();
        return false;
    }

private:
    void place() {
        if (!page_ || !window_) return;
        QWidget* bar = bar_ && bar_->isVisibleTo(window_) ? bar_.data() : nullptr;
        const int top = bar ? bar->mapTo(window_.data(), QPoint(0, bar->height())).y() : 0;
        page_->setGeometry(0, top, window_->width(), std::max(0, window_->height() - top));
        if (!glass_) return;
        const bool shown = page_->isVisibleTo(window_) && top > 0;
        glass_->setGeometry(0, 0, window_->width(), top);
        glass_->setVisible(shown);
        if (shown) glass_->raise();
    }

    QPointer<QWidget> page_;
    QPointer<QWidget> window_;
    QPointer<QWidget> glass_;
    QPointer<QWidget> bar_;
};

}  // namespace

void markTopBar(QWidget* bar) { bar->setProperty(topBarProperty, true); }

void coverWindow(QWidget* page, QWidget* context) {
    QWidget* window = context ? context->window() : nullptr;
    if (!page || !window) return;
    if (page->parentWidget() != window) page->setParent(window);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    new Cover(page, window);
}

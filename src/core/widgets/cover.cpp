#include "cover.h"

#include "focus_rules.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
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

// The widgets of page that Tab can reach, in the window's focus order.
QList<QWidget*> tabStops(QWidget* page) {
    QList<QWidget*> stops;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    return stops;
}

// Keeps the keyboard focus on the page shown last over its window: Tab
// and Shift+Tab go round the page's own fields instead of reaching the
// widgets it covers or the top bar (whose buttons would act under an
// unsaved entry), and focus given to a covered widget comes back.
class FocusKeeper : public QObject {
public:
    static FocusKeeper& instance() {
        static FocusKeeper* keeper = new FocusKeeper;
        return *keeper;
    }
    void shown(QWidget* page) {
        pages_.removeAll(page);
        pages_ << page;
        // The page starts at its first input, wherever the focus was.
        moving_ = true;
        focusFirstInput(page);
        moving_ = false;
    }
    void hidden(QWidget* page) { pages_.removeAll(page); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab) forward_ = true;
            if (key == Qt::Key_Backtab) forward_ = false;
        }
        return false;
    }

private:
    FocusKeeper() {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    }
    static bool within(QWidget* page, QWidget* w) { return w == page || page->isAncestorOf(w); }
    QWidget* top(QWidget* window) {
        for (qsizetype i = pages_.size() - 1; i >= 0; --i) {
            QWidget* p = pages_[i];
            if (!p) {
                pages_.removeAt(i);
                continue;
            }
            if (p->window() == window && p->isVisible()) return p;
        }
        return nullptr;
    }
    void follow(QWidget* now) {
        if (!now || moving_) return;
        QWidget* page = top(now->window());
        if (page && !within(page, now)) moveInto(page, forward_);
    }
    // The first field of the page going forward, the last going back.
    void moveInto(QWidget* page, bool forward) {
        const QList<QWidget*> stops = tabStops(page);
        moving_ = true;
        if (stops.isEmpty()) page->setFocus(Qt::OtherFocusReason);
        else (forward ? stops.first() : stops.last())->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        moving_ = false;
    }

    QList<QPointer<QWidget>> pages_;
    bool forward_ = true;
    bool moving_ = false;
};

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
        if (page->isVisibleTo(window)) FocusKeeper::instance().shown(page);
    }
    ~Cover() override {
        delete glass_.data();
        if (page_) FocusKeeper::instance().hidden(page_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (watched == window_ && t == QEvent::Resize) place();
        if (watched == page_ && (t == QEvent::Show || t == QEvent::Hide)) {
            place();
            if (t == QEvent::Show) FocusKeeper::instance().shown(page_);
            else FocusKeeper::instance().hidden(page_);
        }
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

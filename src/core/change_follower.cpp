#include "change_follower.h"

#include "app.h"
#include "memory_release.h"

#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace {
// Every follower alive, for flushAll.
QList<ChangeFollower*>& followers() {
    static QList<ChangeFollower*> all;
    return all;
}
}  // namespace

ChangeFollower::ChangeFollower(App& app, QWidget* page, std::function<void()> reload)
    : QObject(page), app_(&app), page_(page), reload_(std::move(reload)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &ChangeFollower::run);
    connect(&app, &App::changed, this, &ChangeFollower::notice);
    page_->installEventFilter(this);
    followers().append(this);
}

ChangeFollower::~ChangeFollower() {
    followers().removeOne(this);
    // The page goes: what it read may be given back.
    if (app_) releaseMemorySoon(*app_);
}

void ChangeFollower::reloaded() {
    stale_ = false;
    timer_->stop();
}

bool ChangeFollower::isPending() const { return timer_->isActive(); }

void ChangeFollower::notice() {
    if (!page_->isVisible()) {
        stale_ = true;
        return;
    }
    if (!timer_->isActive()) timer_->start();
}

void ChangeFollower::run() {
    timer_->stop();
    // Hidden meanwhile: the reload waits until the page is shown.
    if (!page_->isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    reload_();
}

bool ChangeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::Show && stale_) run();
    return QObject::eventFilter(watched, event);
}

void ChangeFollower::flushAll() {
    // A copy: a reload may make or drop pages.
    const QList<ChangeFollower*> all = followers();
    for (ChangeFollower* f : all)
        if (followers().contains(f) && f->isPending()) f->run();
}

/*
 * Filters the window's close event and turns it into a series of questions. eventFilter() holds
 * the close back while askNext() opens a question; answered() then closes the window again, which
 * brings the next round. With two unsaved screens, a close that succeeds passes the filter three
 * times. agreed_ and keptBillAgreed_ carry the answers from round to round.
 */
#include "close_guard.h"

#include "app.h"
#include "messages.h"

#include <QCloseEvent>
#include <QDialog>
#include <QJsonArray>
#include <QWidget>

QDialog* askLeave(QWidget* over, const QString& message, std::function<void(bool leave)> answered) {
    return confirmDialog(over, QStringLiteral("Leave without saving?"), message, QStringLiteral("Leave"),
                         std::move(answered));
}

QString unpaidBillMessage() { return QStringLiteral("The counter bill has not been paid."); }

CloseGuard* CloseGuard::install(App& app, QWidget* window) {
    // Two guards on one window would each filter the close and ask, so the old one goes first.
    for (CloseGuard* old : window->findChildren<CloseGuard*>(Qt::FindDirectChildrenOnly)) delete old;
    return new CloseGuard(app, window);
}

CloseGuard::CloseGuard(App& app, QWidget* window) : QObject(window), app_(&app), window_(window) {
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    if (question_) {
        // Already asking: the answer decides.
        event->ignore();
        question_->raise();
        return true;
    }
    if (!askNext()) {
        // The answers hold for this close only; a later one asks afresh.
        agreed_.clear();
        keptBillAgreed_ = false;
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    return true;
}

bool CloseGuard::askNext() {
    // The latest opened screen first: it is the one on top.
    const QList<QWidget*> widgets = window_->findChildren<QWidget*>();
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget* w = *it;
        // UnsavedInput is a plain interface beside QWidget, not a QObject, so qobject_cast can't
        // find it.
        auto* screen = dynamic_cast<UnsavedInput*>(w);
        if (!screen || !screen->hasUnsavedInput() || agreed_.contains(w)) continue;
        QPointer<QWidget> asked(w);
        question_ = screen->askToLeave([self = QPointer<CloseGuard>(this), asked](bool leave) {
            if (!self) return;
            // Remembered so that the next round passes over this screen. One destroyed meanwhile
            // needs no entry.
            if (leave && asked) self->agreed_.append(asked);
            self->answered(leave);
        });
        return true;
    }
    // The counter's bill, kept while the counter is not shown.
    if (app_ && !keptBillAgreed_) {
        const auto& draft = app_->posDraft();
        // A draft without lines holds nothing to lose and raises no question.
        if (draft && !draft->value(QStringLiteral("lines")).toArray().isEmpty()) {
            question_ = askLeave(window_, unpaidBillMessage(), [self = QPointer<CloseGuard>(this)](bool leave) {
                if (!self) return;
                self->keptBillAgreed_ = leave;
                self->answered(leave);
            });
            return true;
        }
    }
    return false;
}

void CloseGuard::answered(bool leave) {
    // Must be cleared before close() below: with a question still set, the filter would only raise
    // it and ignore the close.
    question_ = nullptr;
    if (!leave) {
        // One "Cancel" also takes back the earlier "Leave" answers, so those screens are asked
        // again next time.
        agreed_.clear();
        keptBillAgreed_ = false;
        return;
    }
    // Asks the next screen, or closes when none is left.
    window_->close();
}

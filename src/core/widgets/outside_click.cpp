/*
 * Opens a dialog without toolkit modality and lays a clear widget over its parent window to catch
 * the mouse. A press on that glass rejects the dialog, and the end of the dialog removes the
 * glass.
 */
#include "outside_click.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class OutsideGlass : public QWidget {
public:
    OutsideGlass(QWidget* window, QDialog* dialog) : QWidget(window), window_(window), dialog_(dialog) {
        setObjectName("outsideClick.glass");
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        // No layout sizes the glass, so it follows the window's resizes itself.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) setGeometry(window_->rect());
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (dialog_) dialog_->reject();
            // Accepting the event here, as with the moves, releases and wheel below, keeps it from
            // passing on to the window underneath.
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return QWidget::event(e);
        }
    }

private:
    QWidget* window_;
    QPointer<QDialog> dialog_;
};

}  // namespace

void openClosingOnOutsideClick(QDialog* dialog) {
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!window) {
        // With no window to cover, the dialog opens window-modal and outside clicks do not close
        // it.
        dialog->open();
        return;
    }
    auto* glass = new OutsideGlass(window, dialog);
    glass->show();
    glass->raise();
    QPointer<OutsideGlass> held(glass);
    const auto drop = [held] {
        if (held) held->deleteLater();
    };
    QObject::connect(dialog, &QDialog::finished, glass, drop);
    // Covers a dialog deleted without finishing. When both signals come, the second deleteLater()
    // does no harm.
    QObject::connect(dialog, &QObject::destroyed, glass, drop);
    // Not modal to the toolkit, which would hold back the clicks on the
    // window; the glass blocks the window instead.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

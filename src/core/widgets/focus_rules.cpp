#include "focus_rules.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

namespace {

const char* const inputProperty = "loomdeskInput";
const char* const pressableProperty = "pressable";

// Whether Tab can stop at w on its way round root's window.
bool isStop(const QWidget* w, const QWidget* root) {
    return root->isAncestorOf(w) && w->isVisibleTo(root->window()) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

QWidget* firstStop(QWidget* root, bool inputOnly) {
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (isStop(w, root) && (!inputOnly || isInput(w))) return w;
    return nullptr;
}

// Where the focus of root's window is now, or will be once it is active.
QWidget* focusIn(QWidget* root) {
    QWidget* f = root->window()->focusWidget();
    return f && (f == root || root->isAncestorOf(f)) ? f : nullptr;
}

// Gives each dialog its first input as it is shown, and keeps Tab off the
// scroll areas that only hold a form or a page (Qt makes each a Tab stop
// of its own that shows nothing; focusing a widget inside scrolls to it).
class DialogFocus : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* area = qobject_cast<QScrollArea*>(watched)) area->setFocusPolicy(Qt::NoFocus);
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && firstInput(dialog)) focusFirstInput(dialog);
        }
        return false;
    }
};

}  // namespace

void markInput(QWidget* w) { w->setProperty(inputProperty, true); }

void markPressable(QWidget* w) { w->setProperty(pressableProperty, true); }

bool isPressable(const QWidget* w) { return w && w->property(pressableProperty).toBool(); }

bool isInput(const QWidget* w) {
    if (!w) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           w->property(inputProperty).toBool();
}

QWidget* firstInput(QWidget* root) { return root ? firstStop(root, true) : nullptr; }

void focusFirstInput(QWidget* root) {
    if (!root) return;
    QWidget* now = focusIn(root);
    if (now && isInput(now) && now->isVisibleTo(root->window())) return;
    QWidget* target = firstStop(root, true);
    if (!target && !now) target = firstStop(root, false);
    if (!target) {
        if (!now) root->setFocus(Qt::OtherFocusReason);
        return;
    }
    target->setFocus(Qt::TabFocusReason);
}

void focusFirstInputSoon(QWidget* root) {
    QTimer::singleShot(0, root, [root] { focusFirstInput(root); });
}

void tabAfter(QWidget* area, QWidget* next) {
    if (!area || !next) return;
    QWidget* last = nullptr;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
        if (w != next && area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) last = w;
    if (last) QWidget::setTabOrder(last, next);
}

void installFocusRules() {
    static QPointer<QObject> rules;
    QCoreApplication* app = QCoreApplication::instance();
    if (rules || !qobject_cast<QApplication*>(app)) return;
    rules = new DialogFocus;
    rules->setParent(app);
    app->installEventFilter(rules);
}

QShortcut* saveShortcut(QWidget* scope, std::function<void()> save) {
    auto* shortcut = new QShortcut(QKeySequence::Save, scope);
    shortcut->setObjectName("saveShortcut");
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, scope, [scope, save = std::move(save)] {
        // The input being typed in takes its text first, as when a click on
        // "Save" takes the focus from it (a typed date, a number).
        QPointer<QWidget> was(QApplication::focusWidget());
        if (was && was != scope) {
            scope->setFocus(Qt::ShortcutFocusReason);
            if (was) was->setFocus(Qt::ShortcutFocusReason);
        }
        if (save) save();
    });
    return shortcut;
}

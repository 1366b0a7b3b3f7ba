// The rules the screens test holds every page and dialog to: what a look
// shows (parts clipped, bars over each other, toggles alike on and off), the
// keyboard (where a screen starts, its Tab chain, Enter in a dialog), and
// what moves as messages come and go or is out of reach on a small screen.
// Included by the screens test alone.
#pragma once

#include "core/registry.h"
#include "core/app.h"
#include "core/menu.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/layout_parts.h"
#include "data/factory.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/doc_list_page.h"
#include "features/masters/master_defs.h"
#include "features/masters/master_list_page.h"
#include "features/pos/pos_page.h"
#include "features/pos/till_page.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_view.h"
#include "features/security/role_permissions_page.h"
#include "features/security/users_page.h"
#include "features/stock/balances_page.h"
#include "features/stock/stock_page.h"
#include "core/theme.h"
#include "features/home/home_shell.h"
#include "main/root_view.h"
#include "support/app_fixture.h"
#include "support/journal_seed.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

// --- the checks -----------------------------------------------------------

QString nameOf(const QWidget* w, const QWidget* top) {
    QStringList parts;
    for (const QWidget* p = w; p && p != top; p = p->parentWidget())
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
    return parts.join(u'/');
}

// Qt's own parts of a scroll area (its bars), not its viewport.
bool isQtPart(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_")) &&
           w->objectName() != QLatin1String("qt_scrollarea_viewport");
}

// Parts of a composite widget that the widget lays out itself.
bool isInternal(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QLineEdit*>(p) ||
            qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QHeaderView*>(p))
            return true;
        if (isQtPart(p)) return true;
    }
    return isQtPart(w);
}

// The scroll area whose viewport this is.
const QAbstractScrollArea* scrollAreaOf(const QWidget* viewport) {
    if (!viewport) return nullptr;
    auto* sa = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
    return sa && sa->viewport() == viewport ? sa : nullptr;
}

int effectiveMin(int set, int hint, QSizePolicy::Policy policy) {
    if (set > 0) return set;
    if (policy == QSizePolicy::Ignored) return 0;
    return hint;
}

// Whether some installed font draws the character (Qt falls back from the
// widget's font to the others).
bool fontsHave(char32_t c) {
    static QHash<char32_t, bool> known;
    if (c < 0x80) return true;
    if (auto it = known.constFind(c); it != known.constEnd()) return *it;
    bool found = false;
    for (const QString& family : QFontDatabase::families())
        if (QFontMetrics(QFont(family)).inFontUcs4(c)) {
            found = true;
            break;
        }
    known.insert(c, found);
    return found;
}

// The first character of the text that no font has; 0 when all are drawn.
char32_t missingGlyph(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !fontsHave(c)) return c;
    return 0;
}

bool isBar(const QWidget* w) {
    const QString n = w->objectName();
    return n.endsWith(QLatin1String("Bar")) || n.endsWith(QLatin1String(".bar"));
}

QImage grabOf(QAbstractButton* b) { return b->grab().toImage(); }

// Whether a toggle looks different on and off; its signals are held so that
// only the look changes.
bool showsItsState(QAbstractButton* b) {
    QButtonGroup* group = b->group();
    const bool exclusive = group && group->exclusive();
    const bool autoExclusive = b->autoExclusive();
    if (exclusive) group->setExclusive(false);
    b->setAutoExclusive(false);
    const bool was = b->isChecked();
    const QSignalBlocker hold(b);
    const QImage before = grabOf(b);
    b->setChecked(!was);
    const QImage after = grabOf(b);
    b->setChecked(was);
    b->setAutoExclusive(autoExclusive);
    if (exclusive) group->setExclusive(true);
    return before != after;
}

QString geometryText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Cut by its parent, unless the parent is a viewport that scrolls that way.
std::optional<QString> cutByParent(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    if (!p) return std::nullopt;
    const QRect g = w->geometry();
    const QRect in = p->rect();
    bool scrollsH = false, scrollsV = false;
    if (const QAbstractScrollArea* sa = scrollAreaOf(p)) {
        scrollsH = sa->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        scrollsV = sa->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
    const bool cutH = g.left() < in.left() || g.right() > in.right();
    const bool cutV = g.top() < in.top() || g.bottom() > in.bottom();
    if ((cutH && !scrollsH) || (cutV && !scrollsV))
        return QStringLiteral("%1 cut by its parent of %2x%3").arg(geometryText(g)).arg(in.width()).arg(in.height());
    return std::nullopt;
}

// A scroll area that cannot scroll to all it holds (a row of a fitted table
// half hidden).
std::optional<QString> cutByItsBars(const QWidget* w) {
    auto* sa = qobject_cast<const QAbstractScrollArea*>(w);
    if (!sa) return std::nullopt;
    if (sa->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && sa->verticalScrollBar()->maximum() > 0)
        return QStringLiteral("cut at the bottom, it would scroll by %1").arg(sa->verticalScrollBar()->maximum());
    if (sa->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && sa->horizontalScrollBar()->maximum() > 0)
        return QStringLiteral("cut at the side, it would scroll by %1").arg(sa->horizontalScrollBar()->maximum());
    return std::nullopt;
}

// Laid out smaller than the least it needs.
std::optional<QString> squeezed(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    if (!p || !p->layout() || qobject_cast<const QAbstractScrollArea*>(p)) return std::nullopt;
    const QSizePolicy sp = w->sizePolicy();
    const QSize hint = w->minimumSizeHint();
    const int minW = effectiveMin(w->minimumWidth(), hint.width(), sp.horizontalPolicy());
    const int minH = w->hasHeightForWidth() ? w->heightForWidth(w->width())
                                            : effectiveMin(w->minimumHeight(), hint.height(), sp.verticalPolicy());
    if (w->width() + 1 < minW || w->height() + 1 < minH)
        return QStringLiteral("squeezed to %1x%2, needs %3x%4").arg(w->width()).arg(w->height()).arg(minW).arg(minH);
    return std::nullopt;
}

// A label whose text does not fit it.
std::optional<QString> textCut(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    if (!l || l->text().isEmpty() || l->textFormat() != Qt::PlainText) return std::nullopt;
    if (l->wordWrap()) {
        if (l->heightForWidth(l->width()) > l->height() + 1)
            return QStringLiteral("text \"%1\" cut at the bottom").arg(l->text());
        return std::nullopt;
    }
    const QFontMetrics fm(l->font());
    int widest = 0;
    for (const QString& line : l->text().split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    if (widest > l->contentsRect().width() + 1)
        return QStringLiteral("text \"%1\" cut at the side (%2 of %3)")
            .arg(l->text())
            .arg(l->contentsRect().width())
            .arg(widest);
    return std::nullopt;
}

// A character of a label or button that no font draws (a box instead).
std::optional<QString> boxedGlyph(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (const char32_t c = missingGlyph(text))
        return QStringLiteral("no font draws U+%1 of \"%2\"").arg(uint(c), 4, 16, QChar(u'0')).arg(text);
    return std::nullopt;
}

std::optional<QString> sameOnAndOff(QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (b && b->isCheckable() && !showsItsState(b)) return QStringLiteral("looks the same on and off");
    return std::nullopt;
}

// A dialog too narrow for its title, scrolling while the screen has room
// for it to grow, or far taller than the form it scrolls.
QStringList dialogFaults(QDialog* d) {
    QStringList faults;
    const QString title = d->windowTitle();
    if (d->width() < titleRoom(title))
        faults << QStringLiteral("dialog \"%1\": %2 wide, its title needs %3")
                      .arg(title)
                      .arg(d->width())
                      .arg(titleRoom(title));
    const int room = d->screen() ? d->screen()->availableGeometry().height() : 720;
    for (QScrollArea* sa : d->findChildren<QScrollArea*>()) {
        if (!sa->isVisible() || !sa->widget()) continue;
        const int scrolls = sa->verticalScrollBar()->maximum();
        if (scrolls > 0 && d->height() + scrolls < room * 8 / 10)
            faults << QStringLiteral("%1 scrolls %2 although the dialog could grow").arg(nameOf(sa, d)).arg(scrolls);
        const QWidget* content = sa->widget();
        const int needs = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                       : content->sizeHint().height();
        if (sa->viewport()->height() > needs + 120)
            faults << QStringLiteral("dialog \"%1\": %2 high for a form of %3")
                          .arg(title)
                          .arg(sa->viewport()->height())
                          .arg(needs);
    }
    return faults;
}

// What is wrong with the look of a shown window or dialog, one line per
// fault.
QStringList layoutFaults(QWidget* top) {
    QStringList faults;
    QList<QWidget*> bars;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->window() != top || isInternal(w, top)) continue;
        for (const std::optional<QString>& f :
             {cutByParent(w), cutByItsBars(w), squeezed(w), textCut(w), boxedGlyph(w), sameOnAndOff(w)})
            if (f) faults << nameOf(w, top) + QStringLiteral(": ") + *f;
        if (isBar(w)) bars << w;
    }
    for (int i = 0; i < bars.size(); ++i)
        for (int j = i + 1; j < bars.size(); ++j) {
            const QRect a(bars[i]->mapTo(top, QPoint(0, 0)), bars[i]->size());
            const QRect b(bars[j]->mapTo(top, QPoint(0, 0)), bars[j]->size());
            if (a.intersects(b))
                faults << QStringLiteral("%1 and %2 overlap").arg(nameOf(bars[i], top), nameOf(bars[j], top));
        }
    if (auto* d = qobject_cast<QDialog*>(top)) faults << dialogFaults(d);
    return faults;
}

// --- the keyboard ---------------------------------------------------------

// What Tab may stop at: an input, a button, a list or a tab.
bool isControl(const QWidget* w) {
    return isInput(w) || isPressable(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

QString focusName(const QWidget* w, const QWidget* top) {
    return w ? nameOf(w, top) + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) + u')'
             : QStringLiteral("nothing");
}

// Where a screen starts: on its first input when it has one, or, after
// steps that went on to a later part (a new line), on an input there.
QStringList startFaults(QWidget* top, QWidget* content, bool movedOn) {
    QWidget* first = firstInput(content);
    if (!first) return {};
    QWidget* focus = top->focusWidget();
    if (focus == first || (movedOn && isInput(focus) && content->isAncestorOf(focus))) return {};
    return {QStringLiteral("opens with the focus on %1, its first input is %2")
                .arg(focusName(focus, top), focusName(first, top))};
}

// Presses Tab round the screen from where it starts, as a user does, and
// names every stop that shows nothing: hidden, disabled, of no size, or no
// control at all (a scroll area, a plain panel). The focus goes back to
// where it was.
QStringList tabFaults(QWidget* top) {
    QStringList faults;
    // As the user's window is: active (a closed dialog leaves none active on
    // the offscreen platform).
    if (!top->isActiveWindow()) QApplication::setActiveWindow(top);
    QPointer<QWidget> start = top->focusWidget();
    if (!start) return faults;
    QList<QWidget*> seen{start};
    for (int i = 0; i < 150; ++i) {
        QWidget* from = top->focusWidget();
        if (!from) break;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = top->focusWidget();
        if (!now || now == from || seen.contains(now)) break;  // round, or a table taking Tab itself
        seen << now;
        if (!now->isVisible() || !now->isEnabled() || now->width() <= 0 || now->height() <= 0 || !isControl(now))
            faults << QStringLiteral("Tab stops at %1, %2x%3%4%5")
                          .arg(focusName(now, top))
                          .arg(now->width())
                          .arg(now->height())
                          .arg(now->isVisible() ? QString() : QStringLiteral(", hidden"))
                          .arg(now->isEnabled() ? QString() : QStringLiteral(", disabled"));
    }
    if (start) start->setFocus(Qt::OtherFocusReason);
    return faults;
}

// Enter in a dialog: "Cancel" in a question that destroys or discards, its
// primary (filled) button anywhere else.
QStringList enterFaults(QWidget* top) {
    auto* d = qobject_cast<QDialog*>(top);
    if (!d) return {};
    QPushButton* byDefault = nullptr;
    QPushButton* primary = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(d) || b->window() != d) continue;
        if (b->isDefault()) byDefault = b;
        if (b->property("kind").toString() == QLatin1String("filled")) primary = b;
    }
    QPushButton* expected = d->objectName() == QLatin1String("confirmDialog")
                                ? d->findChild<QPushButton*>(QStringLiteral("confirmDialog.cancel"))
                                : primary;
    if (expected && byDefault != expected)
        return {QStringLiteral("Enter presses %1, not %2").arg(focusName(byDefault, d), focusName(expected, d))};
    return {};
}

// --- what moves under the mouse, and what a small screen reaches ------------

void settle();

// Where each shown button of a window or dialog is, on the screen.
QHash<QAbstractButton*, QRect> buttonPlaces(QWidget* top) {
    QHash<QAbstractButton*, QRect> places;
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->window() == top && !isInternal(b, top))
            places.insert(b, QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    return places;
}

QStringList movedButtons(QWidget* top, const QHash<QAbstractButton*, QRect>& before, const QString& when) {
    QStringList faults;
    const QHash<QAbstractButton*, QRect> after = buttonPlaces(top);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (after.contains(it.key()) && after.value(it.key()) != it.value())
            faults << QStringLiteral("%1 moves from %2 to %3 when %4")
                          .arg(nameOf(it.key(), top), geometryText(it.value()), geometryText(after.value(it.key())),
                               when);
    return faults;
}

// A refusal in each of the screen's message boxes, and a message on the
// window's bar, shown and taken away again: no button may move meanwhile.
QStringList movedByMessages(QWidget* top) {
    QStringList faults;
    const QHash<QAbstractButton*, QRect> start = buttonPlaces(top);
    for (ErrorBox* box : top->findChildren<ErrorBox*>()) {
        if (box->window() != top || !box->parentWidget() || !box->parentWidget()->isVisible() || !box->isHidden())
            continue;
        box->setText(QStringLiteral("Cannot save: the amount is more than the balance."));
        settle();
        faults << movedButtons(top, start, nameOf(box, top) + QStringLiteral(" shows a refusal"));
        box->setText(QString());
        settle();
        faults << movedButtons(top, start, nameOf(box, top) + QStringLiteral(" goes"));
    }
    // A dialog's messages go to the window below it.
    if (qobject_cast<QDialog*>(top)) return faults;
    showMessage(top, QStringLiteral("Saved."));
    settle();
    faults << movedButtons(top, start, QStringLiteral("a message shows"));
    MessageBar::of(top)->hide();
    settle();
    faults << movedButtons(top, start, QStringLiteral("the message goes"));
    return faults;
}

// On a 1280 x 720 screen less a panel of 32: every primary button (the
// filled or danger one) of the window or dialog lies in sight as the
// screen opens, inside the window and inside every scrolling part around it.
QStringList primaryOutOfReach(QWidget* top) {
    QStringList faults;
    const QRect screen(0, 0, 1280, 688);
    if (qobject_cast<QDialog*>(top) && top->frameGeometry().height() > screen.height())
        faults << QStringLiteral("dialog %1 high on a screen of %2").arg(top->frameGeometry().height()).arg(screen.height());
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
        const QString kind = b->property("kind").toString();
        if (!b->isVisible() || b->window() != top || (kind != "filled" && kind != "danger")) continue;
        QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
        bool inSight = top->rect().contains(r);
        for (QWidget* p = b->parentWidget(); p && p != top && inSight; p = p->parentWidget())
            if (const QAbstractScrollArea* sa = scrollAreaOf(p))
                inSight = QRect(sa->viewport()->mapTo(top, QPoint(0, 0)), sa->viewport()->size()).contains(r);
        if (!inSight)
            faults << QStringLiteral("\"%1\" (%2) out of sight at %3").arg(b->text(), nameOf(b, top), geometryText(r));
    }
    return faults;
}

// A table narrower than its view: an empty grey heading after its last
// column, the rows a narrow block in a wide card.
std::optional<QString> tableShort(const QWidget* w) {
    auto* view = qobject_cast<const QTableView*>(w);
    if (!view || view->horizontalHeader()->isHidden() || view->model() == nullptr || view->model()->columnCount() == 0)
        return std::nullopt;
    const QHeaderView* h = view->horizontalHeader();
    const int used = h->length();
    if (used + 1 < view->viewport()->width())
        return QStringLiteral("columns fill %1 of %2").arg(used).arg(view->viewport()->width());
    return std::nullopt;
}

// A word-wrapped label of a dialog that breaks a short text over lines.
std::optional<QString> shortTextWrapped(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    if (!l || !l->wordWrap() || l->text().isEmpty() || l->textFormat() != Qt::PlainText || l->text().contains(u'\n') ||
        !qobject_cast<const QDialog*>(l->window()))
        return std::nullopt;
    const QFontMetrics fm(l->font());
    if (fm.horizontalAdvance(l->text()) <= 400 && l->height() > 2 * fm.height() - 2 &&
        l->contentsRect().width() < fm.horizontalAdvance(l->text()))
        return QStringLiteral("wraps the short text \"%1\"").arg(l->text());
    return std::nullopt;
}

QStringList lookFaults(QWidget* top) {
    QStringList faults;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->window() != top || isInternal(w, top)) continue;
        for (const std::optional<QString>& f : {tableShort(w), shortTextWrapped(w)})
            if (f) faults << nameOf(w, top) + QStringLiteral(": ") + *f;
    }
    return faults;
}

}  // namespace

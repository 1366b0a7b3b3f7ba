// Every page and dialog of the program, opened at 1280 x 720 on a unit with
// data in each of its modes, checked for what no assertion of a feature test
// sees: a part clipped by its parent or viewport, two bars over each other,
// a toggle that looks the same on and off, a dialog too narrow for its title
// or far larger than what it holds. Set SCREENS_SHOTS to a folder to get a
// PNG of every screen.
#include "core/app.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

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

// What is wrong with the look of a shown window, one line per fault.
QStringList layoutFaults(QWidget* top) {
    QStringList faults;
    const QList<QWidget*> all = top->findChildren<QWidget*>();
    QList<QWidget*> bars;
    for (QWidget* w : all) {
        if (!w->isVisible() || w->isWindow()) continue;
        if (w->window() != top) continue;
        if (isInternal(w, top)) continue;
        const QString name = nameOf(w, top);
        QWidget* p = w->parentWidget();
        // Clipped by its parent, unless the parent is a viewport that scrolls
        // that way.
        if (p) {
            const QRect g = w->geometry();
            const QRect in = p->rect();
            bool allowH = false, allowV = false;
            if (const QAbstractScrollArea* sa = scrollAreaOf(p)) {
                allowH = sa->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                allowV = sa->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            }
            const bool clipH = g.left() < in.left() || g.right() > in.right();
            const bool clipV = g.top() < in.top() || g.bottom() > in.bottom();
            if ((clipH && !allowH) || (clipV && !allowV))
                faults << QStringLiteral("%1: %2 cut by its parent %3")
                              .arg(name, QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                                   QStringLiteral("%1x%2").arg(in.width()).arg(in.height()));
        }
        // A scroll area that cannot scroll to what it holds.
        if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) {
            if (qEnvironmentVariableIsSet("SCREENS_DEBUG")) qWarning("%s v%d max %d h %d", qPrintable(name), int(sa->verticalScrollBarPolicy()), sa->verticalScrollBar()->maximum(), sa->height());
            if (sa->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && sa->verticalScrollBar()->maximum() > 0)
                faults << QStringLiteral("%1: %2 px cut at the bottom").arg(name).arg(sa->verticalScrollBar()->maximum());
            if (sa->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                sa->horizontalScrollBar()->maximum() > 0)
                faults << QStringLiteral("%1: %2 px cut at the side").arg(name).arg(sa->horizontalScrollBar()->maximum());
        }
        // Squeezed below the least it needs.
        if (p && p->layout() && !qobject_cast<QAbstractScrollArea*>(p)) {
            const QSizePolicy sp = w->sizePolicy();
            const QSize hint = w->minimumSizeHint();
            const int minW = effectiveMin(w->minimumWidth(), hint.width(), sp.horizontalPolicy());
            const int minH = w->hasHeightForWidth() ? w->heightForWidth(w->width())
                                                    : effectiveMin(w->minimumHeight(), hint.height(), sp.verticalPolicy());
            if (w->width() + 1 < minW || w->height() + 1 < minH)
                faults << QStringLiteral("%1: squeezed to %2x%3, needs %4x%5")
                              .arg(name).arg(w->width()).arg(w->height()).arg(minW).arg(minH);
        }
        // A label whose text does not fit.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->textFormat() == Qt::PlainText) {
            const QRect cr = l->contentsRect();
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height() + 1)
                    faults << QStringLiteral("%1: text \"%2\" cut at the bottom").arg(name, l->text());
            } else {
                const QFontMetrics fm(l->font());
                int widest = 0;
                for (const QString& line : l->text().split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
                if (widest > cr.width() + 1)
                    faults << QStringLiteral("%1: text \"%2\" cut at the side (%3 of %4)")
                                  .arg(name, l->text()).arg(cr.width()).arg(widest);
            }
        }
        if (isBar(w)) bars << w;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable() && !showsItsState(b))
            faults << QStringLiteral("%1: looks the same on and off").arg(name);
    }
    for (int i = 0; i < bars.size(); ++i)
        for (int j = i + 1; j < bars.size(); ++j) {
            const QRect a(bars[i]->mapTo(top, QPoint(0, 0)), bars[i]->size());
            const QRect b(bars[j]->mapTo(top, QPoint(0, 0)), bars[j]->size());
            if (a.intersects(b))
                faults << QStringLiteral("%1 and %2 overlap").arg(nameOf(bars[i], top), nameOf(bars[j], top));
        }
    if (auto* d = qobject_cast<QDialog*>(top)) {
        QFont f = QApplication::font();
        f.setBold(true);
        // Room for the title between the window's icon and its buttons.
        const int needed = QFontMetrics(f).horizontalAdvance(d->windowTitle()) + 160;
        if (d->width() < needed)
            faults << QStringLiteral("dialog \"%1\": %2 wide, its title needs %3").arg(d->windowTitle()).arg(d->width()).arg(needed);
        const QSize hint = d->layout() ? d->layout()->totalSizeHint() : d->sizeHint();
        if (d->height() > hint.height() + 160)
            faults << QStringLiteral("dialog \"%1\": %2 high for %3 of content").arg(d->windowTitle()).arg(d->height()).arg(hint.height());
        // A dialog that scrolls while the screen has room for it to grow.
        const int room = d->screen() ? d->screen()->availableGeometry().height() : 720;
        for (QScrollArea* sa : d->findChildren<QScrollArea*>())
            if (sa->isVisible() && sa->verticalScrollBar()->maximum() > 0 &&
                d->height() + sa->verticalScrollBar()->maximum() < room * 8 / 10)
                faults << QStringLiteral("%1 scrolls %2 px although the dialog could grow")
                              .arg(nameOf(sa, top)).arg(sa->verticalScrollBar()->maximum());
    }
    return faults;
}

// --- the unit and the window ----------------------------------------------

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

class ScreensTest : public AppFixture {
protected:
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        openDb(std::move(unit->db));
        if (HasFatalFailure()) return;
        setClock(&clock);
        theme::apply(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        rootView = new LoomdeskApp(*app, appPages(), window.get());
        layout->addWidget(rootView);
        window->show();
        settle();
    }
    void TearDown() override {
        closeDialogs();
        settle();
        window.reset();
        settle();
        unit.reset();
        AppFixture::TearDown();
        setClock(nullptr);
    }

    // Checks the window or dialog and keeps its picture when asked.
    void check(const QString& screen, QWidget* top) {
        settle();
        const QString dir = qEnvironmentVariable("SCREENS_SHOTS");
        if (!dir.isEmpty()) {
            QString file = screen;
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            top->grab().save(QDir(dir).filePath(file + QStringLiteral(".png")));
        }
        const QStringList faults = layoutFaults(top);
        for (const QString& f : faults) ADD_FAILURE() << screen.toStdString() << ": " << f.toStdString();
    }

    TickingClock clock{QDateTime(QDate(2025, 1, 8), QTime(10, 0))};
    std::unique_ptr<SeededUnit> unit;
    std::unique_ptr<QWidget> window;
    LoomdeskApp* rootView = nullptr;
};

const QStringList kMenuKeys{
    "dashboard", "daybook", "reports", "trial_balance", "profit_loss", "balance_sheet", "pos", "till", "stock",
    "purchases", "cutting", "stitching", "pos_sales", "sales", "customer_balances", "recoveries", "transfers",
    "adjustments", "worker_balances", "worker_payments", "salaries", "supplier_balances", "supplier_payments",
    "expenses", "owner_cash", "opening_stock", "opening_balances", "items", "materials", "categories", "sizes",
    "colors", "suppliers", "customers", "staff", "expense_heads", "locations", "machines", "units", "users",
    "role_permissions", "system"};

TEST_F(ScreensTest, EveryScreenFits) {
    auto* shell = qobject_cast<HomeShell*>(rootView->page());
    ASSERT_TRUE(shell);
    for (const QString& key : kMenuKeys) {
        shell->open(key);
        settle();
        check(QStringLiteral("menu ") + key, window.get());
    }
}

}  // namespace

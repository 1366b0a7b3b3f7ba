// The one table kit over the screens that show it: each list fills, filters
// from memory, keeps its current row and scroll across a reload of the same
// rows, opens a row on Enter and runs an action button on a real click.
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/doc_list_page.h"
#include "features/masters/master_list_page.h"
#include "features/security/users_page.h"
#include "features/stock/balances_page.h"
#include "features/stock/stock_page.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/shown_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QHeaderView>
#include <functional>

namespace {

constexpr int kRows = 40;

QString two(int i) { return QString::number(i).rightJustified(2, '0'); }

class TableKitTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        attachRoot({1280, 720}, true);
        const QString godam = b->godam();
        const QString shirt = b->item("Shirt");
        const QString variant = b->variant(shirt, b->size("M"), b->color("Blue"));
        const QString shop = b->location("Shop");
        f().adjustStock({.stock = "ready", .location = godam, .variant = variant, .qty = kRows, .value = 400000,
                         .reason = "opening", .date = "2025-01-02"});
        for (int i = 0; i < kRows; ++i) {
            b->color("Colour " + two(i));  // and the unit's Blue
            authfix::makeUser(db(), "Cashier", "user" + two(i));  // and the administrator
            b->worker("Worker " + two(i));
            const QString m = f().saveMaster("materials", Row{{"name", "Material " + two(i)}, {"uom", "meter"}});
            f().adjustStock({.stock = "material", .location = godam, .material = m, .qty = 1.0 + i, .value = 1000,
                             .reason = "opening", .date = "2025-01-02"});
            f().transfer({.from = godam, .to = shop, .pieces = {{variant, 1}}, .date = "2025-01-06"});
        }
    }
};

// A screen that shows a RowTableCard, and what its rows do.
struct Screen {
    const char* name;
    std::function<QWidget*(App&, QWidget*)> make;
    std::function<RowTableCard*(QWidget*)> card;
    int rows;  // the rows it lists
    std::function<QLineEdit*(QWidget*)> search;  // none without a search
    QString searchText;
    int found = 0;           // rows the search leaves
    QString enterOpens;      // the dialog Enter opens on a row; none when rows do not react
    QString action;          // an action button of the first row, if any
    QString actionOpens;     // the dialog it opens
};

template <class Page>
std::function<RowTableCard*(QWidget*)> cardOf() {
    return [](QWidget* w) { return static_cast<Page*>(w)->table(); };
}
std::function<QLineEdit*(QWidget*)> searchNamed(const QString& name) {
    return [name](QWidget* w) { return w->findChild<QLineEdit*>(name); };
}

const QList<Screen>& screens() {
    static const QList<Screen> list = {
        {"master list", [](App& a, QWidget* r) { return new MasterListPage(a, masterDef("colors"), r); },
         cardOf<MasterListPage>(), kRows + 1, searchNamed("masterList.search"), "colour 3", 10, "masterForm", "Deactivate",
         "confirmDialog"},
        {"users", [](App& a, QWidget* r) { return new UsersPage(a, r); }, cardOf<UsersPage>(), kRows + 1, {}, {}, 0,
         "userDialog", {}, {}},
        {"worker balances", [](App& a, QWidget* r) { return new BalancesPage(a, true, false, r); },
         cardOf<BalancesPage>(), kRows, {}, {}, 0, {}, "Ledger", "ledger"},
        {"stock in hand",
         [](App& a, QWidget* r) {
             auto* p = new StockPage(a, r);
             p->setKind("material");
             return p;
         }, cardOf<StockPage>(), kRows,
         searchNamed("stock.search"), "material 3", 10, "stockHistory", {}, {}},
        {"transfers", [](App& a, QWidget* r) { return new DocListPage(a, docConfig("transfers"), r); },
         cardOf<DocListPage>(), kRows, searchNamed("docList.search"), "0003", 11, "docDetails", "Void", "confirmDialog"},
    };
    return list;
}

QString line(RowTableCard* card, int row) { return card->cells(row).join('|'); }

bool noDialogShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible()) return false;
    return true;
}

TEST_F(TableKitTest, EveryScreenFillsFiltersKeepsItsPlaceAndOpensRows) {
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.name);
        QWidget* page = s.make(*app, root.get());
        page->resize(root->size());
        page->show();
        QApplication::processEvents();
        RowTableCard* card = s.card(page);
        QTableView* view = card->view();
        RowTableModel* model = card->model();

        // Fill: every row, none of it the empty text.
        ASSERT_EQ(model->rowCount(), s.rows);
        EXPECT_FALSE(card->isEmptyShown());

        // A reload with the same rows keeps the current row and the scroll.
        view->setCurrentIndex(model->index(30, 0));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const int scroll = view->verticalScrollBar()->value();
        ASSERT_GT(scroll, 0) << "the rows do not scroll";
        const QString current = line(card, 30);
        changeNotice();
        QApplication::processEvents();
        ASSERT_EQ(model->rowCount(), s.rows);
        EXPECT_EQ(view->currentIndex().row(), 30);
        EXPECT_EQ(line(card, view->currentIndex().row()), current);
        EXPECT_EQ(view->verticalScrollBar()->value(), scroll);

        // A search filters the rows kept and keeps the current one; clearing
        // it shows every row again.
        if (s.search) {
            QLineEdit* search = s.search(page);
            ASSERT_NE(search, nullptr);
            search->setText(s.searchText);
            EXPECT_EQ(model->rowCount(), s.found);
            view->setCurrentIndex(model->index(s.found - 1, 0));
            const QString kept = line(card, s.found - 1);
            search->clear();
            EXPECT_EQ(model->rowCount(), s.rows);
            ASSERT_TRUE(view->currentIndex().isValid());
            EXPECT_EQ(line(card, view->currentIndex().row()), kept);
        }

        // Enter on a row opens it, or does nothing where rows do not react.
        view->scrollToTop();
        view->setCurrentIndex(model->index(0, 0));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        if (s.enterOpens.isEmpty()) {
            EXPECT_TRUE(noDialogShown());
        } else {
            EXPECT_NE(shownDialog(s.enterOpens), nullptr) << "Enter opened nothing";
        }
        closeDialogs();
        QApplication::processEvents();

        // A real click on an action button runs it, and never opens the row.
        EXPECT_EQ(model->hasActions(), !s.action.isEmpty());
        if (!s.action.isEmpty()) {
            const QList<TableAction> actions = model->actions(0);
            int i = 0;
            while (i < actions.size() && actions[i].tooltip != s.action && actions[i].label != s.action) ++i;
            ASSERT_LT(i, actions.size()) << "no " << s.action.toStdString() << " button";
            const QRect cell = view->visualRect(model->index(0, model->actionsColumn()));
            const QRect button = RowActionsDelegate::actionRects(cell, actions, view->fontMetrics())[i];
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
            EXPECT_NE(shownDialog(s.actionOpens), nullptr) << "the button opened nothing";
            if (!s.enterOpens.isEmpty()) {
                EXPECT_EQ(shownDialog(s.enterOpens), nullptr);
            }
            closeDialogs();
            QApplication::processEvents();
        }
        delete page;
    }
}

// A name of 140 letters is cut in its cell, not pushing Phone, Credit Limit
// and the row's buttons behind a scroll bar; resting on it shows it whole,
// as plain text even when it looks like markup.
TEST_F(TableKitTest, ALongTextIsElidedAndShownWholeInItsTooltip) {
    const QString name = "<b>Ahmed</b> " + QString(127, u'w');
    b->customer(name);
    auto* page = new MasterListPage(*app, masterDef("customers"), root.get());
    page->resize(root->size());
    page->show();
    QApplication::processEvents();
    RowTableCard* card = page->table();
    QTableView* view = card->view();
    RowTableModel* model = card->model();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (card->cells(r).contains(name)) row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "the table scrolls sideways";
    for (int c = 0; c < model->columnCount(); ++c) {
        const QRect cell = view->visualRect(model->index(row, c));
        EXPECT_LE(cell.right(), view->viewport()->width()) << "column " << c << " out of sight";
    }
    int nameColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->text(row, c) == name) nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    const QRect cell = view->visualRect(model->index(row, nameColumn));
    QHelpEvent tip(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), name.toHtmlEscaped());
    QToolTip::hideText();
    delete page;
}

}  // namespace

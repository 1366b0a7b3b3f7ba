// The kit's card table and layout parts.
#include "core/form.h"
#include "core/format.h"
#include "core/widgets/cover.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/line_field.h"
#include "core/widgets/num_field.h"
#include "core/widgets/password_field.h"
#include "core/widgets/row_table.h"
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Sends a left press and release at pos, in w's own coordinates, straight through sendEvent, so
// the handlers have run when it returns. For a table, w has to be the viewport, as visualRect
// answers in viewport coordinates.
void clickAt(QWidget* w, QPoint pos) {
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// ---- table card ----------------------------------------------------------

TEST(RowTableCardTest, EmptyTextOrTable) {
    RowTableCard card("No records found.");
    card.setColumns({{"name", "Name"}, {"amount", "Amount", C::money}});
    card.resize(600, 300);
    card.show();
    EXPECT_TRUE(card.isEmptyShown());
    EXPECT_TRUE(card.findChild<QLabel*>("rowTable.empty")->isVisible());
    EXPECT_EQ(card.findChild<QLabel*>("rowTable.empty")->text(), "No records found.");
    EXPECT_FALSE(card.view()->isVisible());

    // Money is held in hundredths: 120000 / 100 reads "1,200" below, with no decimals.
    const Rows rows{Row{{"name", "Cotton"}, {"amount", qint64(120000)}}};
    card.show(&rows, {0});
    EXPECT_FALSE(card.isEmptyShown());
    EXPECT_TRUE(card.view()->isVisible());
    // Lets the pending layout run, so the header and viewport have their final widths; the columns
    // then have to fill at least the viewport's width.
    QApplication::processEvents();
    EXPECT_GE(card.view()->horizontalHeader()->length(), card.view()->viewport()->width());
    const QModelIndex amount = card.model()->index(0, 1);
    EXPECT_EQ(card.model()->data(amount, Qt::DisplayRole).toString(), "1,200");
    EXPECT_EQ(card.model()->data(amount, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(card.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
}

TEST(RowTableCardTest, TapsAndActionButtons) {
    QStringList log;
    Rows rows{Row{{"id", "r1"}, {"name", "Ali Traders"}}, Row{{"id", "r2"}, {"name", "Old Supplier"}}};
    RowTableCard card("No records found.");
    // With true, the row buttons get a column after the declared ones: the name is column 0, the
    // buttons are column 1.
    card.setColumns({{"name", "Name"}}, true);
    RowTableModel::Hooks hooks;
    // The hooks get a place in rows and read it by reference, so they see the rows as they are at
    // the time of the call.
    hooks.struck = [&](int place, const DocCol&) { return rows[place].text("name") == "Old Supplier"; };
    hooks.actions = [&](int place) -> QList<TableAction> {
        if (rows[place].text("id") != "r1") return {};
        return {{Icon::print, "Print", [&] { log << "print"; }}, {Icon::edit, "Edit", [&] { log << "edit"; }}};
    };
    card.model()->setHooks(hooks);
    card.onTap = [&](int place) {
        if (rows[place].text("id") != "r1") return false;
        log << "tap r1";
        return true;
    };
    const auto key = [&](int place) { return rows[place].text("id"); };
    card.show(&rows, {0, 1}, key);
    card.resize(700, 300);
    card.show();
    QApplication::processEvents();

    QTableView* view = card.view();
    const QRect nameRect = view->visualRect(card.model()->index(0, 0));
    clickAt(view->viewport(), nameRect.center());
    EXPECT_EQ(log, QStringList{"tap r1"});

    // The right-most button is "Edit"; clicking it never taps the row.
    const QRect actionCell = view->visualRect(card.model()->index(0, 1));
    // actionRects lists the rectangles in the order of the actions, so [1] is Edit. It needs the
    // cell as laid out, hence the resize and processEvents above.
    const QRect edit =
        RowActionsDelegate::actionRects(actionCell, card.model()->actions(0), view->fontMetrics())[1];
    clickAt(view->viewport(), edit.center());
    EXPECT_EQ(log, (QStringList{"tap r1", "edit"}));
    // trigger picks an action by its label and runs it; a label the row doesn't have, such as
    // "Void", gives false.
    EXPECT_TRUE(card.trigger(0, "Print"));
    EXPECT_EQ(log.last(), "print");
    EXPECT_FALSE(card.trigger(0, "Void"));

    // A row without a tap action does not react.
    clickAt(view->viewport(), view->visualRect(card.model()->index(1, 0)).center());
    EXPECT_FALSE(card.tap(1));
    // Still the three entries "tap r1", "edit" and "print": neither the click nor tap(1) on r2
    // added one.
    EXPECT_EQ(log.size(), 3);
    const QFont f = card.model()->data(card.model()->index(1, 0), Qt::FontRole).value<QFont>();
    EXPECT_TRUE(f.strikeOut());

    // The current row survives a reload by its key.
    view->setCurrentIndex(card.model()->index(1, 0));
    // Prepending moves r2 from place 1 to place 2. The key function reads the changed rows, so
    // key(1) now answers "r1"; the current row's key "r2" has to be known from before the change
    // to find row 2 again.
    rows.prepend(Row{{"id", "r0"}, {"name", "New"}});
    card.show(&rows, {0, 1, 2}, key);
    EXPECT_EQ(view->currentIndex().row(), 2);
}

// ---- layout parts ----------------------------------------------------------

TEST(LayoutParts, FieldRowSharesTheWidthByFlex) {
    struct Case {
        QList<int> flexes;
        QList<double> shares;
    };
    // No flexes means equal shares; 2, 1, 1 sums to 4, so of 600 pixels the fields get 300, 150
    // and 150.
    const Case cases[] = {{{}, {1 / 3.0, 1 / 3.0, 1 / 3.0}}, {{2, 1, 1}, {0.5, 0.25, 0.25}}};
    for (const auto& c : cases) {
        QList<QWidget*> kids{new QLineEdit, new QLabel("a much longer label than the others"),
                             new QLineEdit};
        FieldRow row(kids, c.flexes);
        row.resize(624, 60);  // 600 after the two gaps of 12
        row.show();
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(kids[i]->width(), 600 * c.shares[i], 2) << i;
        // QRect::right() is left + width - 1, so one more is taken off: with a first field at 0
        // that is 200 wide, 212 - 199 - 1 = 12.
        EXPECT_EQ(kids[1]->x() - kids[0]->geometry().right() - 1, 12);
    }
}

TEST(LayoutParts, SectionCardWithoutTitleShowsOnlyItsChild) {
    auto* child = new QLabel("child");
    auto* trailing = new QPushButton("Add");
    SectionCard card(QString(), child, trailing);
    card.show();
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(trailing->isVisible());
    // Without a title no title label is created, not even a hidden one, since findChild would find
    // that too.
    EXPECT_EQ(card.findChild<QLabel*>("sectionCard.title"), nullptr);

    auto* child2 = new QLabel("child");
    auto* trailing2 = new QPushButton("Add");
    SectionCard titled("Lines", child2, trailing2);
    titled.show();
    EXPECT_TRUE(trailing2->isVisible());
    EXPECT_EQ(titled.findChild<QLabel*>("sectionCard.title")->text(), "Lines");
    EXPECT_LT(titled.findChild<QLabel*>("sectionCard.title")->y() , child2->y());
}

TEST(LayoutParts, TotalsKeepTheirOrderAndErrorBoxItsText) {
    Totals totals({{"Pieces", "12"}, {"Amount", "Rs 1,200"}});
    totals.resize(600, 40);
    totals.show();
    QApplication::processEvents();
    auto labels = totals.findChildren<QLabel*>("totals.label");
    auto values = totals.findChildren<QLabel*>("totals.value");
    ASSERT_EQ(labels.size(), 2);
    // findChildren follows the object tree, not the screen, so the labels are sorted by x, mapped
    // to the window because they may have different parents.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    EXPECT_EQ(labels[0]->text(), "Pieces  ");
    EXPECT_EQ(labels[1]->text(), "Amount  ");
    for (QLabel* v : values) EXPECT_EQ(v->font().weight(), QFont::Bold);
    totals.setItems({{"Entries", "3"}});
    // findChildren also returns hidden children, so a count of 1 means the two old values have
    // left the widget tree by the time setItems returns.
    EXPECT_EQ(totals.findChildren<QLabel*>("totals.value").size(), 1);

    ErrorBox box;
    EXPECT_TRUE(box.isHidden());
    box.setText("<b>Enter the name.</b>");
    EXPECT_FALSE(box.isHidden());
    EXPECT_EQ(box.findChild<QLabel*>("errorBox.text")->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.text(), "<b>Enter the name.</b>");
}

TEST(LayoutParts, PageFrameHoldsTitleActionsAndBody) {
    auto* body = new QLabel("body");
    auto* action = new QPushButton("New Supplier");
    PageFrame page("Suppliers", {action}, body);
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.title(), "Suppliers");
    EXPECT_TRUE(action->isVisible());
    auto* title = page.findChild<QLabel*>("pageFrame.title");
    EXPECT_LT(title->x(), action->mapTo(&page, QPoint()).x());
    EXPECT_GT(body->y(), title->mapTo(&page, QPoint()).y());
    // Of the 600 pixels of height the body gets more than 400, so the spare height goes to it and
    // not to the title row.
    EXPECT_GT(body->height(), 400);
}

}  // namespace

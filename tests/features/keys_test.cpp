// The screens as a typist meets them, through the keys alone: where typing
// starts, where Tab goes, what Enter and Ctrl+S do, on the window the
// program shows (the root view over a unit with business in it).
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/focus_rules.h"
#include "data/factory.h"
#include "features/entries/doc_list_page.h"
#include "features/home/home_shell.h"
#include "features/masters/master_list_page.h"
#include "features/pos/pos_dialogs.h"
#include "features/pos/pos_page.h"
#include "main/root_view.h"
#include "support/app_fixture.h"
#include "support/journal_seed.h"
#include "support/shown_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QPointer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Several rounds, because handling one event can post another or schedule a deletion. Closed
// dialogs may be destroyed in here, so a plain pointer to one can dangle afterwards; tests that
// look at a dialog after closing it hold a QPointer.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Settles first, so a dialog opened through a queued event is up before the search. Callers must
// check for null.
QDialog* topDialog() {
    settle();
    return topShownDialog();
}

// The widget of a window that has the keys (the window need not be the
// active one on the offscreen platform).
QWidget* keysOf(QWidget* window) { return window ? window->focusWidget() : nullptr; }

// The user's window is the active one (a closed dialog leaves none active
// on the offscreen platform), so its shortcuts work.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (!window->isActiveWindow()) QApplication::setActiveWindow(window);
    // The key goes to the focus widget, as a typist's would, and not to a widget the test picks.
    // The ASSERT below leaves just this helper; the calling test carries on with the failure
    // recorded.
    QWidget* w = keysOf(window);
    ASSERT_TRUE(w) << "nothing has the keys";
    QTest::keyClick(w, key, mods);
    settle();
}

void type(QWidget* window, const QString& text) {
    // Characters go straight to the widget with the keys, so the window need not be active as it
    // must be for shortcuts in press().
    QWidget* w = keysOf(window);
    ASSERT_TRUE(w) << "nothing has the keys";
    QTest::keyClicks(w, text);
    settle();
}

// Whether the widget with the keys lies under the one of that name.
bool keysIn(QWidget* window, const QString& name) {
    // Starts at the focus widget itself and climbs through its parents. A compound field therefore
    // matches by its own name when the keys are in the editor inside it. With no focus widget the
    // answer is false.
    for (QWidget* w = keysOf(window); w; w = w->parentWidget())
        if (w->objectName() == name) return true;
    return false;
}

// Builds a path for failure messages, outermost parent first and without the window itself. An
// unnamed QLineEdit directly inside "masterField.name", itself directly in the window, reads
// "masterField.name/QLineEdit". Empty when nothing has the keys.
std::string keysName(QWidget* window) {
    QStringList parts;
    for (QWidget* w = keysOf(window); w && w != window; w = w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return parts.join(u'/').toStdString();
}

// Puts the root view inside a plain outer window, as entry pages are laid over that window beside
// the root view, where cover() looks for them. The usual path is menu() to open a screen, a click
// to open a form, then keys sent to the window or to topDialog().
class KeysTest : public AppFixture {
protected:
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        // The database moves into the app fixture, but the SeededUnit stays alive because the
        // tests still read its ids and days.
        openDb(std::move(unit->db));
        // A fatal failure inside openDb() returns from that function alone; without this check the
        // setup would go on with no app.
        if (HasFatalFailure()) return;
        // The clock is a member of this fixture and is handed over by address, so TearDown has to
        // unset it before the fixture dies.
        setClock(&clock);
        theme::apply(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // A plain pointer, since the outer window is the parent and deletes it.
        rootView = new LoomdeskApp(*app, appPages(), window.get());
        layout->addWidget(rootView);
        window->show();
        QApplication::setActiveWindow(window.get());
        settle();
    }
    void TearDown() override {
        // Dialogs left open by a failed test are closed while the window and the app still exist.
        // The window then goes before the base TearDown, because the root view works on the
        // fixture's app.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        settle();
        window.reset();
        settle();
        unit.reset();
        AppFixture::TearDown();
        setClock(nullptr);
    }

    // Opens a screen by its key and returns its page once events have settled. On null the failure
    // is already recorded, and click() and newForm() both accept that null.
    QWidget* menu(const QString& key) {
        auto* shell = qobject_cast<HomeShell*>(rootView->page());
        if (!shell) {
            ADD_FAILURE() << "no home shell";
            return nullptr;
        }
        shell->open(key);
        settle();
        return shell->page();
    }
    // The page laid over the window last (an entry form, the item form).
    QWidget* cover() {
        // Keeps the last match in the window's child list, where later or raised widgets come
        // last. Hidden widgets are passed over, which is why tests hide a finished page before
        // deleting it. Null when nothing is laid over.
        QWidget* last = nullptr;
        for (QObject* o : window->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != rootView && w->isVisible() &&
                                                     !qobject_cast<MessageBar*>(w) && w->objectName() != "cover.glass")
                last = w;
        return last;
    }
    // Suits forms that open as a page over the window. For a form that opens as a dialog, use
    // topDialog() instead, as the date test does.
    QWidget* newForm(const QString& key) {
        auto* list = qobject_cast<DocListPage*>(menu(key));
        if (!list || list->newButtons().isEmpty()) {
            ADD_FAILURE() << "no new form of " << key.toStdString();
            return nullptr;
        }
        list->newButtons().first()->click();
        settle();
        return cover();
    }
    void click(QWidget* root, const QString& name) {
        // A null root is reported like a missing button, so the result of menu() or cover() can be
        // passed in unchecked. QAbstractButton::click() does nothing on a disabled button.
        auto* b = root ? root->findChild<QAbstractButton*>(name) : nullptr;
        ASSERT_TRUE(b) << "no " << name.toStdString();
        b->click();
        settle();
    }
    // The barcode of a garment with stock at the godam.
    QString stockedBarcode() {
        // Created once per test and then remembered. The question about clearing the bill asks for
        // it three times and must not add a second item or more stock.
        if (!barcode.isEmpty()) return barcode;
        const QString polo = f().saveMaster(
            "items", Row{{"name", "Polo"}, {"category_id", unit->b->category("Tops")}, {"segment", "gents"},
                         {"retail_price", 150000}, {"wholesale_price", 120000}});
        // One colour and one size give a single variant, so the query below needs no ordering to
        // find the right one.
        f().setVariants(polo, {ColorSize{unit->red, unit->sizeM}});
        const OptRow v = db().first("SELECT id, barcode FROM variants WHERE item_id = ?", {polo});
        f().adjustStock({.stock = "ready", .location = unit->godam, .variant = v->text("id"), .qty = 10,
                         .value = 800000, .reason = "opening", .date = unit->day3});
        barcode = v->text("barcode");
        return barcode;
    }
    QString barcode;
    // The query must name its result column n and always yield a row, since the row is
    // dereferenced unchecked. COUNT(*) without grouping meets this even when nothing matches.
    qint64 count(const QString& sql) { return db().first(sql)->integer("n"); }

    TickingClock clock{QDateTime(QDate(2025, 1, 8), QTime(10, 0))};
    std::unique_ptr<SeededUnit> unit;
    std::unique_ptr<QWidget> window;
    LoomdeskApp* rootView = nullptr;
};

TEST_F(KeysTest, TheNewItemPageTakesTypingInItsName) {
    click(menu("items"), "masterList.new");
    QWidget* page = cover();
    ASSERT_TRUE(page);
    // No field is focused by the test; the digits land wherever the page put the keys on opening.
    type(window.get(), "40");
    auto* name = page->findChild<QWidget*>("masterField.name");
    ASSERT_TRUE(name);
    auto* input = name->findChild<QLineEdit*>();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->text(), "40") << "typing went to " << keysName(window.get());
}

TEST_F(KeysTest, InAMasterDialogTabGoesFromTheLastFieldToCancelThenSaveAndNew) {
    click(menu("customers"), "masterList.new");
    QDialog* d = topDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(keysIn(d, "masterField.name")) << keysName(d);
    type(d, "Tariq");
    // The last field: Tab-Tab-Space from there is "Save & New".
    QWidget* last = nullptr;
    // One trip round the focus chain, which is circular and comes back to the dialog. The last
    // visible, enabled input that Tab can reach wins, so the test keeps working when fields are
    // added.
    for (QWidget* w = d->nextInFocusChain(); w != d; w = w->nextInFocusChain())
        if (isInput(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) last = w;
    ASSERT_TRUE(last);
    last->setFocus();
    settle();
    press(d, Qt::Key_Tab);
    EXPECT_EQ(keysOf(d), d->findChild<QPushButton*>("masterForm.cancel")) << keysName(d);
    press(d, Qt::Key_Tab);
    EXPECT_EQ(keysOf(d), d->findChild<QPushButton*>("masterForm.saveNew")) << keysName(d);
    // Space presses the focused button, so the saved row proves that Tab really ended on "Save &
    // New".
    press(d, Qt::Key_Space);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM customers WHERE name = 'Tariq'"), 1);
    EXPECT_TRUE(d->isVisible()) << "Save & New keeps the dialog open";
}

TEST_F(KeysTest, AFormOpensOnItsDateAndTabGoesOnToTheParty) {
    struct Case {
        const char* kind;
        const char* date;
        const char* party;
    };
    for (const Case& c : {Case{"purchases", "purchase.date", "purchase.supplier"},
                          Case{"supplier_payments", "payment.date", "payment.party"}}) {
        SCOPED_TRACE(c.kind);
        auto* list = qobject_cast<DocListPage*>(menu(c.kind));
        ASSERT_TRUE(list && !list->newButtons().isEmpty());
        list->newButtons().first()->click();
        settle();
        QDialog* d = topDialog();
        // A form may open as a dialog or as a page over the window; the keys are then looked up in
        // whichever holds it.
        QWidget* top = d ? static_cast<QWidget*>(d) : window.get();
        EXPECT_TRUE(keysIn(top, c.date)) << keysName(top);
        press(top, Qt::Key_Tab);
        EXPECT_TRUE(keysIn(top, c.party)) << keysName(top);
        if (d) d->reject();
        else if (QWidget* page = cover()) {
            // Hidden at once, so that cover() cannot return this page in the next round.
            page->hide();
            page->deleteLater();
        }
        settle();
    }
}

TEST_F(KeysTest, AnEntryPageTabsInReadingOrder) {
    QWidget* page = newForm("purchases");
    ASSERT_TRUE(page);
    // Makes sure there is a line whose remove button can serve as the starting point.
    click(page, "purchase.addLine");
    // From the last line to the "Add Line" under it, the bottom bar, then
    // round to the back arrow at the top and on into the form.
    page->findChildren<QWidget*>("purchase.removeLine").last()->setFocus();
    settle();
    // Each entry is reached by one Tab from the entry before it, so the order of this list is what
    // is tested. After a miss, the later checks are shifted too; read the first failure.
    const QStringList expected{"purchase.addLine", "entry.cancel", "entry.save", "entry.back", "purchase.kind"};
    for (const QString& next : expected) {
        press(window.get(), Qt::Key_Tab);
        EXPECT_TRUE(keysIn(window.get(), next)) << "expected " << next.toStdString() << ", Tab went to "
                                                << keysName(window.get());
    }
}

TEST_F(KeysTest, AnAddedLineTakesTheTyping) {
    struct Case {
        const char* form;
        const char* button;
        const char* line;
    };
    for (const Case& c : {Case{"purchases", "purchase.addLine", "purchase.line"},
                          Case{"stitching", "production.addBundle", "production.bundle"}}) {
        SCOPED_TRACE(c.form);
        QWidget* page = newForm(c.form);
        ASSERT_TRUE(page);
        click(page, c.button);
        const QList<QWidget*> lines = page->findChildren<QWidget*>(c.line);
        ASSERT_FALSE(lines.isEmpty());
        QWidget* last = nullptr;
        // Picks the line lowest on the page by position, because the order of findChildren()
        // follows the object tree and need not match the layout.
        for (QWidget* l : lines)
            if (l->isVisible() && (!last || l->mapTo(page, QPoint()).y() > last->mapTo(page, QPoint()).y())) last = l;
        ASSERT_TRUE(last);
        // isAncestorOf() is false for the widget itself, so the keys must be on something inside
        // the line, not on the line.
        EXPECT_TRUE(keysOf(window.get()) && last->isAncestorOf(keysOf(window.get()))) << keysName(window.get());
        page->hide();
        page->deleteLater();
        settle();
    }
    // An item chosen for the cutting grid: its card has the keys.
    QWidget* page = newForm("cutting");
    ASSERT_TRUE(page);
    click(page, "qtyGrid.addItem");
    auto* pick = qobject_cast<PickDialog*>(topDialog());
    ASSERT_TRUE(pick);
    // Narrows the list to the wanted item, so Return takes a matching row without any arrow key.
    pick->setSearch("shirt");
    press(pick, Qt::Key_Return);
    QWidget* card = page->findChild<QWidget*>("qtyGrid.card");
    ASSERT_TRUE(card);
    EXPECT_TRUE(keysOf(window.get()) && card->isAncestorOf(keysOf(window.get()))) << keysName(window.get());
}

TEST_F(KeysTest, APickerLightsItsFirstRowAndEnterTakesTheLitOne) {
    QWidget* page = newForm("purchases");
    ASSERT_TRUE(page);
    auto* supplier = page->findChild<Pick*>("purchase.supplier");
    ASSERT_TRUE(supplier);
    PickDialog* d = supplier->openDialog();
    settle();
    // The keys stay in the search field while a row in the list is lit, so a typist can search and
    // choose without changing focus.
    ASSERT_EQ(keysOf(d), d->searchInput());
    ASSERT_GE(d->shownNames().size(), 2);
    EXPECT_EQ(d->list()->currentIndex().row(), 0);
    EXPECT_TRUE(d->list()->selectionModel()->isSelected(d->list()->currentIndex()));
    // Sent to the search field, yet the list's current row must move from 0 to 1.
    press(d, Qt::Key_Down);
    EXPECT_EQ(d->list()->currentIndex().row(), 1);
    // Read before Return, because closing the picker may destroy the dialog that holds the names.
    const QString second = d->shownNames()[1];
    press(d, Qt::Key_Return);
    EXPECT_EQ(supplier->shownText(), second);
}

TEST_F(KeysTest, HeldBillsOpenTheLitBillOnEnter) {
    // The held bill has a single line, one piece of the seeded shirt, which is what the line count
    // at the end looks for.
    f().holdBill("Ali  (1 pcs)", QVariantMap{{"phone", ""}, {"name", "Ali"}, {"extra", ""}, {"percent", false},
                                             {"lines", QVariantList{QVariantMap{{"id", unit->shirtM}, {"qty", 1},
                                                                                {"discount", 0}}}}});
    auto* pos = qobject_cast<PosPage*>(menu("pos"));
    ASSERT_TRUE(pos);
    pos->resume();
    QPointer<QDialog> d = topDialog();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->objectName(), "pos.heldDialog");
    // No arrow key comes first: the dialog must open with a row already lit. The QPointer turns
    // null if the dialog is destroyed while closing.
    press(d, Qt::Key_Return);
    EXPECT_TRUE(!d || !d->isVisible());
    EXPECT_EQ(pos->bill().lines.size(), 1);
}

TEST_F(KeysTest, CtrlSSavesWhereAPrimarySaveIs) {
    // A master dialog: saved and closed.
    click(menu("customers"), "masterList.new");
    // The dialog may be gone by the time the save returns.
    QPointer<QDialog> d = topDialog();
    ASSERT_TRUE(d);
    type(d, "Tariq");
    press(d, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM customers WHERE name = 'Tariq'"), 1);
    EXPECT_TRUE(!d || !d->isVisible());

    // An entry page and the item form: their save runs, and its checks show.
    const QList<std::function<QWidget*()>> pages{
        [this] { return newForm("purchases"); },
        [this] {
            click(menu("items"), "masterList.new");
            return cover();
        }};
    for (const auto& open : pages) {
        QWidget* page = open();
        ASSERT_TRUE(page);
        SCOPED_TRACE(page->objectName().toStdString());
        // Counts just the visible messages, as a field may own a hidden one before any check has
        // run.
        const auto messages = [page] {
            int shown = 0;
            for (QWidget* m : page->findChildren<QWidget*>("fieldMessage"))
                if (m->isVisible()) ++shown;
            return shown;
        };
        // Starting from zero matters: the messages counted after Ctrl+S can then be put down to
        // that key press.
        ASSERT_EQ(messages(), 0);
        // The form is still blank, so a save that runs must stop at its checks, show messages and
        // leave the page open.
        press(window.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_GT(messages(), 0) << "Ctrl+S did not check the form";
        EXPECT_TRUE(page->isVisible());
        page->hide();
        page->deleteLater();
        settle();
    }
}

// Each question that destroys or discards, opened as the screen opens it:
// Enter answers "Cancel"; Alt with the first letter of the confirming
// button, or Space once Tab is on it, confirms.
TEST_F(KeysTest, DangerousQuestionsLeaveEnterOnCancel) {
    struct Question {
        const char* name;
        std::function<void()> ask;
    };
    // Each question is asked three times, once per answer, and two of those answers confirm it. A
    // new entry must therefore be able to raise its dialog again after it has been carried out. An
    // ASSERT inside leaves just the function; the check for a dialog in the loop then ends the
    // test.
    const QList<Question> questions{
        {"leave without saving",
         [this] {
             if (QWidget* page = newForm("purchases")) click(page, "entry.cancel");
         }},
        {"void a document",
         [this] {
             auto* list = qobject_cast<DocListPage*>(menu("purchases"));
             ASSERT_TRUE(list);
             // Widens the list to the seeded days, so that row 0 is a document that can be voided.
             list->setPeriod(unit->day1, unit->day3);
             ASSERT_TRUE(list->trigger(0, "Void"));
         }},
        {"deactivate a customer",
         [this] {
             auto* list = qobject_cast<MasterListPage*>(menu("customers"));
             ASSERT_TRUE(list);
             ASSERT_TRUE(list->trigger(0, "Deactivate"));
         }},
        {"discard a new item",
         [this] {
             click(menu("items"), "masterList.new");
             // Gives the form something to lose before the back arrow is clicked.
             type(window.get(), "Kurta");
             click(cover(), "itemForm.back");
         }},
        {"clear the bill",
         [this] {
             auto* pos = qobject_cast<PosPage*>(menu("pos"));
             ASSERT_TRUE(pos);
             const QString code = stockedBarcode();
             // Enters the code followed by Return, the way a barcode scanner does. The bill must
             // hold a line before askClear(), which the ASSERT makes sure of.
             QTest::keyClicks(pos->scanInput(), code);
             QTest::keyClick(pos->scanInput(), Qt::Key_Return);
             settle();
             ASSERT_FALSE(pos->bill().isEmpty());
             pos->askClear();
         }},
    };
    for (const Question& q : questions) {
        for (const char* answer : {"Enter", "Alt", "Space"}) {
            SCOPED_TRACE(std::string(q.name) + ", " + answer);
            q.ask();
            QDialog* d = topDialog();
            ASSERT_TRUE(d);
            ASSERT_EQ(d->objectName(), "confirmDialog");
            // Differs from both Rejected (0) and Accepted (1), so a dialog that never finishes
            // fails under any answer.
            int result = -1;
            QObject::connect(d, &QDialog::finished, [&result](int r) { result = r; });
            auto* confirm = d->findChild<QPushButton*>("confirmDialog.confirm");
            // Copied while the dialog is open; after an answer the button may be gone.
            const QString label = confirm->text();
            if (QString(answer) == "Enter") {
                press(d, Qt::Key_Return);
                EXPECT_EQ(result, QDialog::Rejected);
            } else if (QString(answer) == "Alt") {
                // Turns the label's first letter into its key code, as Qt numbers Key_A to Key_Z
                // in a row. For a label starting with "V" the offset is 21, and Key_A + 21 is
                // Key_V. This needs a label that begins with a letter from A to Z.
                press(d, Qt::Key(Qt::Key_A + (label.front().toUpper().unicode() - u'A')), Qt::AltModifier);
                EXPECT_EQ(result, QDialog::Accepted);
            } else {
                // Stops as soon as the confirming button has the keys, and gives up after three
                // Tabs, so a button that Tab cannot reach fails the next check instead of looping
                // forever.
                for (int i = 0; i < 3 && keysOf(d) != confirm; ++i) press(d, Qt::Key_Tab);
                ASSERT_EQ(keysOf(d), confirm);
                press(d, Qt::Key_Space);
                EXPECT_EQ(result, QDialog::Accepted);
            }
            // An answer may leave or bring up another dialog. Rejecting whatever is still visible
            // keeps the next topDialog() from finding an old one.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QDialog*>(w); open && open->isVisible()) open->reject();
            settle();
            // After "Cancel" the form under the question is still open. It has to go, or the next
            // round would start with an old page over the window.
            if (QWidget* page = cover()) {
                page->hide();
                page->deleteLater();
            }
            settle();
        }
    }
}

}  // namespace

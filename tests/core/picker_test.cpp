/*
 * Drives the picker with synthetic key and mouse events: first the search dialog by itself, then
 * showPick, then the Pick input that opens the dialog. Typing narrows and ranks the list, Enter or
 * a click accepts, and the chosen id travels back through a callback. Events are sent straight to
 * the widgets and handled before the call returns, so results can be checked without running an
 * event loop. The input reports a choice but keeps its old value until setValue is called.
 */
#include "core/form.h"
#include "core/picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A line edit inserts the text carried by the event, not its key code. Qt's codes for Latin
// letters are those of the capitals, hence toUpper; signs other than letters, digits and the blank
// get code 0.
void typeKeys(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetterOrNumber() ? int(c.toUpper().unicode())
                        : c == u' '          ? int(Qt::Key_Space)
                                             : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void clickAt(QWidget* w, QPoint pos) {
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // On release the set of held buttons is already empty, as in a real click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The order matters: options that rank alike stay in it, as s1 and s3 do when both match red
// shirt.
const PickOptions kShirts{{"s1", "Shirt Red XL"},
                          {"s2", "Shirt Blue"},
                          {"s3", "Red Polo Shirt"},
                          {"s4", "Trouser Black"}};

TEST(PickSearch, EveryWordAnywhereInAnyCase) {
    struct Case {
        const char* search;
        QStringList names;
    };
    const Case cases[] = {
        {"red shirt", {"Shirt Red XL", "Red Polo Shirt"}},
        {"SHIRT red", {"Shirt Red XL", "Red Polo Shirt"}},
        {"  red   shirt ", {"Shirt Red XL", "Red Polo Shirt"}},
        {"   ", {"Shirt Red XL", "Shirt Blue", "Red Polo Shirt", "Trouser Black"}},
        {"", {"Shirt Red XL", "Shirt Blue", "Red Polo Shirt", "Trouser Black"}},
        {"ouse", {"Trouser Black"}},
        {"red blue", {}},
    };
    for (const auto& c : cases) {
        PickDialog d("Item", "Nothing defined yet", kShirts);
        d.setSearch(c.search);
        EXPECT_EQ(d.shownNames(), c.names) << c.search;
    }
    // Words come out in lower case and without surplus blanks, in the order typed.
    EXPECT_EQ(searchWords("  A  bB "), (QStringList{"a", "bb"}));
}

TEST(PickSearch, WholeWordsAndWordStartsRankFirst) {
    // For "white l", bl drops out for lack of white. wl and lw have l at the start of a word (L,
    // Linen) and come first, in list order; ws and wm have it just inside Polo and follow.
    const PickOptions polos{{"ws", "Polo White S"}, {"wl", "Polo White L"}, {"wm", "Polo White M"},
                            {"lw", "Linen White XL"}, {"bl", "Polo Black L"}};
    struct Case {
        const char* search;
        QStringList names;
    };
    const Case cases[] = {
        // "l" is a whole word of "White L", only inside "Polo" and "XL" elsewhere.
        {"white l", {"Polo White L", "Linen White XL", "Polo White S", "Polo White M"}},
        {"L WHITE", {"Polo White L", "Linen White XL", "Polo White S", "Polo White M"}},
        // Beginnings count like whole words; equals keep their order.
        {"whi", {"Polo White S", "Polo White L", "Polo White M", "Linen White XL"}},
        {"lo", {"Polo White S", "Polo White L", "Polo White M", "Polo Black L"}},
        {"ite", {"Polo White S", "Polo White L", "Polo White M", "Linen White XL"}},
        {"xl white", {"Linen White XL"}},
    };
    for (const auto& c : cases) {
        PickDialog d("Item", "Nothing defined yet", polos);
        d.setSearch(c.search);
        EXPECT_EQ(d.shownNames(), c.names) << c.search;
    }

    // The keyboard path: typed, then Enter takes the first of the ranking.
    PickDialog d("Item", "Nothing defined yet", polos);
    d.show();
    typeKeys(d.searchInput(), "white l");
    pressKey(d.searchInput(), Qt::Key_Return);
    // ws heads the unsorted list, so getting wl shows that Enter goes by the ranking.
    EXPECT_EQ(d.chosen(), "wl");
}

TEST(PickSearch, TypingFiltersAndEnterTakesTheFirstMatch) {
    QWidget host;
    host.show();
    auto* d = new PickDialog("Supplier", "No suppliers yet", kShirts, &host);
    // open() returns at once, where exec() would block the test. The dialog is a child of host,
    // which deletes it.
    d->open();
    QLineEdit* search = d->findChild<QLineEdit*>("pick.search");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->text().isEmpty());
    // focusWidget() names the child that has or would get the focus, so this holds even if the
    // window is never activated.
    EXPECT_EQ(d->focusWidget(), search);
    EXPECT_EQ(search->placeholderText(), "Type to search, Enter to select first");
    EXPECT_EQ(d->windowTitle(), "Supplier");
    typeKeys(search, "polo");
    EXPECT_EQ(d->shownNames(), QStringList{"Red Polo Shirt"});
    pressKey(search, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->chosen(), "s3");
}

TEST(PickSearch, EmptyTextsAndEnterWithoutMatch) {
    PickDialog none("Colour", "No colours yet", {});
    none.show();
    EXPECT_EQ(none.emptyShown(), "No colours yet");
    EXPECT_FALSE(none.list()->isVisible());

    PickDialog d("Item", "Nothing defined yet", kShirts);
    d.show();
    // The text stays empty as long as there are rows to show. The caller's own text is for a
    // picker without options, and a search that finds nothing gets a different one.
    EXPECT_EQ(d.emptyShown(), "");
    typeKeys(d.searchInput(), "jacket");
    EXPECT_EQ(d.emptyShown(), "Nothing matches.");
    pressKey(d.searchInput(), Qt::Key_Return);
    // Enter with nothing to take leaves the dialog open, so the search can still be changed.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.chosen(), std::nullopt);
}

TEST(PickSearch, ClickChoosesCancelAndEscapeDoNot) {
    {
        PickDialog d("Item", "", kShirts);
        d.show();
        // Lets pending layout work finish before a row's position is read.
        QApplication::processEvents();
        QListView* list = d.findChild<QListView*>("pick.list");
        // visualRect() answers in viewport coordinates and item views take their mouse events
        // there, so the viewport is the target. Row 1 is s2.
        clickAt(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
        EXPECT_EQ(d.chosen(), "s2");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    for (bool escape : {false, true}) {
        PickDialog d("Item", "", kShirts);
        d.show();
        if (escape) pressKey(&d, Qt::Key_Escape);
        else d.findChild<QPushButton*>("pick.cancel")->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(d.chosen(), std::nullopt);
    }
}

TEST(ShowPickTest, ItemTitleAndNothingDefinedYet) {
    QWidget host;
    host.show();
    // The outer optional tells whether the callback ran at all, the inner one what it delivered.
    // Rejecting therefore leaves the outer filled and the inner empty.
    std::optional<std::optional<QString>> got;
    PickDialog* d = showPick(&host, {}, [&](const std::optional<QString>& id) { got = id; });
    EXPECT_EQ(d->windowTitle(), "Item");
    EXPECT_EQ(d->emptyShown(), "Nothing defined yet");
    d->reject();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::nullopt);

    // Emptied so that the check below cannot pass on the result of the first dialog.
    got.reset();
    d = showPick(&host, kShirts, [&](const std::optional<QString>& id) { got = id; });
    d->setSearch("trouser");
    pressKey(d->searchInput(), Qt::Key_Return);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, "s4");
}

// ---- the input -------------------------------------------------------------

struct Caller {
    std::optional<QString> value;
    QList<std::optional<QString>> reported;
    void attach(Pick& p) {
        // Notes the report and leaves the input's value alone. The lambda holds this, so the
        // Caller must stay in place while p may still report.
        p.onChange = [this](const std::optional<QString>& v) { reported << v; };
    }
};

TEST(PickInput, RequiredAndOptionalEnds) {
    struct Case {
        bool required;
        std::optional<QString> value;
        const char* label;
        const char* shown;
        // The clear button takes the place of the arrow, and needs both an optional input and a
        // value that is set.
        bool clear;
    };
    const Case cases[] = {
        {true, std::nullopt, "Supplier *", "", false},
        {true, QString("s1"), "Supplier *", "Shirt Red XL", false},
        {false, std::nullopt, "Supplier", "", false},
        {false, QString("s3"), "Supplier", "Red Polo Shirt", true},
        // a value no longer among the options shows empty but can be cleared
        {false, QString("gone"), "Supplier", "", true},
    };
    for (const auto& c : cases) {
        Pick p("Supplier", "No suppliers yet", kShirts, c.value, c.required);
        p.resize(400, 60);
        // isVisible() is false for the children of a window that is not shown, so this has to come
        // before the checks.
        p.show();
        EXPECT_EQ(p.findChild<QLabel*>("fieldLabel")->text(), c.label);
        EXPECT_EQ(p.shownText(), c.shown);
        EXPECT_EQ(p.findChild<QToolButton*>("pick.clear")->isVisible(), c.clear);
        EXPECT_EQ(p.findChild<QLabel*>("pick.arrow")->isVisible(), !c.clear);
        EXPECT_EQ(p.value(), c.value);
    }
}

TEST(PickInput, ChoosingOrClearingKeepsItsHeightAndTheNameIsPlainInItsTip) {
    const PickOptions odd{{"b", "<b>Bold</b> & Sons"}, {"p", "Plain"}};
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* p = new Pick("Machine", "Nothing defined yet", odd, std::nullopt, false, &host);
    layout->addWidget(p);
    // The stretch takes up the spare height. Without it the input could be given the whole window,
    // and equal heights would prove nothing.
    layout->addStretch(1);
    host.resize(400, 200);
    host.show();
    QApplication::processEvents();
    const int empty = p->height();
    p->setValue(QString("b"));
    QApplication::processEvents();
    ASSERT_TRUE(p->hasClearButton());
    EXPECT_EQ(p->height(), empty);

    // Qt would show the name as markup; the tip reads back as the name.
    const QString tip = p->findChild<QLabel*>("pick.text")->toolTip();
    // Taken for plain text, the tip would show its escaped signs literally, so Qt has to recognise
    // it as rich text.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText(), "<b>Bold</b> & Sons");
}

TEST(PickInput, ClearReportsNoneAndTheCallerOwnsTheValue) {
    Pick p("Colour", "No colours yet", kShirts, QString("s2"), false);
    p.show();
    Caller caller;
    caller.attach(p);
    auto* clear = p.findChild<QToolButton*>("pick.clear");
    EXPECT_EQ(clear->toolTip(), "Clear");
    clear->click();
    ASSERT_EQ(caller.reported.size(), 1);
    EXPECT_EQ(caller.reported[0], std::nullopt);
    EXPECT_EQ(p.value(), "s2");  // unchanged until the caller sets it

    PickDialog* d = p.openDialog();
    EXPECT_EQ(d->windowTitle(), "Colour");
    d->setSearch("black");
    pressKey(d->searchInput(), Qt::Key_Return);
    ASSERT_EQ(caller.reported.size(), 2);
    EXPECT_EQ(caller.reported[1], "s4");

    // Closing without a choice reports nothing.
    p.openDialog()->reject();
    // showPick calls back with none when its dialog is closed. For the input none means cleared,
    // so closing has to stay silent.
    EXPECT_EQ(caller.reported.size(), 2);
}

TEST(PickInput, RequiredCheckAndANewValueDropsTheMessage) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* p = new Pick("Worker", "No workers yet", kShirts, std::nullopt, true, &root);
    layout->addWidget(p);
    Form form(&root);
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(p->message(), "Required");
    // root is never shown, so isVisible() would be false; isVisibleTo(p) asks whether the label
    // would show along with p.
    EXPECT_TRUE(p->findChild<QLabel*>("fieldMessage")->isVisibleTo(p));
    p->setValue(QString("s1"));
    EXPECT_EQ(p->message(), std::nullopt);
    EXPECT_TRUE(form.validate());

    Pick optional("Colour", "", kShirts, std::nullopt, false);
    EXPECT_TRUE(optional.validate());
}

TEST(PickInput, ATapOpensTheDialog) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* p = new Pick("Material", "No materials yet", kShirts, std::nullopt, true, &host);
    layout->addWidget(p);
    host.show();
    QWidget* box = p->findChild<QWidget*>("pick.box");
    // Press and release on the box are enough, and the dialog opens without blocking, so it can be
    // found under p at once.
    clickAt(box, box->rect().center());
    auto* d = p->findChild<PickDialog*>("pickDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Material");
    EXPECT_EQ(d->shownNames().size(), 4);
    d->reject();
}

TEST(PickInput, RemovedWhileTheDialogIsOpen) {
    auto* p = new Pick("Item", "", kShirts, std::nullopt, true);
    bool reported = false;
    p->onChange = [&](const std::optional<QString>&) { reported = true; };
    // The dialog is a child of the input and is deleted with it. QPointer turns null at that
    // moment, where a plain pointer would dangle. Being removed is not a choice, so onChange must
    // not run.
    QPointer<PickDialog> d = p->openDialog();
    delete p;
    EXPECT_TRUE(d.isNull());
    EXPECT_FALSE(reported);
}

}  // namespace

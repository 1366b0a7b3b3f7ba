/*
 * Drives the form widgets as a user would, with key events, clicks and focus changes, and checks
 * what they show, store and report. Number, password and date fields share one pattern: input is
 * filtered or checked, a failed check puts a message under the field, and Form gathers the checks
 * before a save. Other tests cover which button Enter presses and how a page laid over a window
 * holds clicks and the Tab order. Tests that depend on focus show their window and make it active
 * first, because Qt gives focus only within the active window.
 */
#include "core/form.h"
#include "core/format.h"
#include "core/widgets/cover.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/line_field.h"
#include "core/widgets/num_field.h"
#include "core/widgets/password_field.h"
#include "core/widgets/row_table.h"
#include "core/widgets/search_input.h"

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

// Keys as a user types them.
void typeKeys(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // For letters and digits Qt's key code equals the capital's Unicode value, so "a" gives
        // 65. Other characters send 0, which is enough because a line edit inserts the event's
        // text and not its key code.
        const int key = c.isLetterOrNumber() ? int(c.toUpper().unicode()) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// For keys that act by their code and carry no text, such as Return and Backspace. An event the
// widget ignores travels on to its parents, which is how Enter in an input reaches the dialog's
// button.
void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

std::optional<QString> messageOf(FormField* f) {
    auto* label = f->findChild<QLabel*>("fieldMessage");
    // isHidden is true only for a label that was itself hidden. isVisible would be false for every
    // field whose window was never shown, as in many tests here.
    if (!label || label->isHidden()) return std::nullopt;
    return label->text();
}

// ---- number field and its filter --------------------------------------

TEST(NumFieldInput, TypedKeysFollowTheFilter) {
    struct Case {
        const char* start;
        int cursor;  // -1: at the end
        const char* typed;
        int decimals;
        const char* result;
    };
    // Typing drops each unfit key and goes on, so "1a2,3 4" leaves 1234. At most nine digits may
    // stand before the point. With 0 decimals the point itself is still accepted but no digit
    // after it, so "12.5" ends as "12.".
    const Case cases[] = {
        {"", -1, "-5", 2, "5"},
        {"", -1, "1a2,3 4", 2, "1234"},
        {"", -1, "1234567890", 2, "123456789"},
        {"", -1, "12.345", 2, "12.34"},
        {"", -1, ".5", 2, ".5"},
        {"", -1, "12.", 0, "12."},
        {"", -1, "12.5", 0, "12."},
        // a key in the middle that would break the number is refused and the
        // rest of the text stays
        {"12.34", 1, "x", 2, "12.34"},
        {"12.34", 2, ".", 2, "12.34"},
        {"12.34", 1, "5", 2, "152.34"},
        {"123456789.5", 3, "0", 2, "123456789.5"},
    };
    for (const auto& c : cases) {
        NumField f("Rate", c.decimals);
        f.setText(c.start);
        // setText leaves the cursor at the end, so the wanted position is set after it.
        f.input()->setCursorPosition(c.cursor < 0 ? int(f.text().size()) : c.cursor);
        typeKeys(f.input(), c.typed);
        EXPECT_EQ(f.text(), QString::fromLatin1(c.result)) << c.start << " + " << c.typed;
    }
}

TEST(NumFieldInput, PastesKeepTheirFittingBeginning) {
    struct Case {
        const char* start;
        const char* pasted;
        int decimals;
        const char* result;
    };
    // Unlike typing, a paste stops at the first character that does not fit: "1,234.50" keeps only
    // the 1 before the comma, and "-12" keeps nothing. Eleven zeros after a 7 are cut to eight,
    // which fills the nine digits.
    const Case cases[] = {
        {"", "1,234.50", 2, "1"},
        {"", "12.345", 2, "12.34"},
        {"", "-12", 2, ""},
        {"7", "00000000000", 0, "700000000"},
    };
    for (const auto& c : cases) {
        NumField f("Amount", c.decimals);
        f.setText(c.start);
        f.input()->end(false);
        f.input()->insert(c.pasted);
        EXPECT_EQ(f.text(), QString::fromLatin1(c.result)) << c.pasted;
    }
    // A text set by code is cut the same way.
    NumField f("Amount", 2);
    f.setText("99.999");
    // The surplus digit is cut off and not rounded, or this would read 100.00.
    EXPECT_EQ(f.text(), "99.99");
}

TEST(NumFieldInput, ReadsItsNumber) {
    NumField pieces("Pieces", 0);
    typeKeys(pieces.input(), "12.");
    EXPECT_EQ(pieces.text(), "12.");
    EXPECT_EQ(pieces.integer(), 12);
    EXPECT_DOUBLE_EQ(pieces.number(), 12);
    NumField rate("Rate", 2);
    typeKeys(rate.input(), ".5");
    EXPECT_DOUBLE_EQ(rate.number(), 0.5);
    // The whole number drops the fraction, so .5 reads as 0 and not as 1.
    EXPECT_EQ(rate.integer(), 0);
}

TEST(NumFieldInput, FilterOnAPlainInput) {
    QLineEdit edit("1,5");
    // Attaching the filter also cuts the text already there: "1,5" keeps the part before the
    // comma.
    decimals(&edit, 0);
    EXPECT_EQ(edit.text(), "1");
    // Key by key: 2 gives "12", the point gives "12.", and both 5 and the minus are refused.
    typeKeys(&edit, "2.5-");
    EXPECT_EQ(edit.text(), "12.");
    edit.insert("34");
    EXPECT_EQ(edit.text(), "12.");
}

TEST(NumFieldInput, ChangeReportsEveryKeystroke) {
    NumField f("Qty", 3);
    QStringList seen;
    QObject::connect(&f, &NumField::changed, [&](const QString& t) { seen << t; });
    typeKeys(f.input(), "1x2");
    // Three keys but two reports: the refused x changes no text, so nothing is signalled for it.
    EXPECT_EQ(seen, (QStringList{"1", "12"}));
    EXPECT_EQ(f.input()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(NumFieldInput, EachRefusedKeyShowsAHintAndBeepsUntilTheNextAcceptedKey) {
    struct Case {
        int decimals;
        const char* keys;
        QStringList hints;  // after each key: the hint shown, "" for none
        const char* text;
    };
    // In "2oo0" the hint appears at the first o, stays for the second and goes with the accepted
    // 0, leaving "20". Each reason has its own wording, which names the field's limit on decimals
    // where that is what was broken.
    const QList<Case> cases{
        {2, "2oo0", {"", "Digits only", "Digits only", ""}, "20"},
        {0, "-5", {"No minus here", ""}, "5"},
        {2, "5k00", {"", "Digits only", "", ""}, "500"},
        {2, "1.2.", {"", "", "", "One point only"}, "1.2"},
        {2, "1,5", {"", "Digits only", ""}, "15"},
        {2, "12.345", {"", "", "", "", "", "Two decimals at most"}, "12.34"},
        {3, "1.2345", {"", "", "", "", "", "Three decimals at most"}, "1.234"},
        {0, "12.5", {"", "", "", "No decimals here"}, "12."},
        {0, "1234567890", {"", "", "", "", "", "", "", "", "", "Nine digits at most"}, "123456789"},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new NumField("Amount", c.decimals);
        auto* next = new QPushButton("Next");
        layout->addWidget(field);
        layout->addWidget(next);
        // Takes up the spare height, so the field and the button sit at the top and a hint that
        // took room in the layout would push the button down.
        layout->addStretch(1);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        field->input()->setFocus();
        ASSERT_TRUE(field->input()->hasFocus());
        auto* filter = qobject_cast<const NumberFilter*>(field->input()->validator());
        ASSERT_TRUE(filter);
        QStringList beeps;
        QObject::connect(filter, &NumberFilter::refused, [&](const QString& h) { beeps << h; });
        // Noted before the first key, to compare with after each refused one.
        const QRect fieldAt = field->geometry(), nextAt = next->geometry();
        QStringList shown, refused;
        for (const QChar key : QString::fromLatin1(c.keys)) {
            QTest::keyClick(field->input(), key.toLatin1());
            const QLabel* hint = filter->shownHint();
            // Qt treats a null string as equal to an empty one, so no hint matches "" in the
            // table.
            shown << (hint ? hint->text() : QString());
            if (!hint) continue;
            refused << hint->text();
            // Over the window below the input, taking no room of the layout.
            EXPECT_EQ(hint->parentWidget(), &window);
            EXPECT_EQ(hint->textFormat(), Qt::PlainText);
            // The lower edge of the input, in the window's coordinates; the hint may start there
            // but not above it.
            EXPECT_GE(hint->y(), field->input()->mapTo(&window, QPoint(0, field->input()->height())).y());
            EXPECT_EQ(field->geometry(), fieldAt);
            EXPECT_EQ(next->geometry(), nextAt);
        }
        EXPECT_EQ(shown, c.hints) << c.keys;
        EXPECT_EQ(beeps, refused) << c.keys;  // one beep for each refused key
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << c.keys;
    }
}

TEST(NumFieldInput, AHintLeavesWithTheFocusAndCodeGetsNone) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new NumField("Pieces", 0);
    auto* plain = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(plain);
    // The same filter works on a bare line edit, so its silence on text set by code can be checked
    // for both kinds of input.
    decimals(plain, 0);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* filter = qobject_cast<const NumberFilter*>(field->input()->validator());
    ASSERT_TRUE(filter);
    QSignalSpy refused(filter, &NumberFilter::refused);
    field->input()->setFocus();
    QTest::keyClick(field->input(), 'x');
    ASSERT_TRUE(filter->shownHint());
    plain->setFocus();
    EXPECT_FALSE(filter->shownHint());
    // A text set by code is cut without a word.
    plain->setText("1,5");
    field->input()->setText("7-");
    EXPECT_EQ(plain->text(), "1");
    EXPECT_FALSE(qobject_cast<const NumberFilter*>(plain->validator())->shownHint());
    // Still the one refusal of the typed x; cutting the two texts above signalled nothing.
    EXPECT_EQ(refused.count(), 1);
    // A paste by key is told what it lost.
    QApplication::clipboard()->setText("1,234");
    field->input()->setFocus();
    // The cursor stands behind the 7, so pasting "1,234" adds its fitting beginning, the 1, and
    // gives 71. The lost rest brings the hint.
    QTest::keyClick(field->input(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "71");
    ASSERT_TRUE(filter->shownHint());
    EXPECT_EQ(filter->shownHint()->text(), "Digits only");
}

TEST(NumFieldCheck, RequiredWantsAPositiveNumber) {
    struct Case {
        const char* text;
        bool required;
        bool valid;
    };
    // A lone point and any form of zero count as missing in a required field, while "12." is a
    // full number. An optional field accepts both nothing and zero.
    const Case cases[] = {
        {"", true, false},   {"0", true, false},    {"0.00", true, false}, {".", true, false},
        {"0.01", true, true}, {"12.", true, true},  {"", false, true},     {"0", false, true},
    };
    for (const auto& c : cases) {
        NumField f("Amount", 2, c.required);
        f.setText(c.text);
        EXPECT_EQ(f.validate(), c.valid) << c.text;
        EXPECT_EQ(messageOf(&f), c.valid ? std::nullopt : std::optional<QString>("Required"))
            << c.text;
    }
}

// ---- the form framework --------------------------------------------------

TEST(FormChecks, FailedFieldsAreCheckedAgainOnEditOnly) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* amount = new NumField("Amount", 2, true, &root);
    auto* rate = new NumField("Rate", 2, true, &root);
    layout->addWidget(amount);
    layout->addWidget(rate);
    Form form(&root);
    rate->setText("5");
    // The first check splits the fields: amount failed and is from now on checked at each edit,
    // while rate passed and is left alone until the next validate.
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(messageOf(amount), "Required");
    EXPECT_EQ(messageOf(rate), std::nullopt);

    // The failed field clears its message as soon as the user fixes it ...
    typeKeys(amount->input(), "7");
    EXPECT_EQ(messageOf(amount), std::nullopt);
    // ... and shows it again when the edit breaks it once more.
    pressKey(amount->input(), Qt::Key_Backspace);
    EXPECT_EQ(messageOf(amount), "Required");
    // A field that passed is not checked while the user works in it.
    rate->input()->selectAll();
    // This empties a required field, but it had passed, so no message comes until the form is
    // checked again below.
    pressKey(rate->input(), Qt::Key_Backspace);
    EXPECT_EQ(rate->text(), "");
    EXPECT_EQ(messageOf(rate), std::nullopt);
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(messageOf(rate), "Required");

    // Reset: messages go, start values come back, edits are not checked.
    amount->setStartText("1");
    form.reset();
    EXPECT_EQ(messageOf(amount), std::nullopt);
    EXPECT_EQ(messageOf(rate), std::nullopt);
    EXPECT_EQ(amount->text(), "1");
    EXPECT_EQ(rate->text(), "");
    // The amount is required and now empty, yet it stays silent: the reset also ended the checking
    // at each edit.
    pressKey(amount->input(), Qt::Key_Backspace);
    EXPECT_EQ(messageOf(amount), std::nullopt);
}

TEST(FormChecks, HiddenFieldsDoNotBlockAndOwnChecksWin) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* hidden = new NumField("Hidden", 0, true, &root);
    auto* own = new NumField("Code", 0, false, &root);
    layout->addWidget(hidden);
    layout->addWidget(own);
    hidden->hide();
    // The check returns a message to refuse and nullopt to accept. It also runs on the empty text
    // of a field that is not required, so 0 digits already fail with "Three digits".
    own->setCheck([](const QString& t) -> std::optional<QString> {
        if (t.size() != 3) return QString("Three digits");
        return std::nullopt;
    });
    Form form(&root);
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(messageOf(own), "Three digits");
    own->setText("123");
    // The required field is still empty here and passes only because it is hidden.
    EXPECT_TRUE(form.validate());
}

TEST(Buttons, EnterPressesThePrimaryButtonOnly) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* input = new QLineEdit(&d);
    auto* notes = new QPlainTextEdit(&d);
    auto* field = new LineField("Name", &d);
    QPushButton* cancel = makeButton("Cancel", ButtonKind::text, &d);
    QPushButton* saveNew = makeButton("Save & New", ButtonKind::outlined, &d);
    QPushButton* save = makeButton("Save", ButtonKind::filled, &d);
    for (QWidget* w : std::initializer_list<QWidget*>{input, notes, field, cancel, saveNew, save}) layout->addWidget(w);
    int cancelled = 0, savedNew = 0, saved = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelled; });
    QObject::connect(saveNew, &QPushButton::clicked, [&] { ++savedNew; });
    QObject::connect(save, &QPushButton::clicked, [&] { ++saved; });
    d.show();
    EXPECT_EQ(save->property("kind").toString(), "filled");
    // In a QDialog an autoDefault button takes over Enter while it has the focus. With it off,
    // Enter on a focused Cancel still goes to Save.
    EXPECT_FALSE(cancel->autoDefault() || saveNew->autoDefault() || save->autoDefault());

    pressKey(input, Qt::Key_Return);
    EXPECT_EQ(saved, 1) << "Enter in a one-line input";
    cancel->setFocus();
    pressKey(cancel, Qt::Key_Return);
    EXPECT_EQ(saved, 2) << "a focused Cancel does not take Enter";
    // Nothing is connected to the field's submitted signal yet, so Enter passes on to Save. The
    // same key after the connection below stays in the field.
    pressKey(field->input(), Qt::Key_Enter);
    EXPECT_EQ(saved, 3) << "a field without its own Enter action";
    notes->setFocus();
    pressKey(notes, Qt::Key_Return);
    EXPECT_EQ(saved, 3) << "a multi-line input keeps Enter";
    EXPECT_EQ(notes->toPlainText(), "\n");
    save->setEnabled(false);
    pressKey(input, Qt::Key_Return);
    EXPECT_EQ(saved, 3) << "a disabled Save is not pressed";
    EXPECT_EQ(cancelled + savedNew, 0);

    // A field whose Enter does its own thing does only that.
    save->setEnabled(true);
    int submitted = 0;
    QObject::connect(field, &LineField::submitted, [&] { ++submitted; });
    pressKey(field->input(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(saved, 3);

    // An "&" in a label is shown, not taken as a shortcut letter.
    EXPECT_TRUE(saveNew->shortcut().isEmpty());
    // Qt draws "&&" as one ampersand, while a single one would underline the next character and
    // make it a shortcut.
    EXPECT_EQ(saveNew->text(), "Save && New");

    auto* other = new QPushButton("Other", &d);
    // A plain QPushButton inside a QDialog gets autoDefault from Qt, and noAutoDefault turns that
    // off afterwards. Being the default button is a separate flag, which Save keeps.
    EXPECT_TRUE(other->autoDefault());
    noAutoDefault(&d);
    EXPECT_FALSE(other->autoDefault());
    EXPECT_TRUE(save->isDefault());
}

// ---- pages laid over the window ----------------------------------------------

TEST(CoverTest, APageLiesBelowTheTopBarWhichStaysInViewButTakesNoClicks) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(&window);
    bar->setFixedHeight(56);
    auto* account = new QPushButton("Account", bar);
    // The right edge is at 980, so the button stays inside the window when it shrinks to 1000
    // further down.
    account->setGeometry(860, 10, 120, 36);
    int pressed = 0;
    QObject::connect(account, &QPushButton::clicked, [&] { ++pressed; });
    markTopBar(bar);
    layout->addWidget(bar);
    layout->addWidget(new QWidget(&window), 1);
    window.resize(1280, 720);
    window.show();
    QApplication::processEvents();

    auto* page = new QWidget;
    coverWindow(page, bar);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->parentWidget(), &window);
    // The page starts under the 56 pixel bar and takes the remaining 720 - 56 = 664. After the
    // resize it has to follow to 600 - 56 = 544.
    EXPECT_EQ(page->geometry(), QRect(0, 56, 1280, 664));
    EXPECT_TRUE(page->autoFillBackground());
    // The point (60, 18) is the middle of the 120 by 36 button, and childAt tells which widget a
    // click there would reach.
    QWidget* under = window.childAt(account->mapTo(&window, QPoint(60, 18)));
    ASSERT_NE(under, nullptr);
    EXPECT_NE(under, account) << "the bar takes no clicks while a page lies over it";
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(pressed, 0);

    window.resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(page->geometry(), QRect(0, 56, 1000, 544));

    // Once the page has gone, the bar is free again.
    delete page;
    QApplication::processEvents();
    EXPECT_EQ(window.childAt(account->mapTo(&window, QPoint(60, 18))), account);

    // Without a top bar, a page covers the whole window.
    QWidget plain;
    plain.resize(800, 500);
    plain.show();
    auto* whole = new QWidget;
    coverWindow(whole, &plain);
    whole->show();
    EXPECT_EQ(whole->geometry(), QRect(0, 0, 800, 500));
}

// Tab goes round the page laid over the window: never to the widgets it
// covers nor to the top bar, whose buttons would act under the page.
TEST(CoverTest, TabStaysOnThePageShownLast) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(&window);
    bar->setFixedHeight(56);
    auto* signOut = new QPushButton("Sign out", bar);
    markTopBar(bar);
    layout->addWidget(bar);
    auto* below = new QLineEdit(&window);
    below->setObjectName("below");
    layout->addWidget(below, 1);
    window.resize(1280, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    below->setFocus();
    QApplication::processEvents();

    auto* page = new QWidget;
    auto* first = new QLineEdit(page);
    first->setObjectName("first");
    auto* last = new QLineEdit(page);
    last->setObjectName("last");
    // A layout created with a parent installs itself on it, so the next lines reach it through
    // page->layout().
    new QVBoxLayout(page);
    page->layout()->addWidget(first);
    page->layout()->addWidget(last);
    coverWindow(page, &window);
    page->show();
    QApplication::processEvents();
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focused(), "first") << "typing no longer goes to the covered field";

    QStringList forward, back;
    for (int i = 0; i < 4; ++i) {
        // The focused widget is asked for again in each round, since every Tab moves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focused();
    }
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << focused();
    }
    // The page has two fields and the focus starts on first, so four Tabs go round twice and end
    // on first again. Going back from there gives the same sequence.
    EXPECT_EQ(forward.join(' '), "last first last first");
    EXPECT_EQ(back.join(' '), "last first last first");
    // Focus set by code on a covered field or on the top bar is turned back to the page too, not
    // only focus moved by Tab.
    below->setFocus();
    signOut->setFocus();
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));

    // A second page over the first holds the keys until it goes.
    auto* second = new QWidget;
    auto* only = new QLineEdit(second);
    only->setObjectName("only");
    coverWindow(second, &window);
    second->show();
    QApplication::processEvents();
    // The second page has one field, so Tab has nowhere else to go, not even to the page beneath
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), "only");
    delete second;
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(focused(), "last");

    // Without a page, the window's own order again.
    delete page;
    // The guard has to end with the page, or the window's own field could never take focus again.
    below->setFocus();
    EXPECT_EQ(focused(), "below");
}

// ---- password field ----------------------------------------------------

TEST(PasswordFieldTest, RequiredByDefaultAndBlanksCount) {
    struct Case {
        const char* text;
        std::optional<QString> message;
    };
    // Blanks are not trimmed: three spaces are a valid password text. Only an empty field fails,
    // with a message that names the field and not the plain "Required".
    const Case cases[] = {{"", QString("Password is required")}, {"   ", std::nullopt},
                          {"secret", std::nullopt}};
    for (const auto& c : cases) {
        PasswordField f("Password");
        f.setText(c.text);
        f.validate();
        EXPECT_EQ(messageOf(&f), c.message) << c.text;
    }
    PasswordField withRule("New Password");
    withRule.setCheck([](const QString& t) { return newPasswordCheck(t); });
    // Five characters, one short of the limit.
    withRule.setText("abcde");
    EXPECT_FALSE(withRule.validate());
    EXPECT_EQ(messageOf(&withRule), "At least 6 characters");
}

TEST(PasswordFieldTest, ShowHideAndSubmit) {
    PasswordField f("Password");
    QAction* toggle = f.findChild<QAction*>("passwordField.toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(f.input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle->toolTip(), "Show password");
    // The same action switches both ways, and its tooltip names what the next click will do, not
    // the present state.
    toggle->trigger();
    EXPECT_EQ(f.input()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(toggle->toolTip(), "Hide password");
    toggle->trigger();
    EXPECT_EQ(f.input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(toggle->toolTip(), "Show password");

    int submitted = 0;
    QObject::connect(&f, &PasswordField::submitted, [&] { ++submitted; });
    typeKeys(f.input(), "abc");
    pressKey(f.input(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
}

// ---- search input ----------------------------------------------------------

TEST(SearchInputTest, TheClearButtonShowsWithTextAndClearsIt) {
    QWidget host;
    QLineEdit* input = makeSearchInput("page.search", 220, &host);
    host.show();
    QAction* clear = input->findChild<QAction*>("searchInput.clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(input->placeholderText(), "Search...");
    // The action exists from the start and only its visibility follows the text.
    EXPECT_FALSE(clear->isVisible());
    QSignalSpy changed(input, &QLineEdit::textChanged);
    typeKeys(input, "abc");
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_EQ(input->text(), "");
    // Clearing goes out as an ordinary text change with an empty text, so a listener that filters
    // by textChanged returns to the full list without extra handling.
    EXPECT_EQ(changed.last().first().toString(), "");
    EXPECT_FALSE(clear->isVisible());
}

// ---- date field ----------------------------------------------------------

TEST(DateFieldTest, ShowsTheDateAndReportsAPick) {
    QWidget host;
    auto* f = new DateField("From", "2025-03-07", &host);
    host.show();
    // Dates go in and come out as ISO text; only the display uses the day-month-year form.
    EXPECT_EQ(f->input()->text(), "07-Mar-2025");
    QStringList picked;
    QObject::connect(f, &DateField::changed, [&](const QString& d) { picked << d; });

    // openPicker returns while the dialog is still open, so the test can work the calendar and
    // press its buttons directly.
    QDialog* picker = f->openPicker();
    auto* cal = picker->findChild<QCalendarWidget*>("datePicker.calendar");
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate::fromString(today(), Qt::ISODate));
    EXPECT_EQ(cal->selectedDate(), QDate(2025, 3, 7));
    cal->setSelectedDate(QDate(2019, 12, 31));  // before the range: stays in it
    EXPECT_GE(cal->selectedDate(), QDate(2020, 1, 1));
    cal->setSelectedDate(QDate(2024, 2, 29));
    picker->findChild<QPushButton*>("datePicker.ok")->click();
    // changed only reports the pick, and the owner decides whether to store it with setValue.
    EXPECT_EQ(picked, QStringList{"2024-02-29"});
    // The field keeps showing its value until the caller sets the new one.
    EXPECT_EQ(f->input()->text(), "07-Mar-2025");
    f->setValue("2024-02-29");
    EXPECT_EQ(f->input()->text(), "29-Feb-2024");

    QDialog* again = f->openPicker();
    again->findChild<QPushButton*>("datePicker.cancel")->click();
    // Cancel reports nothing, so the count stays at the one pick from before.
    EXPECT_EQ(picked.size(), 1);
}

TEST(DateFieldTest, TakesATypedDateAndRefusesWhatIsNotOne) {
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    auto* f = new DateField("Date", "2025-03-07", &host);
    auto* other = new QLineEdit(&host);
    layout->addWidget(f);
    layout->addWidget(other);
    QPushButton* save = makeButton("Save", ButtonKind::filled, &host);
    layout->addWidget(save);
    QStringList picked, atSave;
    // Plays the owner that accepts each new date; without setValue the field would keep its old
    // value.
    QObject::connect(f, &DateField::changed, [&](const QString& d) {
        picked << d;
        f->setValue(d);
    });
    Form form(&host);
    // Records the value at the moment of the save, which shows whether a typed date was taken
    // before the button's handler ran.
    QObject::connect(save, &QPushButton::clicked, [&] {
        if (form.validate()) atSave << f->value();
    });
    host.show();
    QApplication::setActiveWindow(&host);
    f->input()->setFocus();
    EXPECT_FALSE(f->input()->isReadOnly());

    // Typed day first and taken with Enter, before Enter presses "Save".
    f->input()->selectAll();
    typeKeys(f->input(), "15-12-2024");
    pressKey(f->input(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"2024-12-15"});
    EXPECT_EQ(atSave, QStringList{"2024-12-15"});
    EXPECT_EQ(f->input()->text(), "15-Dec-2024");

    struct Case {
        const char* typed;
        const char* message;
    };
    // The first two cannot be read as a day of the calendar, since February has no 31st. The last
    // is a real date but one day before the range, so it gets the other message.
    for (const Case c : {Case{"31-02-2024", "Not a date. Type it day first, as 31-12-2024."},
                         Case{"next week", "Not a date. Type it day first, as 31-12-2024."},
                         Case{"31-12-2019", "Choose a date from 01-Jan-2020 to today."}}) {
        f->input()->setFocus();
        f->input()->selectAll();
        typeKeys(f->input(), QString::fromUtf8(c.typed));
        other->setFocus();  // leaving the input takes it
        EXPECT_EQ(f->message(), QString::fromUtf8(c.message)) << c.typed;
        // The value stays at the last accepted date while the refused text is under correction,
        // and the form fails instead of saving that older date unnoticed.
        EXPECT_EQ(f->value(), "2024-12-15") << c.typed;
        EXPECT_FALSE(form.validate()) << c.typed;
    }
    // Enter in the other input does press Save, but the form's check fails inside its handler, so
    // nothing is recorded.
    pressKey(other, Qt::Key_Return);
    EXPECT_EQ(atSave.size(), 1) << "a refused date stops the save";
    EXPECT_EQ(picked.size(), 1);

    // Mended, the message goes and the date is taken.
    f->input()->setFocus();
    f->input()->selectAll();
    // Month names in small letters and spaces between the parts are read as well.
    typeKeys(f->input(), "1 jan 2024");
    other->setFocus();
    EXPECT_EQ(f->message(), std::nullopt);
    EXPECT_EQ(picked.last(), "2024-01-01");

    // The calendar stays a choice, and its own typing (month first) is off.
    QDialog* picker = f->openPicker();
    auto* cal = picker->findChild<QCalendarWidget*>("datePicker.calendar");
    EXPECT_FALSE(cal->isDateEditEnabled());
    picker->reject();
}

TEST(DateFieldTest, ADateAfterTodayStaysAsItIs) {
    // Counted from today(), so the date lies beyond the calendar's range on whatever day the test
    // runs.
    const QString later = isoDate(QDate::fromString(today(), Qt::ISODate).addDays(3));
    DateField f("Date", later);
    EXPECT_EQ(f.value(), later);
    EXPECT_EQ(f.input()->text(), showDate(later));
    QDialog* picker = f.openPicker();
    auto* cal = picker->findChild<QCalendarWidget*>("datePicker.calendar");
    // The calendar cannot select past its maximum and shows a day within the range, but merely
    // opening and rejecting it must not carry that day into the field.
    EXPECT_LE(cal->selectedDate(), QDate::fromString(today(), Qt::ISODate));
    picker->reject();
    EXPECT_EQ(f.value(), later);
}

}  // namespace

/*
 * Runs messages, guarded actions and confirmations on a real main window and reads back what the
 * user would see. showMessage puts a bar on the window, attempt runs an action and turns its
 * outcome into such a bar, and confirmDialog reports its answer through a callback. The fixture
 * gives each test a fresh window. Two tests delete the calling screen midway, since attempt and
 * confirmDialog both have to cope with that.
 */
#include "core/messages.h"
#include "data/app_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QMainWindow>();
        window->resize(1000, 700);
        // The window has to be shown: children of a hidden window are not visible, and bars()
        // would stay empty.
        window->show();
    }
    // A bar can stay a child after it hides, so only visible ones count.
    QList<MessageBar*> bars() const {
        QList<MessageBar*> visible;
        for (MessageBar* b : window->findChildren<MessageBar*>("messageBar"))
            if (b->isVisible()) visible << b;
        return visible;
    }
    std::unique_ptr<QMainWindow> window;
};

TEST_F(Window, NewestMessageReplacesTheShownOne) {
    showMessage(window.get(), "Entry saved.");
    showMessage(window.get(), "Barcode changed.");
    ASSERT_EQ(bars().size(), 1);
    MessageBar* bar = bars().first();
    EXPECT_EQ(bar->text(), "Barcode changed.");
    EXPECT_EQ(bar->width(), 480);
    // For a bar 480 wide in a window 1000 wide, x is 260, and 260 + 240 is the middle, 500.
    EXPECT_EQ(bar->x() + bar->width() / 2, window->width() / 2);
    EXPECT_GT(bar->geometry().top(), window->height() / 2);
    EXPECT_EQ(bar->findChild<QLabel*>("messageBar.text")->textFormat(), Qt::PlainText);
}

TEST_F(Window, DurationsAndErrorColour) {
    struct Case {
        bool error;
        int ms;
        const char* kind;
    };
    // The plain case comes again after the error, to check that the error's colour and longer time
    // do not stick.
    for (const Case c : {Case{false, 2000, "messageBar"}, Case{true, 6000, "messageBarError"},
                         Case{false, 2000, "messageBar"}}) {
        showMessage(window.get(), "text", c.error);
        MessageBar* bar = bars().value(0);
        ASSERT_NE(bar, nullptr);
        QTimer* timer = bar->findChild<QTimer*>("messageBar.timer");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), c.ms);
        EXPECT_EQ(bar->isError(), c.error);
        EXPECT_EQ(bar->property("kind").toString(), c.kind);
    }
    // The timer hides the message.
    bars().first()->timer()->stop();
    // Firing the signal by name spares the wait of 2000 ms; the timer is stopped first so that it
    // can't fire by itself.
    QMetaObject::invokeMethod(bars().first()->timer(), "timeout");
    EXPECT_TRUE(bars().isEmpty());
}

TEST_F(Window, MessageOfADialogShowsOnTheWindowBelowIt) {
    QDialog dialog(window.get());
    auto* inside = new QLabel(&dialog);
    showMessage(inside, "Saved.");
    EXPECT_EQ(dialog.findChildren<MessageBar*>().size(), 0);
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars().first()->text(), "Saved.");
}

TEST_F(Window, NarrowWindowKeepsTheMessageInside) {
    window->resize(300, 400);
    showMessage(window.get(), "A message");
    MessageBar* bar = bars().value(0);
    ASSERT_NE(bar, nullptr);
    // Centring a bar 480 wide in 300 would put x at -90, so the bar has to shrink.
    EXPECT_LE(bar->width(), 300);
    EXPECT_GE(bar->x(), 0);
}

TEST_F(Window, AttemptReportsSuccessAndFailure) {
    struct Case {
        std::function<void()> action;
        std::optional<QString> done;
        bool result;
        std::optional<QString> shown;  // none: no message at all
        bool error;
    };
    // The text of an AppError is shown as it is, other exceptions get a prefix, and a thrown value
    // that is no std::exception reads "unknown error". The done text is dropped on failure.
    const Case cases[] = {
        {[] {}, QString("Barcode changed."), true, QString("Barcode changed."), false},
        {[] {}, std::nullopt, true, std::nullopt, false},
        {[] { throw AppError("This is already void."); }, QString("Done."), false,
         QString("This is already void."), true},
        {[] { throw std::runtime_error("database is locked"); }, std::nullopt, false,
         QString("Unexpected error: database is locked"), true},
        {[] { throw 7; }, std::nullopt, false, QString("Unexpected error: unknown error"), true},
    };
    for (const auto& c : cases) {
        // The bar of the case before may still be up, and would spoil the check for no message.
        for (MessageBar* b : bars()) b->hide();
        bool result = false;
        EXPECT_NO_THROW(result = attempt(window.get(), c.action, c.done));
        EXPECT_EQ(result, c.result);
        if (!c.shown) {
            EXPECT_TRUE(bars().isEmpty());
            continue;
        }
        ASSERT_EQ(bars().size(), 1);
        EXPECT_EQ(bars().first()->text(), *c.shown);
        EXPECT_EQ(bars().first()->isError(), c.error);
        EXPECT_EQ(bars().first()->timer()->interval(), c.error ? 6000 : 2000);
    }
}

TEST_F(Window, AttemptStillReportsWhenTheActionRemovedItsScreen) {
    auto* screen = new QWidget(window.get());
    // The screen is gone after the action, so attempt has to find the window before running it.
    EXPECT_TRUE(attempt(screen, [screen] { delete screen; }, QString("Entry saved.")));
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars().first()->text(), "Entry saved.");
}

// Answers the confirmation in different ways and records what the caller
// was told.
TEST_F(Window, ConfirmDialogIsTrueOnlyForItsButton) {
    enum class Answer { confirm, cancel, escape, close };
    struct Case {
        Answer answer;
        bool expected;
    };
    for (const Case c : {Case{Answer::confirm, true}, Case{Answer::cancel, false},
                         Case{Answer::escape, false}, Case{Answer::close, false}}) {
        // Empty until the callback runs, which tells "not answered" from "answered no".
        std::optional<bool> told;
        QDialog* d = confirmDialog(window.get(), "Void PUR-A-00001?", "Stock will be reversed.",
                                   "Void", [&](bool yes) { told = yes; });
        EXPECT_EQ(d->windowTitle(), "Void PUR-A-00001?");
        EXPECT_EQ(d->findChild<QLabel*>("confirmDialog.message")->text(), "Stock will be reversed.");
        auto* confirm = d->findChild<QPushButton*>("confirmDialog.confirm");
        auto* cancel = d->findChild<QPushButton*>("confirmDialog.cancel");
        EXPECT_EQ(confirm->text(), "Void");
        EXPECT_EQ(cancel->text(), "Cancel");
        EXPECT_EQ(confirm->property("kind").toString(), "danger");
        // QDialog lets Enter press an autoDefault button; with it off for both, Enter doesn't
        // confirm by default.
        EXPECT_FALSE(confirm->autoDefault() || cancel->autoDefault());
        EXPECT_LT(cancel->x(), confirm->x());
        switch (c.answer) {
        case Answer::confirm: confirm->click(); break;
        case Answer::cancel: cancel->click(); break;
        case Answer::escape: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &esc);
            break;
        }
        case Answer::close: d->close(); break;
        }
        // No event loop runs between the answer and this check, so the callback has to come during
        // the click, key or close itself.
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(*told, c.expected);
    }
}

TEST_F(Window, ConfirmDialogDoesNotAnswerAGoneScreen) {
    auto* screen = new QWidget(window.get());
    bool called = false;
    // QPointer turns null if the dialog is deleted, so the check after the delete shows that the
    // dialog outlives the screen. The answer is then dropped, even for the confirm button.
    QPointer<QDialog> d = confirmDialog(screen, "Leave without saving?",
                                        "This entry has not been saved.", "Leave",
                                        [&](bool) { called = true; });
    delete screen;
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_FALSE(called);
}

}  // namespace

// Closing the program's window while a screen holds unsaved input: the
// screen's own leave question comes first, and the window closes only on
// "Leave".
#include "core/app.h"
#include "core/close_guard.h"
#include "core/entry_frame.h"
#include "core/format.h"
#include "data/factory.h"
#include "features/home/home_shell.h"
#include "features/items/item_form_page.h"
#include "features/pos/pos_page.h"
#include "main/entry.h"
#include "platform/known_folders.h"
#include "support/auth_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts the whole program through startApp on a temporary data folder, then calls
// window->close() and reads its result: false means the close was held back and the window stays
// visible. A held close leaves a confirmation dialog, which question() finds, questionText() reads
// and answer() clicks. Confirming it closes the window with no further close() from the test. The
// helpers reach the program through started and shell, so they work only after SetUp has
// succeeded.
class CloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        authfix::useFastHashes();
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        const FixedKnownFolders folders(tmp.filePath("data"), tmp.filePath("documents"));
        started = startApp(window.get(), folders, nullptr);
        ASSERT_NE(started.app, nullptr) << started.error.toStdString();
        UnitBuilder b(db());
        b.setUpUnit();
        // The unit was written straight to the database after the start, when a new file still
        // shows the set-up page. Without this refresh the cast to HomeShell below would find the
        // wrong page.
        started.app->refresh();
        window->show();
        shell = qobject_cast<HomeShell*>(started.root->page());
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->close();
        // The order matters: widgets such as the item form hold a reference to the App, so the
        // window and all deletions still queued go first and the App last.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete started.app;
    }
    AppDb& db() { return started.app->db(); }

    // The leave question open over the window, or nullptr.
    QDialog* question() {
        // A dialog that was answered can still be a child of the window until its deletion runs,
        // so only a visible one counts as open.
        for (QDialog* d : window->findChildren<QDialog*>("confirmDialog"))
            if (d->isVisible()) return d;
        return nullptr;
    }
    QString questionText() {
        QDialog* d = question();
        if (!d) return {};
        // Title and message are joined so that one comparison checks both. With no question open
        // the result is empty, which fails a comparison instead of crashing.
        return d->windowTitle() + " / " + d->findChild<QLabel*>("confirmDialog.message")->text();
    }
    void answer(bool leave) {
        QDialog* d = question();
        ASSERT_NE(d, nullptr);
        d->findChild<QPushButton*>(leave ? "confirmDialog.confirm" : "confirmDialog.cancel")->click();
        // Objects passed to deleteLater() normally wait for an event loop, and the tests run none,
        // so the queue is flushed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir tmp;
    std::unique_ptr<QWidget> window;
    StartResult started;
    HomeShell* shell = nullptr;
};

TEST_F(CloseTest, NothingUnsavedClosesAtOnce) {
    shell->open("dashboard");
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(question(), nullptr);
}

TEST_F(CloseTest, AnOpenEntryPageAsksItsLeaveQuestionFirst) {
    shell->open("transfers");
    auto* add = window->findChild<QPushButton*>("docList.new.0");
    ASSERT_NE(add, nullptr);
    add->click();
    auto* entry = window->findChild<EntryPage*>();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isOpen());

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(questionText(), "Leave without saving? / This entry has not been saved.");
    EXPECT_FALSE(window->close()) << "a second close while asking";
    answer(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(entry->isOpen());

    EXPECT_FALSE(window->close());
    ASSERT_NE(question(), nullptr) << "asked again after a Cancel";
    answer(true);
    EXPECT_FALSE(window->isVisible());
}

// The item form asks its own question, and only once something changed.
TEST_F(CloseTest, TheItemFormAsksOnlyWhenSomethingChanged) {
    UnitBuilder b(db());
    const QString red = b.color("Red"), m = b.size("M");
    // The form is laid directly over the window's content, not opened through the shell. The
    // window is its parent and deletes it.
    auto* form = new ItemFormPage(*started.app, std::nullopt, window.get());
    form->setGeometry(window->rect());
    form->show();
    EXPECT_TRUE(window->close());
    // The accepted close only hid the window, so the same form is still in it and can be shown
    // again.
    window->show();

    form->state().setCell(red, m, true);
    ASSERT_TRUE(form->state().dirty());
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questionText(), "Unsaved Changes / Discard the changes to this item?");
    answer(true);
    EXPECT_FALSE(window->isVisible());
}

// The counter's bill, on the counter and kept while another page is shown.
TEST_F(CloseTest, ACounterBillWithLinesAsksFirst) {
    Factory& f = started.app->factory();
    UnitBuilder b(db());
    const QString item = f.saveMaster(
        "items", Row{{"name", "Shirt"}, {"category_id", b.category("Tops")}, {"segment", "gents"},
                     {"retail_price", qint64(100000)}});
    // "111" is the code typed into the scan input below, which puts this variant on the bill as
    // its single line.
    const QString shirt = f.variant(item, b.size("M"), b.color("Red"), QString("111"));
    f.adjustStock({.stock = "ready", .location = b.godam(), .variant = shirt, .qty = 5, .value = 200000,
                   .reason = "opening", .date = "2025-01-02"});
    f.openTill(today(), 0);
    shell->open("pos");
    auto* pos = window->findChild<PosPage*>();
    ASSERT_NE(pos, nullptr);
    EXPECT_TRUE(window->close()) << "an empty bill asks nothing";
    window->show();

    QTest::keyClicks(pos->scanInput(), "111");
    QTest::keyClick(pos->scanInput(), Qt::Key_Return);
    ASSERT_EQ(pos->bill().lines.size(), 1);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questionText(), "Leave without saving? / The counter bill has not been paid.");
    answer(false);
    EXPECT_TRUE(window->isVisible());

    shell->open("dashboard");
    // Flushes the counter page's queued deletion. With the page gone, the question that follows
    // can come only from the kept draft.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->findChild<PosPage*>(), nullptr);
    ASSERT_TRUE(started.app->posDraft()) << "the bill is kept while the counter is closed";
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questionText(), "Leave without saving? / The counter bill has not been paid.");
    answer(true);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace

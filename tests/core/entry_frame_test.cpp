#include "core/entry_frame.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/app_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <memory>
#include <stdexcept>

namespace {

void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

QDialog* openConfirm(QWidget* over) {
    for (QDialog* d : over->window()->findChildren<QDialog*>("confirmDialog"))
        if (d->isVisible()) return d;
    return nullptr;
}

// A purchase-like page: a required supplier, a quantity and many rows so
// the body scrolls.
struct PageFixture : public ::testing::Test {
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        supplier = new Pick("Supplier", "No suppliers yet", {{"p1", "Ali Traders"}}, std::nullopt,
                            true);
        qty = new NumField("Quantity", 3, false);
        QList<QWidget*> parts{supplier, qty};
        for (int i = 0; i < 30; ++i) parts << new QLabel(QString("line %1").arg(i));
        page = new EntryPage("Material Purchase", [this] { onSave(); }, parts,
                             new Totals(TotalItems{{"Qty", "0"}}), window.get());
        QObject::connect(page, &EntryPage::closed, [this](bool saved) { closedWith << saved; });
        page->resize(900, 500);
        window->show();
        page->show();
    }
    void onSave() {
        ++saves;
        if (failWith) std::rethrow_exception(failWith);
    }
    void clickSave() { page->findChild<QPushButton*>("entry.save")->click(); }

    std::unique_ptr<QWidget> window;
    EntryPage* page = nullptr;
    Pick* supplier = nullptr;
    NumField* qty = nullptr;
    int saves = 0;
    std::exception_ptr failWith;
    QList<bool> closedWith;
};

TEST_F(PageFixture, EmptyRequiredPickerStopsTheSave) {
    clickSave();
    EXPECT_EQ(supplier->message(), "Required");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(page->errorText(), "");
    EXPECT_TRUE(closedWith.isEmpty());
}

TEST_F(PageFixture, RefusalShowsTheSentenceAtTheTopAndKeepsTheInput) {
    struct Case {
        std::exception_ptr error;
        const char* shown;
    };
    const Case cases[] = {
        {std::make_exception_ptr(AppError("Enter the number of pieces.")),
         "Enter the number of pieces."},
        {std::make_exception_ptr(std::runtime_error("no such table: purchases")),
         "Unexpected error: no such table: purchases"},
    };
    supplier->setValue(QString("p1"));
    qty->setText("12.5");
    auto* scroll = page->findChild<QScrollArea*>("entry.scroll");
    for (const auto& c : cases) {
        failWith = c.error;
        QApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
        clickSave();
        EXPECT_EQ(page->errorText(), c.shown);
        EXPECT_TRUE(page->findChild<ErrorBox*>("entry.error")->isVisibleTo(page));
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(page->isOpen());
        EXPECT_TRUE(closedWith.isEmpty());
        EXPECT_EQ(qty->text(), "12.5");
        EXPECT_EQ(supplier->value(), "p1");
    }
    failWith = nullptr;
    clickSave();
    EXPECT_EQ(closedWith, QList<bool>{true});
    EXPECT_EQ(page->result(), true);
    EXPECT_EQ(saves, 3);
}

TEST_F(PageFixture, LeavingAlwaysAsks) {
    enum class Way { cancel, back, escape };
    for (Way way : {Way::cancel, Way::back, Way::escape}) {
        switch (way) {
        case Way::cancel: page->findChild<QPushButton*>("entry.cancel")->click(); break;
        case Way::back: page->findChild<QToolButton*>("entry.back")->click(); break;
        case Way::escape: pressKey(page, Qt::Key_Escape); break;
        }
        QDialog* ask = openConfirm(page);
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->windowTitle(), "Leave without saving?");
        EXPECT_EQ(ask->findChild<QLabel*>("confirmDialog.message")->text(),
                  "This entry has not been saved.");
        EXPECT_EQ(ask->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Leave");
        ask->findChild<QPushButton*>("confirmDialog.cancel")->click();
        EXPECT_TRUE(page->isOpen());
        EXPECT_TRUE(closedWith.isEmpty());
    }
    page->leave();
    openConfirm(page)->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_EQ(closedWith, QList<bool>{false});
    EXPECT_FALSE(page->isOpen());
    EXPECT_EQ(saves, 0);
}

TEST_F(PageFixture, PageGoneBeforeTheAnswer) {
    page->leave();
    QPointer<QDialog> ask = openConfirm(page);
    ASSERT_TRUE(ask);
    delete page;
    if (ask) ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_TRUE(closedWith.isEmpty());
}

// A payment-like dialog: a required amount; "Save & New" clears it.
struct DialogFixture : public ::testing::Test {
    void make(bool withNew) {
        amount = new NumField("Amount", 2, true);
        dialog = std::make_unique<EntryDialog>(
            "Supplier Payment", [this] { onSave(); },
            withNew ? std::function<void()>([this] {
                ++news;
                amount->setText("");
            })
                    : std::function<void()>(),
            QList<QWidget*>{amount});
        dialog->open();
    }
    void onSave() {
        ++saves;
        if (failWith) std::rethrow_exception(failWith);
    }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
    QLabel* countLine() { return dialog->findChild<QLabel*>("entry.savedCount"); }

    std::unique_ptr<EntryDialog> dialog;
    NumField* amount = nullptr;
    int saves = 0, news = 0;
    std::exception_ptr failWith;
};

TEST_F(DialogFixture, SaveAndNewTwiceThenClose) {
    make(true);
    EXPECT_EQ(button("entry.cancel")->text(), "Cancel");
    EXPECT_FALSE(countLine()->isVisibleTo(dialog.get()));
    for (int n = 1; n <= 2; ++n) {
        amount->setText("500");
        button("entry.saveNew")->click();
        EXPECT_EQ(dialog->savedCount(), n);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(amount->text(), "");
        EXPECT_EQ(amount->message(), std::nullopt);
    }
    EXPECT_EQ(countLine()->text(), "2 saved. Enter the next one.");
    EXPECT_TRUE(countLine()->isVisibleTo(dialog.get()));
    EXPECT_EQ(button("entry.cancel")->text(), "Close");
    EXPECT_EQ(news, 2);
    button("entry.cancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DialogFixture, ClosedBeforeAnySaveIsFalseAfterASaveTrue) {
    struct Case {
        int savesFirst;
        bool escape;
        int result;
    };
    for (const Case c : {Case{0, false, QDialog::Rejected}, Case{0, true, QDialog::Rejected},
                         Case{1, true, QDialog::Accepted}}) {
        make(true);
        for (int i = 0; i < c.savesFirst; ++i) {
            amount->setText("5");
            button("entry.saveNew")->click();
        }
        if (c.escape) pressKey(dialog.get(), Qt::Key_Escape);
        else button("entry.cancel")->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), c.result);
    }
}

TEST_F(DialogFixture, FailedSaveAndNewKeepsTheCountAndHidesItsLine) {
    make(true);
    amount->setText("5");
    button("entry.saveNew")->click();
    ASSERT_EQ(dialog->savedCount(), 1);
    failWith = std::make_exception_ptr(AppError("Cash is not enough."));
    amount->setText("700");
    button("entry.saveNew")->click();
    EXPECT_EQ(dialog->errorText(), "Cash is not enough.");
    EXPECT_EQ(dialog->savedCount(), 1);
    EXPECT_FALSE(countLine()->isVisibleTo(dialog.get()));
    EXPECT_EQ(amount->text(), "700");
    EXPECT_EQ(news, 1);
    EXPECT_TRUE(dialog->isVisible());
    // The next good save clears the error and shows the count again.
    failWith = nullptr;
    button("entry.saveNew")->click();
    EXPECT_EQ(dialog->errorText(), "");
    EXPECT_EQ(countLine()->text(), "2 saved. Enter the next one.");
    EXPECT_TRUE(countLine()->isVisibleTo(dialog.get()));
}

TEST_F(DialogFixture, ChecksStopTheSaveAndSaveCloses) {
    make(false);
    EXPECT_EQ(button("entry.saveNew"), nullptr);
    button("entry.save")->click();
    EXPECT_EQ(amount->message(), "Required");
    EXPECT_EQ(saves, 0);
    // Enter in the amount never presses Cancel.
    pressKey(amount->input(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    amount->setText("250");
    button("entry.save")->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
}

// ---- save routine ----------------------------------------------------------

struct FakeEngine {
    struct Edit {
        QString table, id;
    };
    QList<Edit> edits;
    QString savedNo = "SPY-A-00007";
    std::exception_ptr failWith;
    void edit(const QString& table, const QString& id, const PostFn& post) {
        if (failWith) std::rethrow_exception(failWith);
        edits.append({table, id});
        post(savedNo);
    }
};

TEST(SaveDoc, NewDocumentPostsWithTheNextNumber) {
    FakeEngine engine;
    QList<std::optional<QString>> posted;
    saveDoc(engine, "payments", std::nullopt, [&](const std::optional<QString>& no) {
        posted << no;
        return QString("new-id");
    });
    EXPECT_EQ(posted, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(engine.edits.isEmpty());
}

TEST(SaveDoc, SavedDocumentGoesThroughEditUnderItsNumber) {
    FakeEngine engine;
    QList<std::optional<QString>> posted;
    const Row saved{{"id", "row-9"}, {"doc_no", "SPY-A-00007"}};
    saveDoc(engine, "payments", saved, [&](const std::optional<QString>& no) {
        posted << no;
        return QString("id-2");
    });
    ASSERT_EQ(engine.edits.size(), 1);
    EXPECT_EQ(engine.edits[0].table, "payments");
    EXPECT_EQ(engine.edits[0].id, "row-9");
    EXPECT_EQ(posted, (QList<std::optional<QString>>{QString("SPY-A-00007")}));
}

TEST(SaveDoc, ErrorsPassThrough) {
    FakeEngine engine;
    engine.failWith = std::make_exception_ptr(AppError("This is already void."));
    const Row saved{{"id", "row-9"}};
    auto post = [](const std::optional<QString>&) -> QString {
        throw AppError("Enter the amount.");
    };
    EXPECT_THROW(saveDoc(engine, "payments", saved, post), AppError);
    try {
        saveDoc(engine, "payments", std::nullopt, post);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Enter the amount.");
    }
}

}  // namespace

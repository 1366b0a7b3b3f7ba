// How the document kinds open the entry forms, and forms following change
// notices while keeping what was typed.
#include "features/entries/entries_feature.h"
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/adjustment_form.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/entry_forms.h"
#include "features/entries/production_form.h"
#include "features/entries/purchase_form.h"
#include "features/entries/transfer_form.h"
#include "support/app_fixture.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Registers the entry kinds with the app's registry before each test, then opens forms by the
// requests the kinds carry and compares their titles.
class EntryOpenersTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        registerEntries(app->registry());
    }
    // A dialog has its title in the window frame, a page in a label named "entry.title". A page
    // without that label gives an empty text, so the comparison fails instead of crashing.
    static QString titleOf(QWidget* form) {
        if (auto* d = qobject_cast<QDialog*>(form)) return d->windowTitle();
        auto* t = form->findChild<QLabel*>("entry.title");
        return t ? t->text() : QString();
    }
};

TEST_F(EntryOpenersTest, EachKindsButtonsMakeTheirForm) {
    b->location("Shop");
    struct Case {
        const char* kind;
        const char* title;
        bool dialog;
    };
    const QList<Case> cases{
        {"purchases", "New Material Purchase", false}, {"cutting", "New Cutting", false},
        {"stitching", "New Stitching", false},         {"transfers", "New Stock Transfer (STR)", false},
        {"adjustments", "New Stock Adjustment", true}, {"opening_stock", "New Opening Stock", true},
    };
    for (const Case& c : cases) {
        const DocConfig& config = docConfig(c.kind);
        ASSERT_FALSE(config.newForms.isEmpty()) << c.kind;
        // The form gets no parent, so the unique_ptr is its sole owner.
        std::unique_ptr<QWidget> form(makeForm(*app, config.newForms[0].request, nullptr));
        ASSERT_TRUE(form) << c.kind;
        EXPECT_EQ(titleOf(form.get()), c.title) << c.kind;
        EXPECT_EQ(qobject_cast<QDialog*>(form.get()) != nullptr, c.dialog) << c.kind;
        // indexOfSignal gives -1 for an unknown signature. The name is looked up at run time, so
        // renaming the signal breaks this check and not the build.
        if (!c.dialog) EXPECT_GE(form->metaObject()->indexOfSignal("closed(bool)"), 0) << c.kind;
    }
    // Transfers have a second new form, for goods coming back.
    std::unique_ptr<QWidget> back(makeForm(*app, docConfig("transfers").newForms[1].request, nullptr));
    EXPECT_EQ(titleOf(back.get()), "Return to Godam");
}

TEST_F(EntryOpenersTest, ChangeNoticeRereadsMastersAndKeepsTheInput) {
    // The opener returns a more general pointer; static_cast does not check the type, so the
    // opener must really make a PurchaseForm.
    std::unique_ptr<PurchaseForm> f(static_cast<PurchaseForm*>(openPurchaseForm(*app, std::nullopt)));
    f->show();
    // Kept to show below that the notice leaves this very widget in place, and not just its text.
    NumField* qty = f->lineWidgets()[0].qty;
    QTest::keyClicks(qty->input(), "7");
    EXPECT_TRUE(f->supplierPick()->options().isEmpty());
    const QString supplier = b->supplier("New Supplier");
    // The supplier was added behind the form's back, so the picker learns of it through this
    // notice.
    changeNotice();
    ASSERT_EQ(f->supplierPick()->options().size(), 1);
    EXPECT_EQ(f->supplierPick()->options()[0].first, supplier);
    EXPECT_EQ(f->lineWidgets()[0].qty, qty);
    EXPECT_EQ(qty->text(), "7");
    EXPECT_TRUE(f->isOpen());
}

}  // namespace

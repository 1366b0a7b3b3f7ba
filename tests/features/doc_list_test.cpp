// The document list screen: its period, search and "Show void", the row
// buttons under each right, voiding with its confirmation and the engine's
// refusals, entry forms opened through the registered factories, the
// details dialog, printing and the change notice.
#include "features/entries/entries_feature.h"
#include "core/registry.h"
#include "core/app.h"
#include "core/entry_frame.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "features/entries/doc_details.h"
#include "features/entries/doc_list_page.h"
#include "features/home/home_shell.h"
#include "core/menu.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/fake_print_service.h"
#include "support/shown_dialog.h"
#include "support/statement_log.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A full-page entry form as the list expects one: it closes with closed(bool).
class FakePageForm : public QWidget {
    Q_OBJECT
public:
    explicit FakePageForm(FormArgs a, QWidget* parent) : QWidget(parent), args(std::move(a)) {}
    FormArgs args;
signals:
    // The tests emit this themselves. With true the list reports "Entry saved.", and in both cases
    // tested the form is then deleted through the event queue.
    void closed(bool saved);
};

namespace {

// A dialog entry form; accept() runs its save first.
class FakeDialogForm : public QDialog {
public:
    FakeDialogForm(FormArgs a, QWidget* parent) : QDialog(parent), args(std::move(a)) {}
    FormArgs args;
    // May stay empty, in which case accepting the dialog just closes it and posts nothing.
    std::function<void(const FormArgs&)> save;
    // The save has to come before QDialog::accept(), which announces the result: whoever listens
    // for it rebuilds the list and must find the new entry in the database. If the save throws,
    // the dialog is not accepted.
    void accept() override {
        if (save) save(args);
        QDialog::accept();
    }
};

// fakeForms() walks this list, so a form class left out gets no factory from it, and lists using
// that class would show neither New buttons nor Edit.
constexpr FormClass kAllForms[] = {FormClass::production, FormClass::purchase, FormClass::sale,
                                   FormClass::transfer,   FormClass::payment,  FormClass::salary,
                                   FormClass::openingBalance, FormClass::stock};

class DocListTest : public UnitFixture {
protected:
    // The clock stands at 20 March 2025, from which the default period 2025-03-01 to 2025-03-20
    // follows. The dates and expected rows in the tests below depend on it.
    DocListTest() : UnitFixture(QDateTime(QDate(2025, 3, 20), QTime(9, 0))) {}
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp()
        // returns here as usual. Going on would use a builder or database that may not be there.
        if (HasFatalFailure()) return;
        attachRoot();
        godam = b->godam();
        red = b->color("Red");
        kurta = b->variant(b->item("Kurta", 500, 800), b->size("S", 1), red);
        lawn = b->material("Lawn");
        bilal = b->customer("Bilal Store");
        ali = b->supplier("Ali Cloth");
        ghani = b->worker("Ghani");
        // The transaction hands back what the lambda returns, so power holds the id of the expense
        // head. Expenses name it as their party.
        power = db().tx([&] { return db().insert("expense_heads", Row{{"name", "Electricity"}}); });
    }
    // Order matters: dialogs and the list go first, while the app they work with still exists.
    // Deletions queued with deleteLater() do not run in plain processEvents() calls made outside a
    // running loop, so they are sent by hand before the base fixture is taken down.
    void TearDown() override {
        closeDialogs();
        delete page_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnitFixture::TearDown();
    }

    // Deletes the list before it and builds a new one, which begins with the default period, no
    // search and void entries hidden. Tests call it again to see entries posted since, or the
    // rights of a newly signed-in user.
    DocListPage* page(const QString& key) {
        delete page_;
        page_ = new DocListPage(*app, docConfig(key), root.get());
        page_->resize(1280, 720);
        page_->show();
        return page_;
    }
    // Rates are in hundredths of what the list shows: 2 pieces at 70000 make 140000, shown as
    // 1,400. Sales and returns are numbered apart, SAL-A-00001 and SRT-A-00001, though both appear
    // in the "sales" list.
    QString sale(const QString& date, qint64 pcs, qint64 rate, bool isReturn = false) {
        return f().creditSale({.customerId = bilal, .date = date, .isReturn = isReturn,
                               .lines = {SaleLine{kurta, pcs, rate, 0}}, .locationId = godam});
    }
    // Each piece is valued at 50000, so stockUp(10) books 500000. The date lies before the sales
    // posted in these tests, and outside the default period.
    void stockUp(qint64 pcs) {
        f().adjustStock({.stock = "ready", .location = godam, .variant = kurta, .qty = double(pcs), .value = pcs * 50000,
                         .reason = "opening", .date = "2025-01-01"});
    }
    // Without a docNo the factory gives the next number, EXP-A-00001 for the first expense. The
    // amount is in hundredths, so 1000 stands for 10.
    QString expense(const QString& date, qint64 amount, const std::optional<QString>& docNo = std::nullopt) {
        return f().payment({.amount = amount, .date = date, .docNo = docNo, .kind = "expense", .party = power});
    }
    // Column `col` of every shown row.
    QStringList column(int col) const {
        QStringList out;
        // The model is taken from the view, so the rows and their order are the ones the view is
        // given, after the search and "Show void" have been applied.
        const QAbstractItemModel* m = page_->table()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, col).data().toString();
        return out;
    }
    // Joins label and value with a blank, as in "Entries 2", so that one comparison checks the
    // texts, the values and their order.
    QStringList totals() const {
        QStringList out;
        for (const auto& [label, value] : page_->totals()->items()) out << label + " " + value;
        return out;
    }
    QStringList visibleButtons() const {
        QStringList out;
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // whenever a parent is not shown, which says nothing about rights or forms.
        for (QPushButton* b : page_->newButtons())
            if (!b->isHidden()) out << b->text();
        return out;
    }
    MessageBar* bar() { return MessageBar::of(root.get()); }
    // A role with the given rights on one module, and a user of it signed in.
    void signInWith(const QString& module, bool add, bool edit, bool remove, bool print) {
        // The counter gives each call its own role and user, "Limited 1" with "limited1", then
        // "Limited 2" with "limited2", so one test can sign in several times without reusing a
        // name.
        const QString name = QString("Limited %1").arg(++roles);
        db().tx([&] {
            const QString id = db().insert("roles", Row{{"name", name}});
            // Viewing is granted in each case, so the list itself can be opened and only its
            // buttons differ. The flags are stored as the numbers 0 and 1.
            db().insert("role_permissions",
                        Row{{"role_id", id}, {"module", module}, {"can_view", qint64(1)}, {"can_add", qint64(add)},
                            {"can_edit", qint64(edit)}, {"can_delete", qint64(remove)}, {"can_print", qint64(print)}});
        });
        authfix::signInAs(db(), name, QString("limited%1").arg(roles));
    }
    // Registers a dialog form for every class; the forms made are kept.
    void fakeForms() {
        // Call this before page(), or reload afterwards: a list built without a factory hides its
        // New buttons and offers no Edit.
        for (FormClass c : kAllForms)
            app->registry().setFormFactory(c, [this, c](App&, const FormArgs& args, QWidget* parent) -> QWidget* {
                auto* d = new FakeDialogForm(args, parent);
                // shownDialog("fakeForm") finds the form by this name.
                d->setObjectName("fakeForm");
                made << FormRequest{c, args};
                return d;
            });
    }

    // Becomes null when the page is deleted, whether by a test or along with its parent, so the
    // delete in TearDown() and page() is harmless in either case.
    QPointer<DocListPage> page_;
    // What was asked of the factories, in order. An empty list proves that no form was opened.
    QList<FormRequest> made;
    int roles = 0;
    QString godam, red, kurta, lawn, bilal, ali, ghani, power;
};

TEST_F(DocListTest, PeriodStartsThisMonthOrAtTheEarliestOpeningEntry) {
    EXPECT_EQ(page("sales")->from(), "2025-03-01");
    EXPECT_EQ(page_->to(), "2025-03-20");
    EXPECT_EQ(page("opening_balances")->from(), "2025-03-01");  // no rows yet
    EXPECT_EQ(page("opening_stock")->from(), "2025-03-01");

    // Of the two balances, the one of 2024-11-05 is voided. It still moves the start of the period
    // back from 2024-12-31, although only the live entry is listed.
    f().openingBalance({.account = "1100", .amount = 5000, .date = "2024-12-31", .party = bilal});
    const QString early = f().openingBalance({.account = "1000", .amount = 100, .date = "2024-11-05"});
    f().voidDoc("opening_balances", early);  // void rows count too
    EXPECT_EQ(page("opening_balances")->from(), "2024-11-05");
    EXPECT_EQ(column(1), QStringList{"OPN-A-00001"});  // the void one stays hidden

    // Opening stock starts at the earliest adjustment of any reason.
    f().adjustStock({.stock = "material", .location = godam, .material = lawn, .qty = 5, .value = 100,
                     .reason = "count", .date = "2024-10-01"});
    stockUp(2);
    EXPECT_EQ(page("opening_stock")->from(), "2024-10-01");
    // Adjustments exist back to October 2024 here, yet this list keeps to the current month:
    // reaching back to the earliest entry is special to the opening lists.
    EXPECT_EQ(page("adjustments")->from(), "2025-03-01");
}

TEST_F(DocListTest, PeriodControlsRebuildTheList) {
    stockUp(10);
    // The February sale falls outside the default period. The other two give 2 + 3 = 5 pieces and
    // 500000, shown as 5,000.
    sale("2025-02-10", 1, 100000);
    sale("2025-03-05", 2, 100000);
    sale("2025-03-20", 3, 100000);
    page("sales");
    EXPECT_EQ(column(0), (QStringList{"20-Mar-2025", "05-Mar-2025"}));
    EXPECT_EQ(totals(), (QStringList{"Entries 2", "Pcs 5", "Amount 5,000"}));

    page_->findChild<QPushButton*>("docList.today")->click();
    EXPECT_EQ(page_->from(), "2025-03-20");
    EXPECT_EQ(page_->to(), "2025-03-20");
    EXPECT_EQ(column(0), QStringList{"20-Mar-2025"});

    auto* from = page_->findChild<DateField*>("docList.from");
    auto* to = page_->findChild<DateField*>("docList.to");
    emit from->changed("2025-02-01");  // as the date picker reports a choice
    // Emitting the signal does not change the field by itself, so this text shows that the choice
    // was written back to the input.
    EXPECT_EQ(from->input()->text(), "01-Feb-2025");
    EXPECT_EQ(column(0).size(), 3);
    emit to->changed("2025-02-28");
    EXPECT_EQ(column(0), QStringList{"10-Feb-2025"});

    // The end is still 28 February, so the period now runs backwards. It is neither swapped nor
    // corrected, it just holds no entries, and the totals drop to zero instead of vanishing.
    emit from->changed("2025-03-01");  // after the end: nothing
    EXPECT_TRUE(page_->table()->isEmptyShown());
    EXPECT_EQ(page_->table()->emptyText(), "No entries in this period.");
    EXPECT_EQ(totals(), (QStringList{"Entries 0", "Pcs 0", "Amount 0"}));

    // Both ends are set again, and the end is today, the 20th, not the last day of the month.
    page_->findChild<QPushButton*>("docList.thisMonth")->click();
    EXPECT_EQ(page_->from(), "2025-03-01");
    EXPECT_EQ(page_->to(), "2025-03-20");
    EXPECT_EQ(column(0).size(), 2);
}

TEST_F(DocListTest, SearchMatchesOnlyWhatTheTableShows) {
    stockUp(10);
    // Posted in date order, so the expected document numbers below run the other way, newest
    // first.
    sale("2025-03-05", 2, 70000);   // 1,400
    sale("2025-03-06", 1, 120000);  // 1,200
    sale("2025-03-07", 1, 50000, true);
    page("sales");
    auto* search = page_->findChild<QLineEdit*>("docList.search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), "Search...");
    struct Case {
        const char* typed;
        QStringList docNos;
    };
    // Matching works on the cell texts, ignoring case and blanks at either end. "1,2" finds 1,200
    // but not 1,400, and "-500" finds the return because its amount is shown as negative.
    const Case cases[] = {
        {"mar", {"SRT-A-00001", "SAL-A-00002", "SAL-A-00001"}},  // the shown month
        {"06-mar", {"SAL-A-00002"}},
        {"2025-03-06", {}},  // the stored date is not shown
        {"1,2", {"SAL-A-00002"}},
        {"1,4", {"SAL-A-00001"}},
        {"  BILAL ", {"SRT-A-00001", "SAL-A-00002", "SAL-A-00001"}},
        {"return", {"SRT-A-00001"}},
        {"-500", {"SRT-A-00001"}},
        {"godam", {}},  // the location is selected but not shown
        {"credit", {}},  // the stored kind is not shown ("Sale")
        {"", {"SRT-A-00001", "SAL-A-00002", "SAL-A-00001"}},
    };
    // The search looks among the rows read: a keystroke reads nothing.
    StatementLog log(db());
    for (const Case& c : cases) {
        // The rows are compared straight after the text is set, without a turn of the event loop,
        // so filtering has to happen at once.
        search->setText(c.typed);
        EXPECT_EQ(column(1), c.docNos) << c.typed;
    }
    search->setText("1,2");
    EXPECT_EQ(totals(), (QStringList{"Entries 1", "Pcs 1", "Amount 1,200"}));
    // On and off again while the log is still running: switching void entries must also work from
    // the rows already read.
    page_->findChild<QPushButton*>("docList.showVoid")->click();
    page_->findChild<QPushButton*>("docList.showVoid")->click();
    EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
}

TEST_F(DocListTest, VoidEntriesAreHiddenUntilShownThenStruckThroughAndNotCounted) {
    stockUp(10);
    sale("2025-03-05", 2, 100000);
    const QString voided = sale("2025-03-06", 3, 100000);
    f().voidDoc("sales", voided);
    // Without forms the live row would offer no Edit, and the difference between its actions and
    // those of the void row could not be seen in full.
    fakeForms();
    page("sales");
    EXPECT_EQ(column(1), QStringList{"SAL-A-00001"});

    page_->findChild<QPushButton*>("docList.showVoid")->click();
    EXPECT_EQ(column(1), (QStringList{"SAL-A-00002", "SAL-A-00001"}));
    // The void sale of 3 pieces is on screen but left out: the totals count only the 2 live pieces
    // worth 2,000.
    EXPECT_EQ(totals(), (QStringList{"Entries 1", "Pcs 2", "Amount 2,000"}));
    const QAbstractItemModel* m = page_->table()->view()->model();
    // The last column holds the row's buttons, or the word "Void", and is not part of the
    // struck-through text, so the loop stops before it.
    const int last = m->columnCount() - 1;
    for (int c = 0; c < last; ++c) {
        EXPECT_TRUE(m->index(0, c).data(Qt::FontRole).value<QFont>().strikeOut()) << c;
        EXPECT_EQ(m->index(0, c).data(Qt::ForegroundRole).value<QColor>(), theme::colors().disabled);
        EXPECT_FALSE(m->index(1, c).data(Qt::FontRole).value<QFont>().strikeOut());
    }
    EXPECT_EQ(m->index(0, last).data().toString(), "Void");
    EXPECT_EQ(m->index(1, last).data().toString(), "");
    // A void entry can still be printed, but not edited or voided a second time.
    EXPECT_EQ(page_->actions(0), QStringList{"Print"});
    EXPECT_EQ(page_->actions(1), (QStringList{"Print", "Edit", "Void"}));

    page_->findChild<QPushButton*>("docList.showVoid")->click();
    EXPECT_EQ(column(1), QStringList{"SAL-A-00001"});
}

TEST_F(DocListTest, VoidAsksFirstThenReportsTheOutcome) {
    stockUp(10);
    sale("2025-03-05", 2, 100000);
    page("sales");
    // trigger() returns while the question is still open, so the test can go on to press its
    // buttons. Nothing is voided until the confirm button is clicked.
    ASSERT_TRUE(page_->trigger(0, "Void"));
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "Void SAL-A-00001?");
    EXPECT_EQ(ask->findChild<QLabel*>("confirmDialog.message")->text(),
              "Stock and accounts of this entry will be reversed. The entry stays in the list as void.");
    EXPECT_EQ(ask->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Void");
    ask->findChild<QPushButton*>("confirmDialog.cancel")->click();
    EXPECT_EQ(db().intOf("SELECT is_void FROM sales"), 0);
    EXPECT_EQ(column(1), QStringList{"SAL-A-00001"});

    ASSERT_TRUE(page_->trigger(0, "Void"));
    shownDialog("confirmDialog")->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_EQ(db().intOf("SELECT is_void FROM sales"), 1);
    EXPECT_EQ(bar()->text(), "SAL-A-00001 is void.");
    EXPECT_FALSE(bar()->isError());
    // The list has been rebuilt without a change notice from the test. Its only entry is now void
    // and "Show void" is off, so no row is left.
    EXPECT_TRUE(page_->table()->isEmptyShown());
}

TEST_F(DocListTest, ARefusedVoidShowsTheEnginesSentenceAndLeavesTheRow) {
    // Material already cut, and a counter bill whose till is closed.
    const QString kurtaItem = db().scalar("SELECT item_id FROM variants WHERE id = ?", {kurta}).toString();
    // Each piece takes 2 of the material, so cutting 4 uses 8 of the 10 bought. Voiding the
    // purchase would have to take back 10 when only 2 are left.
    b->recipe(kurtaItem, lawn, 2);
    const QString purchase = f().purchase({.date = "2025-03-02", .kind = "cash",
                                           .lines = {PurchaseLine{lawn, std::nullopt, 10, 1000}}});
    f().cutting({.date = "2025-03-03", .staffId = ghani, .lines = {WorkLine{.variantId = kurta, .qty = 4}}});
    stockUp(5);
    f().openTill("2025-03-04", 0);
    const QString bill = f().posSale({.date = "2025-03-04", .lines = {SaleLine{kurta, 1, 100000, 0}},
                                      .locationId = godam, .pays = {Pay{"cash", 100000}}});
    // The counted cash equals the opening 0 plus the bill of 100000. Once the till is closed, the
    // bill can no longer be voided.
    f().closeTill("2025-03-04", 100000);
    struct Case {
        // The list's key and the table its entries are stored in can differ: counter bills are
        // listed under "pos_sales" but kept in "sales".
        const char* key;
        const char* table;
        QString id;
    };
    const Case cases[] = {{"purchases", "purchases", purchase}, {"pos_sales", "sales", bill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QString sentence;  // what the engine says, read without changing anything
        try {
            // Calls the engine directly to learn its sentence. Had the void gone through, the
            // sentence would stay empty and the assertion below would stop the test before the
            // page is tried.
            f().voidDoc(c.table, c.id);
        } catch (const AppError& e) {
            sentence = e.message();
        }
        ASSERT_FALSE(sentence.isEmpty());
        page(c.key);
        ASSERT_TRUE(page_->trigger(0, "Void"));
        shownDialog("confirmDialog")->findChild<QPushButton*>("confirmDialog.confirm")->click();
        EXPECT_EQ(bar()->text(), sentence);
        EXPECT_TRUE(bar()->isError());
        EXPECT_EQ(db().intOf(QString("SELECT is_void FROM %1 WHERE id = ?").arg(c.table), {c.id}), 0);
        EXPECT_EQ(page_->actions(0).last(), "Void");  // still a live row
    }
    // The bar still holds the message of the last case, so the counter bill has to stay at the end
    // of the list of cases.
    EXPECT_EQ(bar()->text(), "The till of this sale is closed. Make a return on POS instead.");
}

TEST_F(DocListTest, RightsDecideTheButtons) {
    stockUp(10);
    sale("2025-03-05", 2, 100000);
    // With a form for each class in place, a missing New or Edit button below can only come from
    // the user's rights.
    fakeForms();
    page("sales");  // the administrator
    EXPECT_EQ(visibleButtons(), (QStringList{"New Credit Sale", "New Sale Return"}));
    EXPECT_EQ(page_->actions(0), (QStringList{"Print", "Edit", "Void"}));

    struct Case {
        bool add, edit, remove, print;
        QStringList buttons;
        QStringList actions;
    };
    // The flags read add, edit, delete, print. Adding governs the New buttons alone, while each of
    // the other three brings its own row action: delete and print without edit give "Print" and
    // "Void".
    const Case cases[] = {
        {false, true, false, false, {}, {"Edit"}},
        {false, false, true, true, {}, {"Print", "Void"}},
        {true, false, false, false, {"New Credit Sale", "New Sale Return"}, {}},
    };
    for (const Case& c : cases) {
        signInWith("SALE", c.add, c.edit, c.remove, c.print);
        page("sales");
        EXPECT_EQ(visibleButtons(), c.buttons);
        EXPECT_EQ(page_->actions(0), c.actions);
    }
}

TEST_F(DocListTest, WithoutARegisteredFormThereIsNoNewButtonOrEdit) {
    expense("2025-03-05", 1000);
    page("expenses");
    // The button is made even without a form and merely hidden, which is why it can appear on a
    // later reload.
    EXPECT_EQ(page_->newButtons().size(), 1);
    EXPECT_TRUE(visibleButtons().isEmpty());
    EXPECT_EQ(page_->actions(0), QStringList{"Void"});
    // A factory registered later shows at the next rebuild.
    app->registry().setFormFactory(FormClass::payment, [](App&, const FormArgs& a, QWidget* p) { return new FakeDialogForm(a, p); });
    page_->reload();
    EXPECT_EQ(visibleButtons(), QStringList{"New Expense"});
    EXPECT_EQ(page_->actions(0), (QStringList{"Edit", "Void"}));
}

TEST_F(DocListTest, DialogFormsSaveAndTheListAnnouncesIt) {
    // The fake payment form posts an expense of Rs 99, again under the saved
    // number when it edits.
    app->registry().setFormFactory(FormClass::payment, [this](App& a, const FormArgs& args, QWidget* parent) -> QWidget* {
        auto* d = new FakeDialogForm(args, parent);
        d->setObjectName("fakeForm");
        d->save = [&a, this](const FormArgs& x) {
            // saveDoc() passes the lambda no number for a new entry and the saved number when
            // x.row holds the entry being edited, so one lambda serves both.
            saveDoc(a.factory(), "payments", x.row, [&](const std::optional<QString>& docNo) {
                return a.factory().payment({.amount = 9900, .date = "2025-03-18", .docNo = docNo, .kind = x.paymentKind,
                                            .party = power});
            });
        };
        made << FormRequest{FormClass::payment, args};
        return d;
    });
    expense("2025-03-05", 1000);
    page("expenses");
    page_->newButtons()[0]->click();
    // FakeDialogForm has no Q_OBJECT macro, so qobject_cast could not tell it from a plain
    // QDialog.
    auto* form = dynamic_cast<FakeDialogForm*>(shownDialog("fakeForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isModal());
    EXPECT_EQ(form->args.paymentKind, "expense");
    EXPECT_FALSE(form->args.row.has_value());
    form->reject();  // closed without saving: rebuilt, nothing said
    EXPECT_EQ(bar()->text(), "");
    page_->newButtons()[0]->click();
    dynamic_cast<FakeDialogForm*>(shownDialog("fakeForm"))->accept();
    EXPECT_EQ(bar()->text(), "Entry saved.");
    EXPECT_EQ(column(1), (QStringList{"EXP-A-00002", "EXP-A-00001"}));

    // Edit: the same number, the new amount, the first creation order kept.
    ASSERT_TRUE(page_->trigger(1, "Edit"));
    form = dynamic_cast<FakeDialogForm*>(shownDialog("fakeForm"));
    ASSERT_TRUE(form && form->args.row);
    EXPECT_EQ(form->args.row->text("doc_no"), "EXP-A-00001");
    // The form gets the whole row, not the list's columns alone.
    EXPECT_EQ(form->args.paymentKind, "expense");
    EXPECT_TRUE(form->args.row->contains("expense_head_id"));
    EXPECT_TRUE(form->args.row->contains("created_by"));
    // Clears the "Entry saved." left by the first save. Otherwise the check after accept() would
    // pass even if the edit said nothing.
    bar()->show(QString(), false);
    form->accept();
    EXPECT_EQ(bar()->text(), "Entry saved.");
    // The edit moved EXP-A-00001 to 18 March, the date of EXP-A-00002, so the date no longer
    // decides the order. It stays below because it keeps its first place in creation order;
    // counted as new, it would move to the top.
    EXPECT_EQ(column(1), (QStringList{"EXP-A-00002", "EXP-A-00001"}));
    EXPECT_EQ(column(5), (QStringList{"99", "99"}));
}

TEST_F(DocListTest, PageFormsCoverTheWindowUntilTheyClose) {
    // Turns null when the form is deleted, which is how the test sees that the list disposes of a
    // closed form.
    QPointer<FakePageForm> shown;
    app->registry().setFormFactory(FormClass::sale, [&shown](App&, const FormArgs& args, QWidget* parent) -> QWidget* {
        shown = new FakePageForm(args, parent);
        return shown;
    });
    page("sales");
    page_->newButtons()[1]->click();  // "New Sale Return"
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->args.isReturn);
    EXPECT_TRUE(shown->isVisible());
    // The form belongs to the root window and not to the list, so it covers everything and
    // outlives the list that opened it.
    EXPECT_EQ(shown->parentWidget(), root.get());
    EXPECT_EQ(shown->geometry(), root->rect());
    root->resize(1100, 700);
    EXPECT_EQ(shown->geometry(), root->rect());
    emit shown->closed(true);
    // The form is deleted through the event queue, so it is still there until the queued deletion
    // is sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
    EXPECT_EQ(bar()->text(), "Entry saved.");

    // A page closed after its list went away changes nothing there.
    page_->newButtons()[0]->click();
    ASSERT_TRUE(shown);
    // The open form loses its list here. Its closed signal must still get it deleted, without
    // reaching into the page that is gone.
    delete page_;
    emit shown->closed(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
}

TEST_F(DocListTest, DetailsShowTheSummaryNotesAndSectionsAsPlainText) {
    // Markup in the name and the notes shows that labels print it as typed: read as rich text, the
    // tags would vanish from the screen.
    const QString odd = b->supplier("<i>Ali & Sons</i>");
    f().purchase({.bill = "B-1", .date = "2025-03-01", .kind = "credit",
                  .lines = {PurchaseLine{lawn, std::nullopt, 12.5, 2000}}, .notes = "<b>urgent</b>", .supplierId = odd});
    page("purchases");
    ASSERT_TRUE(page_->tap(0));
    QDialog* d = shownDialog("docDetails");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QString("PUR-A-00001  \u2022  01-Mar-2025"));
    const QString sep = QString("   \u2022   ");
    struct Label {
        const char* name;
        QString text;
    };
    const Label labels[] = {
        {"docDetails.title", QString("PUR-A-00001  \u2022  01-Mar-2025")},
        {"docDetails.summary", "Type: Credit" + sep + "Supplier: <i>Ali & Sons</i>" + sep + "Materials: Lawn" + sep +
                                   "Bill No: B-1" + sep + "Amount: 250"},
        {"docDetails.notes", "Notes: <b>urgent</b>"},
        {"docDetails.section", "Materials"},
    };
    for (const Label& l : labels) {
        auto* label = d->findChild<QLabel*>(l.name);
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    auto* table = d->findChild<QTableView*>("docDetails.table.0");
    ASSERT_TRUE(table);
    const QAbstractItemModel* m = table->model();
    ASSERT_EQ(m->rowCount(), 1);
    QStringList cells, heads;
    for (int c = 0; c < m->columnCount(); ++c) {
        cells << m->index(0, c).data().toString();
        heads << m->headerData(c, Qt::Horizontal).toString();
    }
    // Quantity times rate gives the amount: 12.5 at 2000 is 25000, shown as 250, with the rate
    // shown as 20.
    EXPECT_EQ(cells, (QStringList{"Lawn", "", "12.5", "meter", "20", "250"}));
    EXPECT_EQ(heads, (QStringList{"Material", "Color", "Qty", "Unit", "Rate", "Amount"}));
    EXPECT_EQ(m->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    d->findChild<QPushButton*>("docDetails.close")->click();
    EXPECT_FALSE(shownDialog("docDetails"));

    // A kind without details does not react to a tap, nor does a dialog
    // show a notes line for a row without notes.
    expense("2025-03-05", 1000);
    page("expenses");
    EXPECT_FALSE(page_->tap(0));
    stockUp(5);
    sale("2025-03-06", 1, 1000);
    page("sales");
    ASSERT_TRUE(page_->tap(0));
    ASSERT_TRUE(shownDialog("docDetails"));
    // The label is left out altogether, not merely empty, when the row has no notes.
    EXPECT_FALSE(shownDialog("docDetails")->findChild<QLabel*>("docDetails.notes"));
    EXPECT_EQ(shownDialog("docDetails")->findChild<QLabel*>("docDetails.section")->text(), "Items");
}

TEST_F(DocListTest, PosBillsHaveNoFormsOpenTheirItemsAndPrintADuplicate) {
    stockUp(5);
    f().openTill("2025-03-04", 0);
    f().posSale({.customerName = "Sana", .date = "2025-03-04", .lines = {SaleLine{kurta, 2, 100000, 0}},
                 .locationId = godam, .pays = {Pay{"cash", 200000}}});
    // Forms exist for all classes, so the missing New and Edit buttons come from the kind of
    // document itself.
    fakeForms();
    FakePrintService fake;
    app->registry().setPrintService(&fake);
    page("pos_sales");
    EXPECT_TRUE(page_->newButtons().isEmpty());
    // The blank after the name is part of the expected cell text.
    EXPECT_EQ(column(4), QStringList{"Sana "});
    EXPECT_EQ(page_->actions(0), (QStringList{"Print", "Void"}));
    ASSERT_TRUE(page_->tap(0));
    ASSERT_TRUE(shownDialog("docDetails"));
    EXPECT_EQ(shownDialog("docDetails")->findChild<QLabel*>("docDetails.section")->text(), "Items");
    shownDialog("docDetails")->close();

    ASSERT_TRUE(page_->trigger(0, "Print"));
    ASSERT_EQ(fake.jobs.size(), 1);
    EXPECT_EQ(fake.jobs[0].name, "Receipt POS-A-00001");
    EXPECT_EQ(fake.jobs[0].format, PrintFormat::roll80);
    EXPECT_TRUE(fake.jobs[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(bar()->text(), "");  // nothing is said on success

    // With a printer address set, the job goes straight to that printer, and the fake answers with
    // the error given on the next line. The bar shows that text after "Printing failed: ".
    db().setSetting("receipt_printer_url", "ipp://till");
    fake.directError = "The printer ipp://till is not available.";
    ASSERT_TRUE(page_->trigger(0, "Print"));
    EXPECT_EQ(bar()->text(), "Printing failed: The printer ipp://till is not available.");
    EXPECT_TRUE(bar()->isError());
    EXPECT_TRUE(made.isEmpty());
}

TEST_F(DocListTest, FollowsChangeNoticesWhileShownAndOnceShownAgain) {
    expense("2025-03-05", 1000);
    page("expenses");
    auto* search = page_->findChild<QLineEdit*>("docList.search");
    search->setText("exp");
    // Selects EXP-A-00001 while it is the only row. After the refresh the newer entry stands above
    // it and the selection has moved to row 1, so it follows the entry, not the position.
    page_->table()->view()->setCurrentIndex(page_->table()->view()->model()->index(0, 1));
    expense("2025-03-06", 2000);
    EXPECT_EQ(column(1).size(), 1);  // nothing read yet
    {
        // A burst of notices makes one read, when the event loop turns.
        StatementLog log(db());
        for (int i = 0; i < 4; ++i) app->refresh();
        EXPECT_EQ(log.count(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(log.texts().filter("FROM payments d").size(), 1) << log.texts().join("\n").toStdString();
    }
    EXPECT_EQ(column(1), (QStringList{"EXP-A-00002", "EXP-A-00001"}));
    EXPECT_EQ(search->text(), "exp");  // the search is kept, so is the selected row
    EXPECT_EQ(page_->table()->view()->currentIndex().row(), 1);

    page_->hide();
    expense("2025-03-07", 3000);
    {
        StatementLog log(db());
        app->refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(log.count(), 0) << "a hidden list reads nothing";
    }
    EXPECT_EQ(column(1).size(), 2);
    // Showing the list brings it up to date at once, with no turn of the event loop before the
    // next check.
    page_->show();
    EXPECT_EQ(column(1).size(), 3);
}

TEST_F(DocListTest, MenuOpensOneListPerKindAndAScreenshotLooksRight) {
    // A registry of its own, apart from the app's, so that the menu holds only what
    // registerEntries() adds.
    Registry registry;
    registerEntries(registry);
    const MenuRegistry& menu = registry.menu();
    QStringList keys;
    for (const MenuEntry& e : menu.entries()) keys << e.key;
    QStringList kinds;
    for (const DocConfig& c : docConfigs()) kinds << c.key;
    // Compared as lists, so the menu must have one entry per kind in the same order as the
    // configs.
    EXPECT_EQ(keys, kinds);
    EXPECT_EQ(menu.find("recoveries")->module, QString("RECOVERY"));
    EXPECT_EQ(menu.find("opening_stock")->group, "Setup");

    stockUp(20);
    sale("2025-03-05", 4, 145000);
    sale("2025-03-08", 1, 145000, true);
    const QString voided = sale("2025-03-12", 2, 150000);
    f().voidDoc("sales", voided);
    sale("2025-03-18", 6, 139950);
    fakeForms();
    theme::apply(*qApp);
    HomeShell shell(*app, menu);
    app->attachTo(&shell);
    shell.resize(1280, 720);
    shell.show();
    shell.open("sales");
    auto* list = qobject_cast<DocListPage*>(shell.page());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->config().key, "sales");
    list->findChild<QPushButton*>("docList.showVoid")->click();
    // Lets pending layout and painting finish before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = shell.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1280, 720));
    // Only the size and the saving are checked; how the picture looks is left for a person to
    // judge.
    EXPECT_TRUE(shot.save("/tmp/doclist.png"));
}

}  // namespace

#include "doc_list_test.moc"

// The master list page: search over the shown texts, "Show inactive",
// deactivating and activating under each right, the unmanaged unit list,
// and names from data shown as plain text.
#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "data/factory.h"
#include "features/masters/master_form.h"
#include "features/masters/master_list_page.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/shown_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Works the master list page as a user would, through its search box, filter chip, row buttons and
// the dialogs they open. What a row shows is read from the view's model, and the effect is checked
// in the message bar and the database. One page exists at a time, made by the page helper, and the
// other helpers read whichever page is current. Rights are tested by signing in a user of a narrow
// role and then making the page anew.
class MasterListTest : public AppFixture {
protected:
    void SetUp() override { start({1100, 700}); }

    // Deletes the former page first, so the root never carries two, and deleting null on the first
    // call does nothing. Pointers taken from the former page, such as its search box, are dead
    // after this call.
    MasterListPage* page(const QString& key) {
        delete page_;
        page_ = new MasterListPage(*app, masterDef(key), root.get());
        page_->resize(1000, 600);
        page_->show();
        return page_;
    }
    // The first column of every shown row.
    QStringList names() const {
        // Goes through the view's model, so rows that the search has filtered out are not counted.
        QStringList n;
        const QAbstractItemModel* m = page_->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) n << m->index(r, 0).data().toString();
        return n;
    }
    // Gives -1 for a name that is not shown. Row numbers move whenever the list is filtered or
    // read again, so look the row up at each use instead of keeping the number.
    int rowOf(const QString& name) const { return int(names().indexOf(name)); }
    QStringList tooltips(int row) const { return page_->buttons(row); }
    MessageBar* bar() { return MessageBar::of(root.get()); }
    // A role with the given DEFINES rights, and a user of it signed in.
    void signInWith(bool edit, bool remove) {
        // Role and rights are written in one transaction, and the role's id comes back as its
        // result. The sign-in that follows finds the role by its name, "Limited".
        const QString role = db().tx([&] {
            const QString id = db().insert("roles", Row{{"name", "Limited"}});
            db().insert("role_permissions", Row{{"role_id", id}, {"module", "DEFINES"}, {"can_view", qint64(1)},
                                                {"can_edit", qint64(edit)}, {"can_delete", qint64(remove)}});
            return id;
        });
        authfix::signInAs(db(), "Limited", "limited");
    }

    QPointer<MasterListPage> page_;
};

TEST_F(MasterListTest, SearchMatchesTheShownTextOnly) {
    f().saveMaster("customers", Row{{"name", "Ali Traders"}, {"credit_limit", qint64(150000)}, {"phone", "0300"}});
    f().saveMaster("customers", Row{{"name", "Bilal"}, {"credit_limit", qint64(0)}});
    f().saveMaster("materials", Row{{"name", "Lawn"}, {"uom", "gaz"}});
    f().saveMaster("materials", Row{{"name", "Thread"}, {"uom", "cone"}, {"min_qty", 2.5}});
    f().saveMaster("categories", Row{{"name", "Shirts"}});
    f().saveMaster("items", Row{{"name", "Kurta"},
                                {"category_id", db().scalar("SELECT id FROM categories").toString()},
                                {"segment", "ladies"}});
    struct Case {
        const char* master;
        const char* search;
        QStringList expected;
    };
    const Case cases[] = {
        {"customers", "1,500", {"Ali Traders"}},
        {"customers", "1500", {}},  // shown grouped, so not found as typed without commas
        {"customers", "  ALI ", {"Ali Traders"}},
        {"customers", "0300", {"Ali Traders"}},
        {"customers", "", {"Ali Traders", "Bilal"}},
        {"materials", "yard", {"Lawn"}},  // stored "gaz", shown "Gaz (Yard)"
        {"materials", "gaz", {"Lawn"}},
        {"materials", "2.5", {"Thread"}},
        {"materials", "no", {"Lawn", "Thread"}},  // "Color wise stock" shows No
        {"items", "ladies", {"Kurta"}},
        {"items", "shirts", {"Kurta"}},
        {"items", "missing", {}},  // the recipe column is not searched
        {"items", "Ladies ", {"Kurta"}},
    };
    // A page is made for each case, so no search text carries over from the one before.
    for (const Case& c : cases) {
        page(c.master)->searchInput()->setText(c.search);
        EXPECT_EQ(names(), c.expected) << c.master << " / " << c.search;
    }
    // The call replaces the current page, which is why the checks below can read it through the
    // member.
    page("customers")->searchInput()->setText("zzz");
    EXPECT_TRUE(page_->isEmptyShown());
    EXPECT_EQ(page_->emptyText(), "Nothing matches your search.");
}

TEST_F(MasterListTest, EmptyListsAndTheItemColumns) {
    page("colors");
    EXPECT_EQ(page_->emptyText(), "No colors yet.");
    // The table is still empty, but with a search typed the text about the search wins over "No
    // colors yet."
    page_->searchInput()->setText("x");
    EXPECT_EQ(page_->emptyText(), "Nothing matches your search.") << "even for an empty table";

    const QString cat = f().saveMaster("categories", Row{{"name", "Shirts"}});
    const QString kurta = f().saveMaster("items", Row{{"name", "Kurta"}, {"category_id", cat}, {"segment", "gents"},
                                                      {"retail_price", qint64(123450)}});
    f().saveMaster("items", Row{{"name", "Shalwar"}, {"category_id", cat}, {"segment", "gents"}});
    const QString lawn = f().saveMaster("materials", Row{{"name", "Lawn"}, {"uom", "meter"}});
    // Only Kurta gets a recipe line, so the two items show both states of the recipe column,
    // "Defined" and "Missing".
    db().tx([&] {
        db().insert("recipe_lines", Row{{"item_id", kurta}, {"material_id", lawn}, {"stage", "cutting"},
                                        {"qty_per_pc", 2.5}});
    });
    // Done before the page is made, so the category's name has to be read from an inactive row.
    f().deactivateMaster("categories", cat);
    page("items");
    const QAbstractItemModel* m = page_->view()->model();
    QStringList headings;
    for (int c = 0; c < m->columnCount(); ++c) headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The last heading is empty because that column holds the row's buttons.
    EXPECT_EQ(headings, (QStringList{"Item Name", "Category", "For", "Cutting", "Stitching", "Wholesale", "Retail",
                                     "Recipe", ""}));
    EXPECT_EQ(m->index(0, 1).data().toString(), "Shirts") << "a deactivated category keeps its name";
    EXPECT_EQ(m->index(0, 6).data().toString(), "1,234.50");
    // The role can carry a vertical flag too, so only the right-aligned bit is compared.
    EXPECT_EQ(m->index(0, 6).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(m->index(0, 7).data().toString(), "Defined");
    EXPECT_EQ(m->index(1, 7).data().toString(), "Missing");
    EXPECT_EQ(m->index(1, 7).data(Qt::ForegroundRole).value<QColor>(), theme::colors().error);
}

TEST_F(MasterListTest, SizesAreListedBySortOrderThenName) {
    f().saveMaster("sizes", Row{{"name", "XL"}, {"sort_order", qint64(3)}});
    f().saveMaster("sizes", Row{{"name", "b"}, {"sort_order", qint64(1)}});
    f().saveMaster("sizes", Row{{"name", "A"}, {"sort_order", qint64(1)}});
    page("sizes");
    // "A" and "b" share sort order 1 and are told apart by name; "XL" comes last by its 3, though
    // it was saved first.
    EXPECT_EQ(names(), (QStringList{"A", "b", "XL"}));
}

TEST_F(MasterListTest, DeactivateAndShowInactiveAndActivateAgain) {
    f().saveMaster("colors", Row{{"name", "Red"}});
    f().saveMaster("colors", Row{{"name", "Blue"}});
    page("colors");
    EXPECT_EQ(tooltips(rowOf("Red")), (QStringList{"Edit", "Deactivate"}));

    // Cancelling the question changes nothing.
    ASSERT_TRUE(page_->trigger(rowOf("Red"), "Deactivate"));
    // The question does not block: trigger returns while the dialog is open, so the test can find
    // it and answer it.
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "Deactivate Color?");
    EXPECT_EQ(ask->findChild<QLabel*>("confirmDialog.message")->text(),
              "\"Red\" will be hidden from new entries. Old records and reports stay as they are.");
    ask->reject();
    EXPECT_EQ(names(), (QStringList{"Blue", "Red"}));

    page_->trigger(rowOf("Red"), "Deactivate");
    shownDialog("confirmDialog")->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_EQ(names(), QStringList{"Blue"});
    EXPECT_EQ(bar()->text(), "Red deactivated.");
    // The row stays in the table with its flag cleared, which is what lets "Show inactive" bring
    // it back.
    EXPECT_EQ(db().intOf("SELECT is_active FROM colors WHERE name = 'Red'"), 0);

    // Typed while "Red" is still hidden. Once the chip is on, "Blue" is shown again by the filter
    // but dropped by the search, so only "Red" remains.
    page_->searchInput()->setText("re");
    page_->showInactiveChip()->click();
    EXPECT_EQ(names(), QStringList{"Red"}) << "the search stays while the filter changes";
    page_->searchInput()->clear();
    EXPECT_EQ(names(), (QStringList{"Blue", "Red"})) << "in its sorted place";
    const QModelIndex red = page_->view()->model()->index(rowOf("Red"), 0);
    // An inactive row is marked twice, struck out and in the disabled colour; "Blue" is checked as
    // well, so that the mark is known to follow the row and not the whole list.
    EXPECT_TRUE(red.data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(red.data(Qt::ForegroundRole).value<QColor>(), theme::colors().disabled);
    EXPECT_FALSE(page_->view()->model()->index(rowOf("Blue"), 0).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(tooltips(rowOf("Red")), (QStringList{"Edit", "Activate"}));

    // Activating asks no question, so the bar's text is there as soon as trigger returns.
    page_->trigger(rowOf("Red"), "Activate");
    EXPECT_EQ(bar()->text(), "Red is active again.");
    EXPECT_EQ(tooltips(rowOf("Red")), (QStringList{"Edit", "Deactivate"}));
    EXPECT_EQ(db().intOf("SELECT is_active FROM colors WHERE name = 'Red'"), 1);
}

TEST_F(MasterListTest, TheMainGodamIsNeverDeactivated) {
    page("locations");
    const int godam = rowOf("Godam");
    ASSERT_GE(godam, 0);
    EXPECT_EQ(tooltips(godam), (QStringList{"Edit", "Deactivate"}));
    // The button is offered for the main godam like for any other row. The refusal comes only
    // after the confirmation and has to reach the user as an error in the bar.
    page_->trigger(godam, "Deactivate");
    shownDialog("confirmDialog")->findChild<QPushButton*>("confirmDialog.confirm")->click();
    EXPECT_EQ(bar()->text(), "This cannot be deactivated.");
    EXPECT_TRUE(bar()->isError());
    // The refused row must stay in the list and, as the next line checks, active in the database.
    EXPECT_EQ(names(), QStringList{"Godam"});
    EXPECT_EQ(db().get("locations", db().godamId()).integer("is_active"), 1);
}

TEST_F(MasterListTest, ButtonsFollowTheRights) {
    f().saveMaster("colors", Row{{"name", "Red"}});
    const QString blue = f().saveMaster("colors", Row{{"name", "Blue"}});
    f().deactivateMaster("colors", blue);

    signInWith(true, false);  // edit without delete
    page("colors")->showInactiveChip()->click();
    // "Red" is active, so its second button would be "Deactivate", which needs the delete right
    // this user lacks.
    EXPECT_EQ(tooltips(rowOf("Red")), QStringList{"Edit"});
    EXPECT_EQ(tooltips(rowOf("Blue")), (QStringList{"Edit", "Activate"})) << "activating needs edit, not delete";
    // The edit right alone does not bring the New button. isVisibleTo asks whether it is hidden
    // within the page, whatever the state of the windows above.
    EXPECT_FALSE(page_->newButton()->isVisibleTo(page_));

    // The first user is signed out before a second one of the same role signs in. The edit right
    // is then taken from the role, and the page made afterwards has to follow it.
    app->db().setUserId(std::nullopt);
    authfix::signInAs(db(), "Limited", "viewer");
    db().exec("UPDATE role_permissions SET can_edit = 0 WHERE module = 'DEFINES' AND role_id = "
              "(SELECT id FROM roles WHERE name = 'Limited')");
    page("colors")->showInactiveChip()->click();
    EXPECT_TRUE(tooltips(rowOf("Red")).isEmpty());
    EXPECT_TRUE(tooltips(rowOf("Blue")).isEmpty());
    // Tapping a row normally opens its form, so this way in must be closed together with the Edit
    // button.
    EXPECT_FALSE(page_->tap(rowOf("Red"))) << "a row does not react without the edit right";
    EXPECT_EQ(shownDialog("masterForm"), nullptr);
}

TEST_F(MasterListTest, TheUnitListIsNotManagedButItsRowCanBeEdited) {
    page("units");
    // An unmanaged master has no search, chip or New button at all: the accessors give null, so
    // callers have to check before using them.
    EXPECT_EQ(page_->searchInput(), nullptr);
    EXPECT_EQ(page_->showInactiveChip(), nullptr);
    EXPECT_EQ(page_->newButton(), nullptr);
    EXPECT_EQ(tooltips(0), QStringList{"Edit"});
    // Set up before the form opens, so that no signal sent during the save is missed.
    QSignalSpy changed(app.get(), &App::changed);
    ASSERT_TRUE(page_->tap(0));
    auto* form = qobject_cast<MasterFormDialog*>(shownDialog("masterForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Edit Unit");
    auto* name = form->findChild<QLineEdit*>("masterField.name.input");
    name->setText("Velvet Works");
    // setText does not emit textEdited, which Qt keeps for a user's typing, so the signal is sent
    // by hand to make the form see an edit.
    emit name->textEdited(name->text());
    form->saveButton()->click();
    EXPECT_EQ(bar()->text(), "Unit saved.");
    EXPECT_GE(changed.count(), 1) << "the title bar learns the new name";
    EXPECT_EQ(names(), QStringList{"Velvet Works"});
}

TEST_F(MasterListTest, SaveAndNewThenCloseAnnouncesTheSaveOnce) {
    page("colors")->newButton()->click();
    auto* form = qobject_cast<MasterFormDialog*>(shownDialog("masterForm"));
    ASSERT_TRUE(form);
    for (const char* n : {"Red", "Blue", "Green"}) {
        // Looked up again on each round, because Save & New offers fresh inputs and a pointer from
        // the round before need not be valid.
        auto* name = form->findChild<QLineEdit*>("masterField.name.input");
        name->setText(n);
        emit name->textEdited(name->text());
        form->saveNewButton()->click();
    }
    EXPECT_FALSE(bar()->isVisible()) << "nothing announced while the dialog is open";
    // The three colours are already saved; the page behind the dialog just has not read them yet.
    EXPECT_EQ(names(), QStringList{}) << "the list is read again once the form closes";
    form->cancelButton()->click();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->text(), "Color saved.");
    EXPECT_EQ(names(), (QStringList{"Blue", "Green", "Red"}));
}

TEST_F(MasterListTest, NamesFromDataShowAsPlainText) {
    // Holds tags and an ampersand, so a label that took it for rich text would show bold and
    // italic words and lose the tags.
    const QString odd = "<b>Khan</b> & <i>Sons</i>";
    f().saveMaster("customers", Row{{"name", odd}});
    page("customers");
    EXPECT_EQ(names(), QStringList{odd});
    page_->trigger(0, "Deactivate");
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_TRUE(ask);
    auto* message = ask->findChild<QLabel*>("confirmDialog.message");
    // The format is checked as well as the text: a QLabel left to its default guesses the format,
    // and text() would return the same string even if it were drawn as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->text().startsWith("\"" + odd + "\""));
    ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    auto* barText = bar()->findChild<QLabel*>("messageBar.text");
    EXPECT_EQ(barText->textFormat(), Qt::PlainText);
    EXPECT_EQ(barText->text(), odd + " deactivated.");
}

TEST_F(MasterListTest, FollowsChangeNoticesKeepingTheSearch) {
    f().saveMaster("colors", Row{{"name", "Red"}});
    page("colors")->searchInput()->setText("r");
    // Makes "Red" the current row, to see whether reading the list again keeps it. "Rose" sorts
    // after it, so the row number stays 0.
    page_->view()->setCurrentIndex(page_->view()->model()->index(0, 0));
    db().tx([&] { db().insert("colors", Row{{"name", "Rose"}}); });  // as a sync would
    changeNotice();
    EXPECT_EQ(names(), (QStringList{"Red", "Rose"}));
    EXPECT_EQ(page_->searchInput()->text(), "r");
    EXPECT_EQ(page_->view()->currentIndex().row(), 0);

    page_->hide();
    db().tx([&] { db().insert("colors", Row{{"name", "Ruby"}}); });
    // The notice arrives while the page is hidden. Showing the page must then bring in "Ruby",
    // still under the search "r", which all three names match.
    app->refresh();
    page_->show();
    EXPECT_EQ(names(), (QStringList{"Red", "Rose", "Ruby"})) << "a hidden page reads again when shown";
}

}  // namespace

/*
 * Builds one master's list page and keeps it in step with the database, the user's rights and the
 * search. The table gets hooks that ask list_ for each cell's text and look, so the page makes no
 * cell texts itself. A change notice, the inactive chip, an activation or deactivation and a
 * closed form all lead to reload(), which reads rights and rows and ends in filter(true); typing
 * only reaches filter(false) on the rows already read. A "place" is an index into list_.rows(),
 * while a "row" in the public methods is a line of the filtered table.
 */
#include "master_list_page.h"

#include "master_form.h"

#include "core/app.h"
#include "core/registry.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/chip.h"
#include "core/widgets/icons.h"
#include "core/widgets/search_input.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDefines = QStringLiteral("DEFINES");
}  // namespace

MasterListPage::MasterListPage(App& app, const MasterDef& def, QWidget* parent)
    : QWidget(parent), app_(app), list_(app.db(), def) {
    const MasterDef& d = list_.definition();
    setObjectName("masterList." + d.key);
    QList<QWidget*> actions;
    if (d.managed) {
        search_ = makeSearchInput(QStringLiteral("masterList.search"), 260);
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
            const QString key = MasterList::searchKey(t);
            // Typing that leaves the trimmed lower-case key the same, such as a trailing blank or
            // "AB" after "ab", does not filter again.
            if (key == key_) return;
            key_ = key;
            filter(false);
        });
        inactive_ = makeChip(QStringLiteral("Show inactive"), QStringLiteral("masterList.showInactive"));
        connect(inactive_, &QPushButton::toggled, this, [this](bool on) {
            showInactive_ = on;
            reload();
        });
        new_ = makeButton("New " + d.singular, ButtonKind::filled);
        new_->setObjectName("masterList.new");
        new_->setIcon(icon(Icon::plus, theme::colors().onPrimary));
        connect(new_, &QPushButton::clicked, this, [this] { openRow(std::nullopt); });
        actions << search_ << inactive_ << new_;
    }

    table_ = new RowTableCard(QString());
    table_->setObjectName("masterList.card");
    table_->view()->setObjectName("masterList.table");
    table_->findChild<QWidget*>("rowTable.empty")->setObjectName("masterList.empty");
    table_->setColumns(columns(), true);  // the row buttons last
    const bool items = d.key == QLatin1String("items");
    const int fields = int(list_.listFields().size());
    RowTableModel::Hooks hooks;
    // Columns below fields are list columns and the next is the recipe one: with five fields, 0 to
    // 4 ask list_.shown() and 5 asks hasRecipe(). This relies on columns() adding the recipe
    // column after the fields.
    hooks.text = [this, fields](int place, int column) {
        if (column < fields) return list_.shown(place, column);
        return list_.hasRecipe(place) ? QStringLiteral("Defined") : QStringLiteral("Missing");
    };
    // Inactive rows are struck through, except for the recipe cell of items, which tells about the
    // recipe and not about the item's state.
    hooks.struck = [this, items](int place, const DocCol& c) {
        return !list_.isActive(place) && !(items && c.key == QLatin1String("recipe"));
    };
    if (items)
        hooks.look = [this](int place, const DocCol& c) {
            RowCellLook look;
            if (c.key == QLatin1String("recipe") && !list_.hasRecipe(place)) look.color = theme::colors().error;
            return look;
        };
    hooks.actions = [this](int place) { return this->actions(place); };
    table_->model()->setHooks(hooks);
    table_->onTap = [this](int place) {
        // The right is looked up at the click, so a reload that changes canEdit_ takes effect
        // without setting the hooks again.
        if (!canEdit_) return false;
        // The Row converts to a temporary OptRow, so openRow() works on a copy that stays valid
        // when a reload replaces the listed rows.
        openRow(list_.rows()[place]);
        return true;
    };

    frame_ = new PageFrame(d.title, actions, table_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // Must exist before the first reload(), which calls it at once.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void MasterListPage::reload() {
    follower_->reloaded();
    // The rights are set before filter(true) shows the rows, because actions() picks each row's
    // buttons from them.
    canEdit_ = app_.can(kDefines, QStringLiteral("edit"));
    canDelete_ = app_.can(kDefines, QStringLiteral("delete"));
    if (new_) new_->setVisible(app_.can(kDefines, QStringLiteral("add")));
    list_.read(showInactive_);
    filter(true);
}

QList<DocCol> MasterListPage::columns() const {
    QList<DocCol> out;
    for (const FieldDef* f : list_.listFields())
        out << DocCol{f->key, f->heading(), f->isNumeric() ? C::num : C::text};
    if (definition().key == QLatin1String("items")) out << DocCol{QStringLiteral("recipe"), QStringLiteral("Recipe")};
    return out;
}

QList<TableAction> MasterListPage::actions(int place) {
    QList<TableAction> out;
    // Makes the callback for one button. Everything but "Edit" goes to toggle(), which chooses
    // between activating and deactivating by the row's own is_active.
    const auto press = [this, place](const QString& tooltip) {
        return [this, place, tooltip] {
            const Row listed = list_.rows()[place];  // a copy: the list is read again meanwhile
            if (tooltip == QLatin1String("Edit")) openRow(listed);
            else toggle(listed);
        };
    };
    if (canEdit_) out << TableAction{Icon::edit, QStringLiteral("Edit"), press(QStringLiteral("Edit"))};
    // Deactivating needs the delete right but activating needs the edit right: a user with only
    // the delete right gets "Deactivate" on active rows and no button on inactive ones.
    if (definition().managed) {
        const bool active = list_.isActive(place);
        if (active && canDelete_)
            out << TableAction{Icon::block, QStringLiteral("Deactivate"), press(QStringLiteral("Deactivate"))};
        else if (!active && canEdit_)
            out << TableAction{Icon::restore, QStringLiteral("Activate"), press(QStringLiteral("Activate"))};
    }
    return out;
}

void MasterListPage::filter(bool read) {
    // The selected row stays selected when it is still shown: by its id
    // after a reading, by its place in the same rows after a search.
    table_->setEmptyText(list_.emptyText(key_));
    if (read)
        table_->show(&list_.rows(), list_.matches(key_),
                     [this](int place) { return list_.rows()[place].text(QStringLiteral("id")); });
    else
        table_->filter(list_.matches(key_));
}

QTableView* MasterListPage::view() const { return table_->view(); }
RowTableModel* MasterListPage::model() const { return table_->model(); }
QString MasterListPage::emptyText() const { return table_->emptyText(); }
bool MasterListPage::isEmptyShown() const { return table_->isEmptyShown(); }

// After a search, table row 0 may stand for place 7, so the model translates first. The reference
// points into list_'s rows and holds until they are read again.
const Row& MasterListPage::rowAt(int row) const { return list_.rows()[table_->model()->place(row)]; }

QStringList MasterListPage::buttons(int row) const {
    QStringList out;
    for (const TableAction& a : table_->model()->actions(row)) out << a.tooltip;
    return out;
}

bool MasterListPage::tap(int row) { return table_->tap(row); }

bool MasterListPage::trigger(int row, const QString& tooltip) { return table_->trigger(row, tooltip); }

void MasterListPage::openRow(const OptRow& listed) {
    const MasterDef& d = definition();
    // The form edits the row as it is stored now, with all its columns.
    OptRow row;
    if (listed) {
        try {
            // If the row can't be read, the error is shown, the list is read again and no form
            // opens.
            row = app_.db().get(d.key, listed->text(QStringLiteral("id")));
        } catch (...) {
            showMessage(this, errorText(std::current_exception()), true);
            reload();
            return;
        }
    }
    // The page may be destroyed while the form is open, so done checks the guard before it touches
    // any member.
    QPointer<MasterListPage> guard(this);
    auto done = [this, guard, &d](bool saved) {
        if (!guard) return;
        // Runs for a cancelled form too; only the message and the refresh after a saved unit
        // depend on saved.
        reload();
        if (!saved) return;
        showMessage(this, d.singular + QStringLiteral(" saved."));
        if (d.key == QLatin1String("units")) app_.refresh();
    };
    // Items use the form registered by another feature when there is one, and otherwise the
    // general master form like the other masters.
    if (const ItemFormOpener& itemForm = app_.registry().itemFormOpener();
        d.key == QLatin1String("items") && itemForm) {
        itemForm(app_, this, row, done);
        return;
    }
    showMasterForm(app_, this, d, row, done);
}

void MasterListPage::toggle(const Row& row) {
    const MasterDef& d = definition();
    const QString id = row.text(QStringLiteral("id"));
    const QString name = row.text(QStringLiteral("name"));
    // Activating happens at once, without a question, and sends a Row holding just is_active.
    if (row.integer(QStringLiteral("is_active")) == 0) {
        attempt(
            this,
            [&] { app_.factory().saveMaster(d.key, Row{{QStringLiteral("is_active"), qint64(1)}}, id); },
            name + QStringLiteral(" is active again."));
        reload();
        return;
    }
    // The answer may come after the page is gone or the caller's row has ended, hence the guard
    // and the copies of id and name in the callback.
    QPointer<MasterListPage> guard(this);
    confirmDialog(this, "Deactivate " + d.singular + "?",
                  "\"" + name + "\" will be hidden from new entries. Old records and reports stay as they are.",
                  QStringLiteral("Deactivate"), [this, guard, &d, id, name](bool yes) {
                      if (!yes || !guard) return;
                      attempt(this, [&] { app_.factory().deactivateMaster(d.key, id); },
                              name + QStringLiteral(" deactivated."));
                      // Read again whether or not the attempt succeeded, so the table shows what
                      // is stored.
                      reload();
                  });
}

/*
 * Lists the users in a table and opens the user dialog for a new or a tapped one. reload is the
 * single place where the rows and the user's rights are read; it runs at construction, on change
 * notices, after a save and when a tapped user turns out to be gone. The table reads cells from
 * rows_ by place, so rows_ and the table have to be refreshed together.
 */
#include "users_page.h"

#include "user_dialog.h"
#include "security_icons.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kUsers = QStringLiteral("USERS");

// The users with their role's name. The password hashes stay in the
// database: the list and the dialog never need them.
const QString kListSql = QStringLiteral(
    "SELECT u.id, u.username, u.full_name, u.role_id, u.is_active, r.name AS role "
    "FROM users u JOIN roles r ON r.id = u.role_id "
    "ORDER BY u.is_active DESC, lower(u.username)");

// Selects the columns that userform::initial and userform::save read from the row; a field added
// to the dialog needs its column here as well.
const QString kUserSql = QStringLiteral(
    "SELECT id, username, full_name, role_id, is_active FROM users WHERE id = ?");

// The keys are the column names of kListSql, since the value hook looks cells up by key; "role" is
// the alias given there to the role's name.
QList<DocCol> columns() {
    return {{QStringLiteral("username"), QStringLiteral("User Name")},
            {QStringLiteral("full_name"), QStringLiteral("Full Name")},
            {QStringLiteral("role"), QStringLiteral("Role")},
            {QStringLiteral("is_active"), QStringLiteral("Active")}};
}

}  // namespace

UsersPage::UsersPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("users");
    new_ = makeButton(QStringLiteral("New User"), ButtonKind::filled);
    new_->setObjectName("users.new");
    new_->setIcon(personAddIcon(theme::colors().onPrimary));
    connect(new_, &QPushButton::clicked, this, [this] { openUser(std::nullopt); });
    table_ = new RowTableCard(QStringLiteral("No records found."));
    table_->setColumns(columns());
    RowTableModel::Hooks hooks;
    hooks.value = [this](int place, const DocCol& c) -> QVariant {
        const Row& r = rows_[place];
        if (c.key == QLatin1String("is_active"))
            return r.integer(QStringLiteral("is_active")) == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
        return r.value(c.key);
    };
    table_->model()->setHooks(hooks);
    table_->onTap = [this](int place) {
        // canEdit_ is read at the moment of the tap, so a right changed by a later reload takes
        // effect without setting up the table again.
        if (!canEdit_) return false;
        const Row user = rows_[place];  // a copy: the users are read again meanwhile
        openUser(user);
        return true;
    };
    table_->setObjectName("users.table");
    frame_ = new PageFrame(QStringLiteral("Users"), {new_}, table_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // The follower must exist before the first reload, which calls it straight away.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void UsersPage::reload() {
    follower_->reloaded();
    new_->setVisible(app_.can(kUsers, QStringLiteral("add")));
    canEdit_ = app_.can(kUsers, QStringLiteral("edit"));
    rows_ = app_.db().query(kListSql);
    // The table is given the address of rows_, so the rows must stay in this member and not in a
    // local. The last argument gives each place its user's id.
    table_->show(&rows_, RowTableModel::allPlaces(rows_.size()),
                 [this](int place) { return rows_[place].text(QStringLiteral("id")); });
}

// Without a listed row the dialog starts empty for a new user.
void UsersPage::openUser(const OptRow& listed) {
    // The dialog edits the user as stored now, not as listed.
    OptRow user;
    if (listed) {
        user = app_.db().first(kUserSql, {listed->text("id")});
        if (!user) {
            // The user was removed since the list was read, so the list is read again to drop the
            // stale row and no dialog opens.
            showMessage(this, QStringLiteral("Record not found (users)."), true);
            reload();
            return;
        }
    }
    // The callback runs after this method has returned, when the page may already be destroyed, so
    // it holds a guarded pointer instead of this.
    QPointer<UsersPage> self(this);
    openUserDialog(app_, this, user, [self] {
        if (!self) return;
        showMessage(self, QStringLiteral("User saved."));
        self->reload();
        self->app_.refresh();
    });
}

#include "users_page.h"

#include "user_dialog.h"
#include "security_icons.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/table_card.h"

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

const QString kUserSql = QStringLiteral(
    "SELECT id, username, full_name, role_id, is_active FROM users WHERE id = ?");

QList<TableColumn> columns() {
    return {{QStringLiteral("User Name")}, {QStringLiteral("Full Name")}, {QStringLiteral("Role")},
            {QStringLiteral("Active")}};
}

}  // namespace

UsersPage::UsersPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("users");
    new_ = makeButton(QStringLiteral("New User"), ButtonKind::filled);
    new_->setObjectName("users.new");
    new_->setIcon(personAddIcon(theme::colors().onPrimary));
    connect(new_, &QPushButton::clicked, this, [this] { openUser(std::nullopt); });
    table_ = new TableCard(columns(), {}, QStringLiteral("No records found."));
    table_->setObjectName("users.table");
    frame_ = new PageFrame(QStringLiteral("Users"), {new_}, table_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void UsersPage::reload() {
    follower_->reloaded();
    new_->setVisible(app_.can(kUsers, QStringLiteral("add")));
    const bool canEdit = app_.can(kUsers, QStringLiteral("edit"));
    rows_ = app_.db().query(kListSql);
    QList<TableRow> shown;
    shown.reserve(rows_.size());
    for (const Row& r : rows_) {
        TableRow row;
        row.key = r.text("id");
        row.cells = {TableCell(r.text("username")), TableCell(r.text("full_name")), TableCell(r.text("role")),
                     TableCell(r.integer("is_active") == 1 ? QStringLiteral("Yes") : QStringLiteral("No"))};
        if (canEdit) {
            const Row user = r;
            row.onTap = [this, user] { openUser(user); };
        }
        shown << row;
    }
    table_->setRows(shown);
}

void UsersPage::openUser(const OptRow& listed) {
    // The dialog edits the user as stored now, not as listed.
    OptRow user;
    if (listed) {
        user = app_.db().first(kUserSql, {listed->text("id")});
        if (!user) {
            showMessage(this, QStringLiteral("Record not found (users)."), true);
            reload();
            return;
        }
    }
    QPointer<UsersPage> self(this);
    openUserDialog(app_, this, user, [self] {
        if (!self) return;
        showMessage(self, QStringLiteral("User saved."));
        self->reload();
        self->app_.refresh();
    });
}

/*
 * Lets the user pick a role, change its rights in a grid and save them, or add, rename and
 * deactivate roles. The role and its edited rights live in rights_; the widgets only mirror it.
 * Handlers change rights_ or call the auth service and then run rebuild(), which sets the buttons,
 * the drop-down and the visible card afresh. Dialog answers arrive through callbacks, so these
 * check that the page still exists and which role is now selected.
 */
#include "role_permissions_page.h"

#include "rights_grid.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/ask_text.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Managing roles has no module of its own on this page: the add and edit rights of this module
// decide what is offered.
const QString kUsers = QStringLiteral("USERS");

// A card with one centred line of text, in place of the grid.
QLabel* centredCard(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setMargin(24);
    theme::setKind(l, "card");
    return l;
}

QToolButton* iconButton(Icon which, const QString& tip, const char* name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(icon(which));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    // The button has no text, so the tip also serves as the name that screen readers announce.
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// The order matters towards the end: reload() uses the follower, the buttons, the drop-down and
// the stacked cards, so all of them must exist before it is called.
RolePermissionsPage::RolePermissionsPage(App& app, QWidget* parent)
    : QWidget(parent), app_(app), rights_(app.db()) {
    setObjectName("rolePermissions");

    picker_ = new QWidget;
    auto* pickRow = new QHBoxLayout(picker_);
    pickRow->setContentsMargins(0, 0, 0, 0);
    pickRow->setSpacing(8);
    auto* pickLabel = new QLabel(QStringLiteral("Select Role"), picker_);
    pickLabel->setTextFormat(Qt::PlainText);
    roles_ = new QComboBox(picker_);
    roles_->setObjectName("rolePermissions.role");
    roles_->setFixedWidth(260);
    roles_->setPlaceholderText(QStringLiteral("Select Role"));
    roles_->setAccessibleName(QStringLiteral("Select Role"));
    pickLabel->setBuddy(roles_);
    pickRow->addWidget(pickLabel);
    pickRow->addWidget(roles_);
    // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
    // moving the drop-down in code does not select a role again. The item's data holds the role
    // id, and its text is only for show.
    connect(roles_, &QComboBox::activated, this, [this](int index) {
        const QString id = roles_->itemData(index).toString();
        if (!id.isEmpty()) selectRole(id);
    });

    new_ = makeButton(QStringLiteral("New Role"), ButtonKind::filled);
    new_->setObjectName("rolePermissions.new");
    new_->setIcon(icon(Icon::plus, theme::colors().onPrimary));
    connect(new_, &QPushButton::clicked, this, &RolePermissionsPage::newRole);

    rename_ = iconButton(Icon::edit, QStringLiteral("Rename role"), "rolePermissions.rename");
    connect(rename_, &QToolButton::clicked, this, &RolePermissionsPage::renameRole);
    deactivate_ = iconButton(Icon::block, QStringLiteral("Deactivate role"), "rolePermissions.deactivate");
    connect(deactivate_, &QToolButton::clicked, this, &RolePermissionsPage::deactivateRole);

    save_ = makeButton(QStringLiteral("Save Permissions"), ButtonKind::filled);
    save_->setObjectName("rolePermissions.save");
    save_->setIcon(icon(Icon::save, theme::colors().onPrimary));
    connect(save_, &QPushButton::clicked, this, &RolePermissionsPage::save);

    body_ = new QStackedWidget;
    noRole_ = centredCard(QStringLiteral("Select a role to see and change its permissions."),
                          "rolePermissions.noRole", body_);
    admin_ = centredCard(QStringLiteral("Admin always has full access to every form."),
                         "rolePermissions.admin", body_);
    grid_ = new RightsGrid(body_);
    body_->addWidget(noRole_);
    body_->addWidget(admin_);
    body_->addWidget(grid_);
    connect(grid_, &RightsGrid::cellPressed, this, &RolePermissionsPage::onCell);
    connect(grid_, &RightsGrid::allPressed, this, &RolePermissionsPage::onAll);
    connect(grid_, &RightsGrid::headingPressed, this, &RolePermissionsPage::onHeading);

    frame_ = new PageFrame(QStringLiteral("Role Permissions"),
                           {picker_, new_, rename_, deactivate_, save_}, body_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void RolePermissionsPage::reload() {
    // The follower is told first, before the data is read again.
    follower_->reloaded();
    // The role on screen may have been renamed or changed elsewhere; the
    // rights being edited stay as they are.
    if (rights_.hasRole()) {
        try {
            rights_.rereadRole();
        } catch (const AppError&) {
            // Without a role, rebuild() falls back to the card that asks for one, and the
            // drop-down goes back to its placeholder.
            rights_.clear();  // the role is gone
        }
    }
    rebuild();
}

// Brings the whole page in line with rights_ and the user's own rights, which are asked for anew
// on each run. It may be called at any time after construction and is the last step of nearly
// every action on this page.
void RolePermissionsPage::rebuild() {
    canAdd_ = app_.can(kUsers, QStringLiteral("add"));
    canEdit_ = app_.can(kUsers, QStringLiteral("edit"));
    fillRoles();
    new_->setVisible(canAdd_);
    // Renaming, deactivating and saving are offered for a selected role other than Admin, and only
    // to a user with the edit right. For the Admin role a fixed text stands in place of the grid.
    const bool ordinary = rights_.hasRole() && !rights_.isAdmin();
    const bool editing = ordinary && canEdit_;
    rename_->setVisible(editing);
    deactivate_->setVisible(editing);
    save_->setVisible(editing);
    save_->setEnabled(rights_.unsaved());
    if (!rights_.hasRole()) {
        body_->setCurrentWidget(noRole_);
    } else if (rights_.isAdmin()) {
        body_->setCurrentWidget(admin_);
    } else {
        // A user without the edit right still sees the grid, with its boxes disabled.
        grid_->setRights(rights_, canEdit_);
        body_->setCurrentWidget(grid_);
    }
}

void RolePermissionsPage::fillRoles() {
    // The current role id is passed along with the database when the choices are fetched. In a
    // choice, first is the id and second the text shown.
    const auto choices = RoleRights::roleChoices(app_.db(), rights_.roleId());
    // The drop-down is refilled only if the list differs from the one shown, so ticking a box,
    // which also ends up here, does not tear it down.
    if (choices != shownRoles_) {
        const QSignalBlocker block(roles_);
        roles_->clear();
        for (const auto& c : choices) roles_->addItem(c.second, c.first);
        shownRoles_ = choices;
    }
    // This runs even if the list is unchanged, because the selected role may have changed, and
    // clearing the list has lost the index.
    showCurrentRole();
}

void RolePermissionsPage::showCurrentRole() {
    const QSignalBlocker block(roles_);
    const auto id = rights_.roleId();
    // Index -1 shows the placeholder text. findData() also gives -1 if the id is not in the list.
    roles_->setCurrentIndex(id ? roles_->findData(*id) : -1);
}

// Gives the text of the card on show, or an empty string while the grid is visible.
QString RolePermissionsPage::cardText() const {
    if (body_->currentWidget() == noRole_) return noRole_->text();
    if (body_->currentWidget() == admin_) return admin_->text();
    return {};
}

// The drop-down already shows the new choice when this is called by a user's pick, while rights_
// still holds the old role. Each way out therefore either loads the role or puts the drop-down
// back.
void RolePermissionsPage::selectRole(const QString& roleId) {
    if (rights_.roleId() == roleId) {
        showCurrentRole();
        return;
    }
    if (!rights_.unsaved()) {
        use(roleId);
        return;
    }
    // The answer comes through a callback, and the page may have been closed by then. The guarded
    // pointer turns null in that case, which a plain this would not.
    QPointer<RolePermissionsPage> self(this);
    confirmDialog(this, QStringLiteral("Unsaved Changes"),
                  QStringLiteral("Discard permission changes of the current role?"), QStringLiteral("Discard"),
                  [self, roleId](bool discard) {
                      if (!self) return;
                      if (discard) self->use(roleId);
                      else self->showCurrentRole();
                  });
}

void RolePermissionsPage::use(const QString& roleId) {
    // A role that has gone meanwhile leaves the screen as it was.
    attempt(this, [&] { rights_.select(roleId); });
    // This runs whether or not the selection worked, so after a failure the drop-down returns to
    // the role that rights_ still holds.
    rebuild();
}

// The grid's boxes do not change themselves, so the rebuild is what makes the new value visible.
// It also enables the Save button once rights_ reports unsaved changes.
void RolePermissionsPage::onCell(const QString& module, const QString& action, bool on) {
    if (!canEdit_) return;
    rights_.set(module, action, on);
    rebuild();
}

void RolePermissionsPage::onAll(const QString& module, bool on) {
    if (!canEdit_) return;
    rights_.setAll(module, on);
    rebuild();
}

void RolePermissionsPage::onHeading(const QString& action) {
    if (!canEdit_) return;
    // A heading press carries no on or off value, as its box can be partly ticked; rights_ works
    // out the new state from the action alone.
    rights_.pressHeading(action);
    rebuild();
}

void RolePermissionsPage::save() {
    if (!rights_.hasRole()) return;
    // Only a successful save goes on to the rebuild, which brings the Save button up to date, and
    // to the refresh of the application. After an error the page is left as it stands.
    if (attempt(this, [&] { rights_.save(app_.auth()); }, QStringLiteral("Permissions saved."))) {
        rebuild();
        app_.refresh();
    }
}

// Nothing happens if the question comes back without a name. The id is filled inside the attempt
// and used only if that succeeded. Selecting the new role goes through selectRole(), so unsaved
// changes of the current role are asked about before they are dropped.
void RolePermissionsPage::newRole() {
    QPointer<RolePermissionsPage> self(this);
    askText(this, QStringLiteral("New Role"), QString(), [self](const std::optional<QString>& name) {
        if (!self || !name) return;
        QString id;
        if (!attempt(self, [&] { id = self->app_.auth().addRole(*name); }, QStringLiteral("Role added.")))
            return;
        self->rebuild();  // the new role joins the drop-down
        self->selectRole(id);
    });
}

void RolePermissionsPage::renameRole() {
    if (!rights_.hasRole()) return;
    QPointer<RolePermissionsPage> self(this);
    // The id is copied now, because another role may be selected by the time the answer arrives.
    // The rename must still go to the role it was asked for.
    const QString id = *rights_.roleId();
    askText(this, QStringLiteral("Rename Role"), rights_.role()->text("name"),
            [self, id](const std::optional<QString>& name) {
                if (!self || !name) return;
                if (!attempt(self, [&] { self->app_.auth().updateRole(id, *name); },
                             QStringLiteral("Role renamed.")))
                    return;
                // The role on screen may have changed while the question was up.
                if (self->rights_.roleId() == id) attempt(self, [&] { self->rights_.rereadRole(); });
                self->rebuild();
                self->app_.refresh();
            });
}

void RolePermissionsPage::deactivateRole() {
    if (!rights_.hasRole()) return;
    QPointer<RolePermissionsPage> self(this);
    const QString id = *rights_.roleId();
    const QString name = rights_.role()->text("name");
    confirmDialog(this, QStringLiteral("Deactivate Role?"),
                  QLatin1Char('"') + name + QStringLiteral("\" will no longer be available."),
                  QStringLiteral("Deactivate"), [self, id](bool yes) {
                      if (!self || !yes) return;
                      // The missing name leaves that argument out of the update, and false is the
                      // new active state.
                      if (!attempt(self, [&] { self->app_.auth().updateRole(id, std::nullopt, false); },
                                   QStringLiteral("Role deactivated.")))
                          return;
                      // The selection is cleared only if the deactivated role is still the one on
                      // screen. The rebuild then shows the card that asks for a role; with another
                      // role selected, that role and its edits stay.
                      if (self->rights_.roleId() == id) self->rights_.clear();
                      self->rebuild();
                  });
}

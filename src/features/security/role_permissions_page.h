#pragma once
#include "role_rights.h"

#include <QWidget>

class ChangeFollower;
class App;
class PageFrame;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RightsGrid;

// The screen on which roles are made, renamed and deactivated and the
// rights of one role at a time are set. It reads the roles and the user's
// rights again on every change notice while shown (and when shown again
// after one), keeping the role on screen and the rights being edited.
class RolePermissionsPage : public QWidget {
    Q_OBJECT
public:
    explicit RolePermissionsPage(App& app, QWidget* parent = nullptr);

    const RoleRights& state() const { return rights_; }
    // Reads the roles, the current role and the rights of the user again.
    void reload();

    // Makes the role current; with unsaved changes it asks first and keeps
    // the current role when the user declines.
    void selectRole(const QString& roleId);
    // What the tool row's buttons do.
    void newRole();
    void renameRole();
    void deactivateRole();
    void save();

    QComboBox* roleBox() const { return roles_; }
    QPushButton* newButton() const { return new_; }
    QToolButton* renameButton() const { return rename_; }
    QToolButton* deactivateButton() const { return deactivate_; }
    QPushButton* saveButton() const { return save_; }
    RightsGrid* grid() const { return grid_; }
    // The text of the card shown instead of the grid; empty while the grid
    // is shown.
    QString cardText() const;

private:
    void rebuild();
    void fillRoles();
    void showCurrentRole();
    void use(const QString& roleId);
    void onCell(const QString& module, const QString& action, bool on);
    void onAll(const QString& module, bool on);
    void onHeading(const QString& action);

    App& app_;
    RoleRights rights_;
    PageFrame* frame_;
    QWidget* picker_;
    QComboBox* roles_;
    QPushButton* new_;
    QToolButton* rename_;
    QToolButton* deactivate_;
    QPushButton* save_;
    QStackedWidget* body_;
    QLabel* noRole_;
    QLabel* admin_;
    RightsGrid* grid_;
    QList<QPair<QString, QString>> shownRoles_;  // what the drop-down lists
    bool canAdd_ = false;
    bool canEdit_ = false;
    ChangeFollower* follower_ = nullptr;
};

#pragma once
#include "data/row.h"

#include <QWidget>

class ChangeFollower;
class App;
class PageFrame;
class QPushButton;
class RowTableCard;

// The list of the unit's users, active ones first, with "New User" and a
// tap on a row that opens the user for editing, each only with its right.
// It reads the users and the user's rights again on every change notice
// while shown (and when shown again after one).
class UsersPage : public QWidget {
    Q_OBJECT
public:
    explicit UsersPage(App& app, QWidget* parent = nullptr);

    void reload();
    // Opens the dialog for a new user (no row) or for the listed user.
    void openUser(const OptRow& listed);

    const Rows& users() const { return rows_; }
    RowTableCard* table() const { return table_; }
    QPushButton* newButton() const { return new_; }

private:
    App& app_;
    PageFrame* frame_;
    RowTableCard* table_;
    QPushButton* new_;
    Rows rows_;
    bool canEdit_ = false;
    ChangeFollower* follower_ = nullptr;
};

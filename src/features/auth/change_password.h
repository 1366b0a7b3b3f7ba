#pragma once
#include "core/form.h"

#include <QDialog>
#include <functional>

class App;
class ErrorBox;
class PasswordField;
class QPushButton;

// The signed-in user's own password change: the current password, the new
// one and its confirmation. "Save" changes it, shows "Password changed."
// and closes; a failure keeps the dialog open with its sentence.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(App& app, QWidget* parent);

    // "Save" (also Enter in the confirmation).
    void save();
    QString errorText() const;

private:
    App& app_;
    Form form_;
    ErrorBox* error_;
    PasswordField* current_;
    PasswordField* next_;
    PasswordField* confirm_;
};

// Opens the dialog over the widget (which must sit under the root view) and
// returns it; `closed` runs once it has been closed, unless the widget has
// gone away meanwhile.
ChangePasswordDialog* showChangePassword(QWidget* over, std::function<void()> closed = {});

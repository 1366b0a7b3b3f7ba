#pragma once
#include "user_form.h"

#include "core/form.h"
#include "core/picker.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class App;
class ErrorBox;
class LineField;
class PasswordField;
class QCheckBox;
class QComboBox;
class QPushButton;

// The role drop-down of the user dialog: the roles it was given, by name;
// "Required" while none is chosen.
class RoleField : public FormField {
    Q_OBJECT
public:
    RoleField(const QString& label, const PickOptions& roles, const std::optional<QString>& value,
              QWidget* parent = nullptr);
    QComboBox* combo() const { return combo_; }
    std::optional<QString> value() const;
    // Picks the role of that id as the user would; false when not offered.
    bool choose(const QString& id);

protected:
    QString checkedText() const override { return value().value_or(QString()); }
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    QComboBox* combo_;
};

// The dialog in which a user is added or changed. "Save" checks the inputs,
// saves through Auth and closes with Accepted; a refusal stays in the
// dialog's error box with every input as typed. "Cancel" and Escape close
// it with Rejected.
class UserDialog : public QDialog {
    Q_OBJECT
public:
    UserDialog(App& app, const OptRow& user, QWidget* parent = nullptr);

    bool isNew() const { return !user_; }
    // What the inputs hold now.
    UserInput input() const;
    void save();
    QString errorText() const;

    LineField* userNameField() const { return userName_; }
    LineField* fullNameField() const { return fullName_; }
    RoleField* roleField() const { return role_; }
    PasswordField* passwordField() const { return password_; }
    // None for a new user.
    QCheckBox* activeSwitch() const { return active_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    OptRow user_;
    ErrorBox* error_;
    LineField* userName_;
    LineField* fullName_;
    RoleField* role_;
    PasswordField* password_;
    QCheckBox* active_ = nullptr;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Opens the dialog over the context without blocking; `saved` runs once
// after a successful save, unless the context has gone away meanwhile.
QPointer<UserDialog> openUserDialog(App& app, QWidget* context, const OptRow& user,
                                    std::function<void()> saved);

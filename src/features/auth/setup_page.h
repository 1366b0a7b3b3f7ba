#pragma once
#include "core/form.h"

#include <QString>
#include <QWidget>

class App;
class AppDb;
class Auth;
class AuthCard;
class ErrorBox;
class LineField;
class PasswordField;
class QPushButton;

// What the setup page stores, as typed.
struct SetupInput {
    QString unitName;
    QString phone;
    QString address;
    QString ownerName;
    QString userName;
    QString password;
};

// In one transaction: the unit, when this PC has none yet (name, address
// and phone trimmed; a blank address or phone is stored as none), and the
// first administrator. A failure leaves neither behind. Does not sign in.
void createUnitAndAdmin(AppDb& db, Auth& auth, const SetupInput& input);

// The first-time setup of this PC: the unit's name, phone and address, the
// owner's name, the administrator's user name and password. "Create &
// Start" stores the unit and the administrator, signs them in and has the
// App announce it, so the root view moves on to the home shell.
class SetupPage : public QWidget {
    Q_OBJECT
public:
    explicit SetupPage(App& app, QWidget* parent = nullptr);

    // "Create & Start" (also Enter in the confirmation).
    void save();
    // The sentence of the last failed save; empty when there is none.
    QString errorText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    Form form_;
    AuthCard* card_;
    ErrorBox* error_;
    LineField* unitName_;
    LineField* phone_;
    LineField* address_;
    LineField* ownerName_;
    LineField* userName_;
    PasswordField* password_;
    PasswordField* confirm_;
    QPushButton* save_;
    bool focused_ = false;
};

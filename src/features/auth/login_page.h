#pragma once
#include "core/form.h"

#include <QString>
#include <QWidget>

class App;
class AuthCard;
class ErrorBox;
class LineField;
class PasswordField;
class QPushButton;

// Leaves a sign-in failure for the next sign-in page to show: the setup
// page, once it has stored the unit and the administrator, hands over to
// the sign-in page even when its own sign-in failed.
void passSignInError(App& app, const QString& text);
// The failure left by passSignInError, taken away; empty when none.
QString takeSignInError(App& app);

// The sign-in page: the unit's name, the user name and the password.
// "Login" signs in and has the App announce it, so the root view moves on
// to the home shell.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(App& app, QWidget* parent = nullptr);

    // "Login" (also Enter in the password).
    void login();
    // Reads the unit's name again; the inputs stay as typed.
    void reload();
    QString errorText() const;
    QString title() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    Form form_;
    AuthCard* card_;
    ErrorBox* error_;
    LineField* userName_;
    PasswordField* password_;
    QPushButton* submit_;
    bool focused_ = false;
};

/*
 * Lets the signed-in user replace their password in a modal dialog. The constructor builds three
 * password fields and ties both the Save button and Enter in the confirmation to save(). That
 * method validates the form, hands the current and new passwords to the auth service, and closes
 * only if no exception came back. showChangePassword creates the dialog, ties its lifetime to its
 * closing and reports the end to the caller.
 */
#include "change_password.h"

#include "core/app.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

// The App is kept by reference and must outlive the dialog.
ChangePasswordDialog::ChangePasswordDialog(App& app, QWidget* parent)
    : QDialog(parent), app_(app), form_(this) {
    setObjectName("changePassword");
    setWindowTitle(QStringLiteral("Change Password"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(0);

    auto* content = new QWidget(this);
    content->setFixedWidth(360);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    error_ = new ErrorBox({}, content);
    error_->setObjectName("changePassword.error");
    column->addWidget(error_);

    current_ = new PasswordField(QStringLiteral("Current Password"), content);
    current_->setObjectName("changePassword.current");
    column->addWidget(current_);
    column->addSpacing(14);

    next_ = new PasswordField(QStringLiteral("New Password"), content);
    next_->setObjectName("changePassword.next");
    next_->setCheck([](const QString& text) { return newPasswordCheck(text); });
    column->addWidget(next_);
    column->addSpacing(14);

    confirm_ = new PasswordField(QStringLiteral("Confirm Password"), content);
    confirm_->setObjectName("changePassword.confirm");
    // The new password is read each time the check runs, so the comparison uses what that field
    // holds at that moment, not what it held when the dialog was built.
    confirm_->setCheck([this](const QString& text) -> std::optional<QString> {
        if (text != next_->text()) return QStringLiteral("Passwords do not match");
        return std::nullopt;
    });
    column->addWidget(confirm_);
    layout->addWidget(content);
    layout->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    cancel->setObjectName("changePassword.cancel");
    QPushButton* saveButton = makeButton(QStringLiteral("Save"), ButtonKind::filled, this);
    saveButton->setObjectName("changePassword.save");
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(confirm_, &PasswordField::submitted, this, &ChangePasswordDialog::save);
    // Enter elsewhere presses "Save"; a focused "Cancel" never takes it.
    noAutoDefault(this);
}

QString ChangePasswordDialog::errorText() const { return error_->text(); }

void ChangePasswordDialog::save() {
    if (!form_.validate()) return;
    try {
        // Failure is signalled by an exception. The catch keeps the dialog open with the typed
        // text in place, so the user can correct it and save again.
        app_.auth().changeOwnPassword(current_->text(), next_->text());
    } catch (...) {
        // The leading :: is needed because the member errorText() hides the free function that
        // turns an exception into a sentence.
        error_->setText(::errorText(std::current_exception()));
        return;
    }
    // The message goes to the parent when there is one, since this dialog is about to close and
    // would take the message with it.
    showMessage(parentWidget() ? parentWidget() : this, QStringLiteral("Password changed."));
    accept();
}

ChangePasswordDialog* showChangePassword(QWidget* over, std::function<void()> closed) {
    auto* dialog = new ChangePasswordDialog(App::of(over), over);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(over);
    // finished is emitted after Save as well as Cancel, so `closed` runs for both and is not told
    // which it was. Using `over` as the context drops the connection when that widget is
    // destroyed, and the guard covers its destruction.
    QObject::connect(dialog, &QDialog::finished, over, [guard, closed = std::move(closed)] {
        if (guard && closed) closed();
    });
    // open() returns at once instead of waiting, so the caller learns of the end only through
    // `closed`.
    dialog->open();
    return dialog;
}

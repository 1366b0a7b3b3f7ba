/*
 * Builds the user dialog and carries its inputs to the store. The constructor fills the fields
 * from the user's row, or with the defaults for a new user; save validates them, gathers them
 * through input and passes them to userform::save. Accepting the dialog emits finished, and that
 * signal is what runs the caller's callback in openUserDialog. A failed check or a refused save
 * returns before that point, so the dialog stays open.
 */
#include "user_dialog.h"

#include "core/app.h"
#include "core/format.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"
#include "core/widgets/line_field.h"
#include "features/masters/lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RoleField::RoleField(const QString& label, const PickOptions& roles, const std::optional<QString>& value,
                     QWidget* parent)
    : FormField(label, parent) {
    combo_ = new QComboBox(this);
    combo_->setObjectName("userDialog.role");
    combo_->setAccessibleName(label);
    for (const auto& r : roles) combo_->addItem(r.second, r.first);
    // Adding the first item to an empty combo box selects it, so the index is set even when there
    // is no value: -1 leaves nothing chosen. An id that is not among the roles also gives -1 from
    // findData.
    combo_->setCurrentIndex(value ? combo_->findData(*value) : -1);
    setInput(combo_);
    setFocusProxy(combo_);
    // QComboBox emits activated only for a choice made by the user, so setting the start value
    // above does not count as an edit.
    connect(combo_, &QComboBox::activated, this, [this] { userEdited(); });
}

std::optional<QString> RoleField::value() const {
    if (combo_->currentIndex() < 0) return std::nullopt;
    return combo_->currentData().toString();
}

bool RoleField::choose(const QString& id) {
    const int index = combo_->findData(id);
    if (index < 0) return false;
    combo_->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so it is sent by hand to reach userEdited as
    // a real choice would.
    emit combo_->activated(index);
    return true;
}

// Works together with checkedText, which is empty while no role is chosen and otherwise the role's
// id.
std::optional<QString> RoleField::defaultCheck(const QString& text) const {
    return userform::requiredCheck(text);
}

UserDialog::UserDialog(App& app, const OptRow& user, QWidget* parent)
    : QDialog(parent), app_(app), user_(user) {
    setObjectName("userDialog");
    setWindowTitle(user_ ? QStringLiteral("Edit User") : QStringLiteral("New User"));
    setModal(true);
    setFixedWidth(400);
    const UserInput start = userform::initial(user_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    error_ = new ErrorBox(QString(), this);
    error_->setObjectName("userDialog.error");
    layout->addWidget(error_);

    userName_ = new LineField(QStringLiteral("User Name *"), this);
    userName_->setObjectName("userDialog.userName");
    userName_->setStartText(start.username);
    userName_->setCheck(userform::requiredCheck);
    fullName_ = new LineField(QStringLiteral("Full Name *"), this);
    fullName_->setObjectName("userDialog.fullName");
    fullName_->setStartText(start.fullName);
    fullName_->setCheck(userform::requiredCheck);
    // The active roles, and the user's own even when it is no longer active.
    role_ = new RoleField(QStringLiteral("Role *"), lookupRoles(app_.db(), start.roleId), start.roleId, this);
    role_->setObjectName("userDialog.roleField");
    const bool editing = user_.has_value();
    password_ = new PasswordField(
        editing ? QStringLiteral("New Password (empty = no change)") : QStringLiteral("Password"), this);
    password_->setObjectName("userDialog.password");
    // editing is captured by value because the check runs long after the constructor has returned.
    password_->setCheck([editing](const QString& text) { return userform::passwordCheck(text, editing); });
    layout->addWidget(userName_);
    layout->addWidget(fullName_);
    layout->addWidget(role_);
    layout->addWidget(password_);
    // Only an existing user gets the box; for a new one active_ stays null, and code using it has
    // to allow for that.
    if (editing) {
        active_ = new QCheckBox(QStringLiteral("Active"), this);
        active_->setObjectName("userDialog.active");
        active_->setChecked(start.active);
        layout->addWidget(active_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    cancel_->setObjectName("userDialog.cancel");
    save_ = makeButton(QStringLiteral("Save"), ButtonKind::filled, this);
    save_->setObjectName("userDialog.save");
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &UserDialog::save);
    // Enter in a text input saves ("Save" is the default button as well).
    connect(userName_, &LineField::submitted, this, &UserDialog::save);
    connect(fullName_, &LineField::submitted, this, &UserDialog::save);
    connect(password_, &PasswordField::submitted, this, &UserDialog::save);
    noAutoDefault(this);
}

void UserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is set on each showing, so typing can start in the user name at once.
    userName_->input()->setFocus();
}

UserInput UserDialog::input() const {
    UserInput in;
    in.username = userName_->text();
    in.fullName = fullName_->text();
    in.password = password_->text();
    in.roleId = role_->value();
    // Without the box the user is new and starts active.
    in.active = active_ ? active_->isChecked() : true;
    return in;
}

QString UserDialog::errorText() const { return error_->text(); }

void UserDialog::save() {
    if (!Form(this).validate()) return;
    try {
        userform::save(app_.auth(), user_, input());
    } catch (...) {
        // The leading :: picks the free function, which the member of the same name would
        // otherwise hide. current_exception is valid here because the handler is still running.
        error_->setText(::errorText(std::current_exception()));
        return;
    }
    // Removes the message of an earlier refused attempt before closing.
    error_->setText(QString());
    accept();
}

QPointer<UserDialog> openUserDialog(App& app, QWidget* context, const OptRow& user,
                                    std::function<void()> saved) {
    // The parent is the context's window, not the context itself, so the dialog can outlive the
    // page that opened it.
    auto* dialog = new UserDialog(app, user, context ? context->window() : nullptr);
    // The inputs, the password among them, go with the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(context);
    // A QPointer is null both when no context was given and when the context has been destroyed.
    // This flag tells the two apart: without a context the callback still runs, with a destroyed
    // one it does not.
    const bool hadContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [guard, hadContext, saved = std::move(saved)](int result) {
                         if (hadContext && !guard) return;
                         if (result == QDialog::Accepted && saved) saved();
                     });
    // open returns at once, so the result arrives through finished. The returned QPointer becomes
    // null when the dialog deletes itself after closing.
    dialog->open();
    return dialog;
}

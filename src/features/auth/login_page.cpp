/*
 * Signs a user in and shows the name of the stored unit as the page title. A failure from an
 * earlier page travels as a dynamic property on the App: passSignInError() stores it, and the next
 * LoginPage takes it while being constructed. login() validates the form, asks the auth service
 * and, on success only, refreshes the App.
 */
#include "login_page.h"

#include "auth_card.h"
#include "core/app.h"
#include "core/format.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"
#include "core/widgets/line_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <exception>

namespace {

// Both functions below must use this same key, or a stored failure would never be found.
const char* const pendingErrorProperty = "loomdeskSignInError";

}  // namespace

// There is one slot, so a second call before the page is built replaces the first text.
void passSignInError(App& app, const QString& text) { app.setProperty(pendingErrorProperty, text); }

QString takeSignInError(App& app) {
    const QString text = app.property(pendingErrorProperty).toString();
    // An invalid QVariant removes a dynamic property, so the text is handed out once and a later
    // page starts without it.
    app.setProperty(pendingErrorProperty, QVariant());
    return text;
}

LoginPage::LoginPage(App& app, QWidget* parent) : QWidget(parent), app_(app), form_(this) {
    setObjectName("loginPage");
    card_ = new AuthCard(QStringLiteral("Velmora Loomdesk"), QStringLiteral("Sign in to continue"), this);
    QWidget* host = card_->card();

    error_ = new ErrorBox(takeSignInError(app_), host);
    error_->setObjectName("login.error");
    card_->addChild(error_);

    userName_ = new LineField(QStringLiteral("User Name"), host);
    userName_->setObjectName("login.userName");
    userName_->setLeadingIcon(Icon::person);
    // A check returns the message to show, or nullopt when the input passes. Three spaces count as
    // empty, but the text itself is not changed: login() hands it on untrimmed.
    userName_->setCheck([](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) return QStringLiteral("User name is required");
        return std::nullopt;
    });
    card_->addChild(userName_);

    password_ = new PasswordField(QStringLiteral("Password"), host);
    password_->setObjectName("login.password");
    card_->addChild(password_, 14);

    submit_ = makeButton(QStringLiteral("Login"), ButtonKind::filled, host);
    submit_->setObjectName("login.submit");
    submit_->setFixedHeight(46);
    card_->addChild(submit_, 22);

    connect(userName_, &LineField::submitted, password_, [this] { password_->setFocus(); });
    connect(password_, &PasswordField::submitted, this, &LoginPage::login);
    connect(submit_, &QPushButton::clicked, this, &LoginPage::login);
    connect(&app_, &App::changed, this, &LoginPage::reload);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
    // The connection above only covers later changes; the first title comes from this direct call.
    reload();
}

void LoginPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again each time the page reappears. Without the flag, each of them would
    // pull the cursor back from the password to the user name.
    if (focused_) return;
    focused_ = true;
    userName_->setFocus();
}

void LoginPage::reload() {
    try {
        // With several units the lowest rowid wins: of rows 1 and 3, row 1 gives the title.
        const OptRow unit = app_.db().first("SELECT name FROM units ORDER BY rowid LIMIT 1");
        const QString name = unit ? unit->text("name") : QString();
        card_->setTitle(name.isEmpty() ? QStringLiteral("Velmora Loomdesk") : name);
    } catch (const std::exception& e) {
        qWarning("Sign-in page: could not read the unit: %s", e.what());
    }
}

QString LoginPage::errorText() const { return error_->text(); }
QString LoginPage::title() const { return card_->title(); }

void LoginPage::login() {
    if (!form_.validate()) return;
    try {
        app_.auth().login(userName_->text(), password_->text());
    } catch (...) {
        error_->setText(::errorText(std::current_exception()));
        // The password is most often what was mistyped: typing replaces it.
        password_->input()->setFocus();
        password_->input()->selectAll();
        return;
    }
    // Kept outside the try, so that an error from the refresh is not shown as a failed sign-in. It
    // comes last because the announcement may replace this page.
    app_.refresh();
}

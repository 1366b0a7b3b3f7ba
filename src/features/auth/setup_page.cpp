#include "setup_page.h"

#include "auth_card.h"
#include "core/app.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"
#include "core/registry.h"
#include "data/backup.h"
#include "join_dialog.h"
#include "core/widgets/line_field.h"
#include "login_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// A text input of the page, its icon in front: " *" after the label of a required one, whose
// check then wants a text that is not blank.
LineField* textInput(const QString& name, const QString& label, Icon icon, bool required, QWidget* parent) {
    auto* field = new LineField(required ? label + QStringLiteral(" *") : label, parent);
    field->setObjectName(name);
    field->setLeadingIcon(icon);
    if (required)
        field->setCheck([label](const QString& text) -> std::optional<QString> {
            if (text.trimmed().isEmpty()) return label + QStringLiteral(" is required");
            return std::nullopt;
        });
    return field;
}

}  // namespace

void createUnitAndAdmin(AppDb& db, Auth& auth, const SetupInput& in) {
    db.tx([&] {
        // A PC that has a unit but no user only gets its administrator.
        if (!db.setting("unit_id"))
            db.createUnit(in.unitName.trimmed(), trimmedOrNone(in.address), trimmedOrNone(in.phone));
        auth.createFirstAdmin(in.userName, in.ownerName, in.password);
    });
}

SetupPage::SetupPage(App& app, QWidget* parent) : QWidget(parent), app_(app), form_(this) {
    setObjectName("setupPage");
    card_ = new AuthCard(QStringLiteral("Velmora Loomdesk"), QStringLiteral("First time setup"), this);
    QWidget* host = card_->card();

    error_ = new ErrorBox({}, host);
    error_->setObjectName("setup.error");
    card_->layOver(error_);

    unitName_ = textInput("setup.unitName", QStringLiteral("Unit / Factory Name"), Icon::factory, true, host);
    phone_ = textInput("setup.phone", QStringLiteral("Phone"), Icon::phone, false, host);
    address_ = textInput("setup.address", QStringLiteral("Address"), Icon::place, false, host);
    ownerName_ = textInput("setup.ownerName", QStringLiteral("Owner Full Name"), Icon::badge, true, host);
    userName_ = textInput("setup.userName", QStringLiteral("User Name"), Icon::person, true, host);
    userName_->setStartText(QStringLiteral("admin"));

    card_->addChild(unitName_);
    card_->addChild(phone_, 14);
    card_->addChild(address_, 14);
    auto* divider = new QFrame(host);
    divider->setObjectName("setup.divider");
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::WindowText, theme::colors().border);
    divider->setPalette(pal);
    card_->addChild(divider, 14);
    card_->addChild(ownerName_, 14);
    card_->addChild(userName_, 14);

    password_ = new PasswordField(QStringLiteral("Password"), host);
    password_->setObjectName("setup.password");
    password_->setCheck([](const QString& text) { return newPasswordCheck(text); });
    card_->addChild(password_, 14);

    confirm_ = new PasswordField(QStringLiteral("Confirm Password"), host);
    confirm_->setObjectName("setup.confirm");
    confirm_->setCheck([this](const QString& text) -> std::optional<QString> {
        if (text != password_->text()) return QStringLiteral("Passwords do not match");
        return std::nullopt;
    });
    card_->addChild(confirm_, 14);

    auto* note = new QLabel(QStringLiteral("Keep this password safe. It cannot be recovered."), host);
    note->setObjectName("setup.note");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    QFont small = theme::body();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    QPalette notePal = note->palette();
    notePal.setColor(QPalette::WindowText, theme::colors().muted);
    note->setPalette(notePal);
    card_->addChild(note, 10);

    save_ = makeButton(QStringLiteral("Create & Start"), ButtonKind::filled, host);
    save_->setObjectName("setup.save");
    save_->setFixedHeight(46);
    card_->addChild(save_, 14);

    // While this PC has no unit it may join another PC's unit or take one
    // from a backup instead.
    if (!app_.db().setting(QStringLiteral("unit_id"))) {
        auto* choices = new QWidget(host);
        choices->setObjectName("setup.choices");
        auto* row = new QHBoxLayout(choices);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        QPushButton* join = makeButton(QStringLiteral("Connect to existing unit"), ButtonKind::text, choices);
        join->setObjectName("setup.connect");
        connect(join, &QPushButton::clicked, this, [this] {
            auto* dialog = new JoinDialog(app_, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
        row->addWidget(join);
        QPushButton* restore = makeButton(QStringLiteral("Restore a backup"), ButtonKind::text, choices);
        restore->setObjectName("setup.restore");
        connect(restore, &QPushButton::clicked, this, [this] { app_.registry().openRestore(this); });
        row->addWidget(restore);
        row->addStretch();
        card_->addChild(choices, 10);
    }

    // Enter in a text input goes on to the next input; Enter in the
    // password does nothing; Enter in the confirmation saves.
    const QList<LineField*> texts{unitName_, phone_, address_, ownerName_, userName_};
    for (int i = 0; i < texts.size(); ++i) {
        QWidget* next = i + 1 < texts.size() ? static_cast<QWidget*>(texts[i + 1]) : password_;
        connect(texts[i], &LineField::submitted, next, [next] { next->setFocus(); });
    }
    connect(confirm_, &PasswordField::submitted, this, &SetupPage::save);
    connect(save_, &QPushButton::clicked, this, &SetupPage::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

void SetupPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focused_) return;
    focused_ = true;
    unitName_->setFocus();
}

QString SetupPage::errorText() const { return error_->text(); }

void SetupPage::save() {
    if (!form_.validate()) return;
    const SetupInput input{unitName_->text(), phone_->text(), address_->text(),
                           ownerName_->text(), userName_->text(), password_->text()};
    bool newUnit = false;
    try {
        newUnit = !app_.db().setting("unit_id");
        createUnitAndAdmin(app_.db(), app_.auth(), input);
    } catch (...) {
        error_->setText(::errorText(std::current_exception()));
        return;
    }
    // The unit and the administrator are stored: this page has done its
    // part whatever happens next. A failed sign-in is shown by the sign-in
    // page that follows, so a second press can never meet the admin that
    // this press made.
    try {
        app_.auth().login(input.userName, input.password);
    } catch (...) {
        passSignInError(app_, ::errorText(std::current_exception()));
    }
    App& app = app_;
    // The announcement replaces this page: nothing of it is touched after.
    app.refresh();
    // The automatic backups skip a PC without a unit; a new unit, like a
    // joined one, gets its first copy now rather than an hour from now.
    if (newUnit) app.backup().autoBackup();
}

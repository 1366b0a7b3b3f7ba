/*
 * Collects a server address and a code in a modal dialog and passes both to the sync service,
 * whose answer arrives through a callback. busy_ links the parts: join() sets it before the
 * request, join() and reject() do nothing while it is set, and the callback clears it on either
 * outcome if the dialog still exists. The callback must work without the dialog, so it reaches the
 * App through a pointer of its own.
 */
#include "join_dialog.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/widgets/layout_parts.h"
#include "data/backup.h"
#include "data/sync_service.h"
#include "core/widgets/line_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

JoinDialog::JoinDialog(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("joinDialog");
    setWindowTitle(QStringLiteral("Connect to existing unit"));
    setModal(true);

    auto* content = new QWidget(this);
    content->setFixedWidth(400);
    auto* parts = new QVBoxLayout(content);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(14);

    auto* note = new QLabel(
        QStringLiteral("On the first PC open Backup & Server and press \"Add PC\" to get the code."), content);
    note->setObjectName("join.note");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    parts->addWidget(note);

    error_ = new ErrorBox({}, content);
    error_->setObjectName("join.error");
    parts->addWidget(error_);

    address_ = new LineField(QStringLiteral("Server Address"), content);
    address_->setObjectName("join.address");
    address_->input()->setPlaceholderText(QStringLiteral("192.168.1.10"));
    parts->addWidget(address_);

    code_ = new LineField(QStringLiteral("Code"), content);
    code_->setObjectName("join.code");
    code_->input()->setPlaceholderText(QStringLiteral("ABCD-1234"));
    parts->addWidget(code_);

    progress_ = new QProgressBar(content);
    progress_->setObjectName("join.progress");
    progress_->setRange(0, 0);  // no known end
    progress_->setTextVisible(false);
    // An explicitly hidden child stays hidden when the dialog is shown, so the bar first appears
    // with setBusy(true).
    progress_->hide();
    parts->addWidget(progress_);

    cancel_ = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    cancel_->setObjectName("join.cancel");
    connect_ = makeButton(QStringLiteral("Connect"), ButtonKind::filled, this);
    connect_->setObjectName("join.connect");
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel_);
    actions->addWidget(connect_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addSpacing(14);
    layout->addLayout(actions);

    connect(cancel_, &QPushButton::clicked, this, &JoinDialog::reject);
    connect(connect_, &QPushButton::clicked, this, &JoinDialog::join);
    // Enter in the address only moves on to the code; a join starts from the code field or the
    // button.
    connect(address_, &LineField::submitted, code_, [this] { code_->input()->setFocus(); });
    connect(code_, &LineField::submitted, this, &JoinDialog::join);

    address_->input()->setFocus();
}

QString JoinDialog::errorText() const { return error_->text(); }

// QDialog sends Escape and the window's close button through reject() too, so this one guard
// covers them as well as Cancel.
void JoinDialog::reject() {
    if (busy_) return;
    QDialog::reject();
}

void JoinDialog::setBusy(bool busy) {
    busy_ = busy;
    progress_->setVisible(busy);
    cancel_->setEnabled(!busy);
    connect_->setEnabled(!busy);
}

void JoinDialog::join() {
    // setBusy() disables the buttons but not the inputs, so Enter in the code still gets here
    // during a request; this check prevents a second one.
    if (busy_) return;
    error_->setText({});
    // Set before the request, so that a callback running before join() returns would still have
    // the last word on the busy state.
    setBusy(true);
    // The dialog can be destroyed while the request runs, for example along with its parent. The
    // QPointer then turns null, where a captured this would dangle.
    QPointer<JoinDialog> self(this);
    App* app = &app_;
    // The inputs go to the service exactly as typed; it trims and checks.
    app->sync().join(address_->text(), code_->text(), [self, app](std::exception_ptr error) {
        if (error) {
            if (!self) return;  // closed meanwhile: nothing to show
            // The :: is needed: plain errorText would find the member function, which takes no
            // argument.
            self->error_->setText(::errorText(error));
            self->setBusy(false);
            return;
        }
        // With the dialog gone only the closing is skipped. The join itself succeeded, so the
        // refresh and the backup below still run.
        if (self) {
            self->setBusy(false);
            self->accept();
        }
        // The unit and its users exist now: the root view moves on. The
        // announcement may replace the page this dialog stood over, so
        // nothing of the dialog is touched after it.
        app->refresh();
        app->backup().autoBackup();
    });
}

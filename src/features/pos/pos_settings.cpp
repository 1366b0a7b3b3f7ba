/*
 * Fills the settings dialog from AppDb and writes the edits back under the keys pos_location,
 * receipt_footer, receipt_printer_url and receipt_printer_name. A picked location waits in
 * locationId_ and the footer in its input until save() stores both. The printer takes a shorter
 * path: selectPrinter() and clearPrinter() act on the settings at once and then call render(),
 * which reads the name back, so "Cancel" does not undo a printer change.
 */
#include "pos_settings.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/print/receipt_printer.h"
#include "core/theme.h"
#include "core/print/doc_print.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PosSettingsDialog::PosSettingsDialog(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("pos.settingsDialog");
    setWindowTitle(QStringLiteral("POS Settings (this computer)"));
    setModal(true);
    setFixedWidth(440);
    AppDb& db = app_.db();
    // Without a stored location the dialog starts from godamId(). "Save" then writes that id, even
    // when the pick was never touched.
    locationId_ = db.setting(QStringLiteral("pos_location")).value_or(db.godamId());

    auto* col = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("POS Settings (this computer)"), this);
    title->setFont(theme::titleMedium());
    col->addWidget(title);
    location_ = new Pick(QStringLiteral("Sell stock from"), QStringLiteral("Nothing defined yet"),
                         lookup(db, masterDef(QStringLiteral("locations")), locationId_), locationId_, true, this);
    location_->setObjectName("pos.settingsLocation");
    // An empty choice is ignored, so locationId_ keeps the last real id and save() has no empty
    // one to write.
    location_->onChange = [this](const std::optional<QString>& id) {
        if (!id) return;
        locationId_ = *id;
        location_->setValue(id);
    };
    col->addWidget(location_);
    col->addWidget(new QLabel(QStringLiteral("Receipt footer"), this));
    footer_ = new QLineEdit(this);
    footer_->setObjectName("pos.settingsFooter");
    footer_->setPlaceholderText(QStringLiteral("Thank you for shopping with us!"));
    // With no stored footer the input stays empty and shows the placeholder, which is not text and
    // so is never saved.
    footer_->setText(db.setting(QStringLiteral("receipt_footer")).value_or(QString()));
    col->addWidget(footer_);

    auto* printerRow = new QHBoxLayout;
    printer_ = new QLabel(this);
    printer_->setTextFormat(Qt::PlainText);
    printer_->setObjectName("pos.settingsPrinter");
    clearPrinter_ = makeButton(QStringLiteral("Clear"), ButtonKind::text, this);
    auto* select = makeButton(QStringLiteral("Select"), ButtonKind::outlined, this);
    printerRow->addWidget(printer_, 1);
    printerRow->addWidget(clearPrinter_);
    printerRow->addWidget(select);
    col->addLayout(printerRow);
    connect(clearPrinter_, &QPushButton::clicked, this, &PosSettingsDialog::clearPrinter);
    connect(select, &QPushButton::clicked, this, &PosSettingsDialog::selectPrinter);

    auto* buttons = new QHBoxLayout;
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    auto* saveBtn = makeButton(QStringLiteral("Save"), ButtonKind::filled, this);
    saveBtn->setObjectName("pos.settingsSave");
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveBtn);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveBtn, &QPushButton::clicked, this, &PosSettingsDialog::save);
    render();
}

// The label and the "Clear" button follow one read of the stored name, so they cannot disagree: no
// name gives "ask every time" and hides the button.
void PosSettingsDialog::render() {
    const auto name = app_.db().setting(QStringLiteral("receipt_printer_name"));
    printer_->setText(QStringLiteral("Receipt printer: ") + name.value_or(QStringLiteral("ask every time")));
    clearPrinter_->setVisible(bool(name));
}

void PosSettingsDialog::save() {
    AppDb& db = app_.db();
    db.setSetting(QStringLiteral("pos_location"), locationId_);
    // A footer of spaces counts as empty and removes the key, so the next read finds no value
    // instead of an empty one.
    const QString footer = footer_->text().trimmed();
    if (footer.isEmpty()) db.removeSetting(QStringLiteral("receipt_footer"));
    else db.setSetting(QStringLiteral("receipt_footer"), footer);
    accept();
}

void PosSettingsDialog::selectPrinter() {
    // The dialog may be gone by the time the picker returns or throws, so self is checked before
    // any member or the message is used.
    QPointer<PosSettingsDialog> self(this);
    try {
        const bool chosen = pickReceiptPrinter(this, app_.db(), docPrintService(app_));
        if (self && chosen) render();
    } catch (const std::exception& e) {
        if (self) showMessage(this, QStringLiteral("Could not list printers: ") + QString::fromUtf8(e.what()), true);
    }
}

void PosSettingsDialog::clearPrinter() {
    // Both keys go together: render() looks at the name only, so a url left behind would not show
    // here.
    app_.db().removeSetting(QStringLiteral("receipt_printer_url"));
    app_.db().removeSetting(QStringLiteral("receipt_printer_name"));
    render();
}

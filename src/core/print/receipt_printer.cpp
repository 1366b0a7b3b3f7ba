/*
 * Sorts the printers a service reports, offers the available ones in a modal list and hands back
 * the one picked. chooseReceiptPrinter drives this: it sorts, runs the dialog and reads the result
 * before deleting it. The dialog fills shown_ in step with its list rows, so a clicked row leads
 * straight to its PrinterInfo.
 */
#include "receipt_printer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QList<PrinterInfo> sortedPrinters(QList<PrinterInfo> printers) {
    std::stable_sort(printers.begin(), printers.end(), [](const PrinterInfo& a, const PrinterInfo& b) {
        // The name decides only between equal flags: B, a and the default Z come out as Z, B, a,
        // capitals before small letters.
        if (a.isDefault != b.isDefault) return a.isDefault;
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return printers;
}

ReceiptPrinterDialog::ReceiptPrinterDialog(const QList<PrinterInfo>& printers, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Receipt Printer"));
    setObjectName(QStringLiteral("receiptPrinter.dialog"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("receiptPrinter.list"));
    for (const PrinterInfo& p : printers) {
        if (!p.available) continue;
        // QListWidget items show their text as plain text.
        auto* item = new QListWidgetItem(p.name, list_);
        if (p.isDefault) {
            QFont f = item->font();
            f.setItalic(true);
            item->setFont(f);
        }
        // Grows only together with the list, so row n is shown_[n]; skipped printers take a place
        // in neither.
        shown_ << p;
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    for (QAbstractButton* b : buttons->buttons())
        if (auto* pb = qobject_cast<QPushButton*>(b)) {
            // Push buttons in a dialog are auto-default; Enter in the list could otherwise press
            // Cancel.
            pb->setAutoDefault(false);
            pb->setDefault(false);
        }
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto choose = [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row < 0 || row >= shown_.size()) return;
        chosen_ = shown_[row];
        accept();
    };
    connect(list_, &QListWidget::itemClicked, this, choose);
    connect(list_, &QListWidget::itemActivated, this, choose);
}

std::optional<PrinterInfo> chooseReceiptPrinter(QWidget* context, PrintService& service) {
    QPointer<QWidget> asking(context);
    if (!service.canListPrinters()) return service.choosePrinter(context);
    const QList<PrinterInfo> printers = sortedPrinters(service.printers());
    // A context destroyed or hidden by now ends the choice; a null context from the start goes on.
    if (context && (!asking || !asking->isVisible())) return std::nullopt;
    QPointer<ReceiptPrinterDialog> dialog = new ReceiptPrinterDialog(printers, context);
    dialog->exec();
    if (!dialog) return std::nullopt;  // destroyed with its parent meanwhile
    // Copied out before the delete, since chosen() refers to a member of the dialog.
    std::optional<PrinterInfo> chosen = dialog->result() == QDialog::Accepted ? dialog->chosen() : std::nullopt;
    delete dialog;
    return chosen;
}

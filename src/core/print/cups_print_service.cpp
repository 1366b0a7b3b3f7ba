/*
 * Lists printers and sends finished PDF bytes through libcups, using the Qt print dialog only to
 * collect the user's choices; nothing is painted on a QPrinter. Jobs from printTo and from the
 * dialog both end in printCopies, which creates a job, starts its document, writes the bytes and
 * finishes it, in that order on the default CUPS connection. The dialog's print to file bypasses
 * CUPS and saves the same bytes. Failures surface as AppError, those of CUPS with its last error
 * text.
 */
#include "cups_print_service.h"

#include "data/app_error.h"

#include <QSaveFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <cups/cups.h>
#include <functional>
#include <memory>

namespace {

// CUPS replaces this text with later calls, so it must be read before any cleanup that talks to
// the server.
QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

QString destId(const cups_dest_t& d) {
    QString id = QString::fromUtf8(d.name);
    // The queue "office" with the instance "draft" becomes "office/draft"; printCopies splits it
    // again at the first slash.
    if (d.instance) id += QLatin1Char('/') + QString::fromUtf8(d.instance);
    return id;
}

// The destinations of the computer; throws when they cannot be listed.
struct Dests {
    cups_dest_t* list = nullptr;
    int count = 0;
    Dests() {
        count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list);
        const ipp_status_t status = cupsLastError();
        // A count of zero is ambiguous: with an OK or not-found status there are simply no
        // printers, with another status the listing failed.
        if (count == 0 && status != IPP_STATUS_OK && status != IPP_STATUS_ERROR_NOT_FOUND)
            throw AppError(QStringLiteral("The printing system did not answer (%1).").arg(lastCupsError()));
    }
    ~Dests() { cupsFreeDests(count, list); }
    // The destructor frees the list, so a copy would free it twice.
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;
};

QPageLayout layoutFor(PrintFormat format) {
    if (format == PrintFormat::roll80) {
        // 80 mm wide; the roll has no fixed height, so offer a tall page.
        return QPageLayout(QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("Roll 80 mm"),
                                     QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    }
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

}  // namespace

QList<PrinterInfo> CupsPrintService::printers() {
    Dests dests;
    QList<PrinterInfo> out;
    for (int i = 0; i < dests.count; ++i) {
        const cups_dest_t& d = dests.list[i];
        PrinterInfo p;
        // The strings taken from the destination are copies, so the result outlives `dests`.
        p.id = destId(d);
        const char* info = cupsGetOption("printer-info", d.num_options, d.options);
        // Falls back to the identifier when the description is absent or empty.
        p.name = info && *info ? QString::fromUtf8(info) : p.id;
        if (d.instance) p.name += QStringLiteral(" (") + QString::fromUtf8(d.instance) + QLatin1Char(')');
        p.isDefault = d.is_default != 0;
        const char* state = cupsGetOption("printer-state", d.num_options, d.options);
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
        // A printer counts as available unless an attribute says otherwise; a missing attribute
        // does not count against it.
        p.available = !(state && QByteArray(state) == "5") &&
                      !(accepting && QByteArray(accepting) == "false");
        out << p;
    }
    return out;
}

// The format is not used: the bytes go out as they are, with one copy.
void CupsPrintService::printTo(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                               PrintFormat) {
    printCopies(printer, pdf, jobName, 1);
}

void CupsPrintService::printCopies(const PrinterInfo& printer, const QByteArray& pdf,
                                   const QString& jobName, int copies) {
    const QString shown = printer.name.isEmpty() ? printer.id : printer.name;
    // "office/draft" gives the name "office" and the instance "draft"; a plain "office" leaves the
    // instance empty, which is passed to CUPS as null.
    const QByteArray name = printer.id.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printer.id.section(QLatin1Char('/'), 1).toUtf8();
    if (name.isEmpty()) throw AppError(QStringLiteral("No printer is chosen."));

    // The named destination must exist now: an unknown or vanished printer
    // is an error, never a document written somewhere else.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        throw AppError(QStringLiteral("The printer %1 is not available (%2).").arg(shown, lastCupsError()));
    // One destination was returned, hence the count of 1. The guards free everything on each throw
    // below, in reverse order, so the info goes before its destination.
    std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> destGuard(dest,
                                                                   [](cups_dest_t* d) { cupsFreeDests(1, d); });
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        throw AppError(QStringLiteral("The printer %1 is not available (%2).").arg(shown, lastCupsError()));
    std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t*)> infoGuard(info, cupsFreeDestInfo);

    int numOptions = 0;
    cups_option_t* options = nullptr;
    if (copies > 1)
        numOptions = cupsAddOption(CUPS_COPIES, QByteArray::number(copies).constData(), numOptions, &options);
    // Made only after the option is added, because cupsAddOption may move the array and change the
    // pointer. For a single copy the pointer stays null and the deleter does not run.
    std::unique_ptr<cups_option_t, std::function<void(cups_option_t*)>> optionsGuard(
        options, [numOptions](cups_option_t* o) { cupsFreeOptions(numOptions, o); });

    const QByteArray title = jobName.toUtf8();
    int jobId = 0;
    // Fills jobId. From here on a job exists on the server, so a failure to start or write the
    // document cancels it instead of leaving an empty or partial job behind.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &jobId, title.constData(), numOptions, options) !=
        IPP_STATUS_OK)
        throw AppError(QStringLiteral("The printer %1 did not take the job (%2).").arg(shown, lastCupsError()));
    // The closing 0, null and 1 mean no document options and that this is the job's last document.
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, jobId, title.constData(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        const QString error = lastCupsError();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
        throw AppError(QStringLiteral("The printer %1 did not take the job (%2).").arg(shown, error));
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        const QString error = lastCupsError();
        // The open request is ended first, since the cancel goes over the same connection.
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
        throw AppError(QStringLiteral("The printer %1 did not take the job (%2).").arg(shown, error));
    }
    // The server's answer to the document is read here, so a successful write alone does not mean
    // the job was taken. Success means handed over, not yet printed.
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) != IPP_STATUS_OK)
        throw AppError(QStringLiteral("The printer %1 did not take the job (%2).").arg(shown, lastCupsError()));
}

void CupsPrintService::printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                       PrintFormat format) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageLayout(layoutFor(format));
    // exec() runs an event loop in which the parent may be destroyed together with its dialog; the
    // QPointer then turns null, which prevents a second delete.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    const int result = dialog->exec();
    if (!dialog) return;  // went away with its parent
    delete dialog;
    if (result != QDialog::Accepted) return;

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // "Print to file": the finished bytes, unchanged, into the file the
        // user named in the dialog.
        const QString path = printer.outputFileName();
        if (path.isEmpty()) throw AppError(QStringLiteral("No file was named to print to."));
        // Written beside it and moved into place whole, so a failed write
        // leaves no half file (and keeps an older file of that name).
        QSaveFile f(path);
        // Stops at the first step that fails, so errorString() tells of that one. Without a
        // commit, QSaveFile discards what it wrote.
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit())
            throw AppError(QStringLiteral("Could not write %1: %2.").arg(path, f.errorString()));
        return;
    }
    PrinterInfo chosen;
    // The dialog yields just a printer name, which serves as identifier and shown name alike.
    chosen.id = printer.printerName();
    chosen.name = printer.printerName();
    // Three copies travel as one PDF with a copies option of 3.
    printCopies(chosen, pdf, jobName, printer.copyCount());
}

std::optional<PrinterInfo> CupsPrintService::choosePrinter(QWidget* parent) {
    QPrinter printer;
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    dialog->setWindowTitle(QStringLiteral("Select Receipt Printer"));
    const int result = dialog->exec();
    if (!dialog) return std::nullopt;
    delete dialog;
    // Output to a file is an accepted dialog too, but it names no printer, so it counts as no
    // choice.
    if (result != QDialog::Accepted || printer.outputFormat() != QPrinter::NativeFormat ||
        printer.printerName().isEmpty())
        return std::nullopt;
    // The default and available flags are set without asking CUPS.
    return PrinterInfo{printer.printerName(), printer.printerName(), false, true};
}

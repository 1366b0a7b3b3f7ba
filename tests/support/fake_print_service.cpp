/*
 * Answers print calls from the fields a test has set and records each job, so a test can check
 * printing without a printer or a dialog.
 */
#include "fake_print_service.h"

#include "data/app_error.h"

QList<PrinterInfo> FakePrintService::printers() {
    // Counted before the throw, so a failed listing counts too.
    ++listCalls;
    if (listError) throw AppError(*listError);
    return printerList;
}

void FakePrintService::printTo(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                               PrintFormat format) {
    // Throws before the append, so a refused job leaves no record.
    if (directError) throw AppError(*directError);
    jobs.append(Job{true, printer, pdf, jobName, format, nullptr});
}

void FakePrintService::printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                       PrintFormat format) {
    jobs.append(Job{false, {}, pdf, jobName, format, parent});
}

std::optional<PrinterInfo> FakePrintService::choosePrinter(QWidget*) {
    ++chooserCalls;
    return chooserAnswer;
}

/*
 * Takes the database and the print service from the App and passes them on to sendToPrinter
 * together with the document and its dialog parent.
 */
#include "doc_print.h"

#include "core/app.h"
#include "core/print/send.h"
#include "core/registry.h"
#include "platform/print_platform.h"

PrintService& docPrintService(App& app) { return app.registry().printService(); }

void sendDocToPrinter(App& app, const QByteArray& pdf, const QString& jobName, bool receipt) {
    QWidget* parent = app.printing() ? app.printing()->dialogParent() : nullptr;
    sendToPrinter(app.db(), docPrintService(app), parent, pdf, jobName, receipt);
}

#pragma once
#include <QByteArray>
#include <QString>

class App;
class PrintService;

// The print service of the App's prints: its registry's (the system's own
// unless a test set a fake).
PrintService& docPrintService(App& app);

// Hands a document's PDF to the App's print service: a receipt straight to
// this PC's receipt printer when one is chosen, else through the print
// dialog (over the host's window when there is one).
void sendDocToPrinter(App& app, const QByteArray& pdf, const QString& jobName, bool receipt);

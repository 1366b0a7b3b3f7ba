#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

// A printer as the print service lists it. The identifier is stored and
// handed back to the service unchanged.
struct PrinterInfo {
    QString id;
    QString name;
    bool isDefault = false;
    bool available = true;
    bool operator==(const PrinterInfo& o) const {
        return id == o.id && name == o.name && isDefault == o.isDefault && available == o.available;
    }
};

// The page format offered with a job: the 80 mm roll for receipts, A4
// portrait with 2 cm margins for everything else. The PDF's own pages still
// decide; the format is only the starting choice of a dialog.
enum class PrintFormat { roll80, a4 };

// Printing as the system offers it. Printer identifiers and job names are
// data (they may come from a restored backup) and are passed only as
// library arguments, never through a shell or a command line.
class PrintService {
public:
    virtual ~PrintService() = default;

    // Whether this service can list the printers of the computer.
    virtual bool canListPrinters() const = 0;
    // The printers of the computer; an empty list when there are none.
    // Throws AppError when they cannot be listed.
    virtual QList<PrinterInfo> printers() = 0;
    // Sends the PDF bytes unchanged to the printer named by its identifier.
    // Throws AppError when the printer is unknown or refuses the job; never
    // writes the document anywhere else instead.
    virtual void printTo(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                         PrintFormat format) = 0;
    // Opens the system print dialog with the job name and the format as its
    // first choice, then hands the chosen printer the bytes unchanged.
    // Returns when the job has been handed over or the dialog was cancelled
    // (neither is reported). Failures of the chosen printer throw.
    virtual void printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                 PrintFormat format) = 0;
    // The service's own printer chooser, for when it cannot list printers.
    // None when nothing was chosen.
    virtual std::optional<PrinterInfo> choosePrinter(QWidget* parent) = 0;
};

#pragma once
#include "core/print/print_service.h"

#include <QList>
#include <optional>

// A print service that records every job instead of printing.
class FakePrintService : public PrintService {
public:
    struct Job {
        bool direct = false;   // straight to a printer, else through the dialog
        PrinterInfo printer;   // the printer of a direct job
        QByteArray pdf;
        QString name;
        PrintFormat format = PrintFormat::a4;
        QWidget* parent = nullptr;
    };

    // What the fake answers.
    bool canList = true;
    QList<PrinterInfo> printerList;
    std::optional<QString> listError;    // printers() throws AppError with it
    std::optional<QString> directError;  // printTo() throws AppError with it
    std::optional<PrinterInfo> chooserAnswer;

    // What it was asked.
    QList<Job> jobs;
    int listCalls = 0;
    int chooserCalls = 0;

    bool canListPrinters() const override { return canList; }
    QList<PrinterInfo> printers() override;
    void printTo(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                 PrintFormat format) override;
    void printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                         PrintFormat format) override;
    std::optional<PrinterInfo> choosePrinter(QWidget* parent) override;
};

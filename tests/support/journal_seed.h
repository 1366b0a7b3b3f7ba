#pragma once
#include "data/app_db.h"
#include "data/factory.h"
#include "support/unit_builder.h"

#include <QList>
#include <QString>
#include <optional>

// Credit sales, counter bills and payments written straight into their
// tables, each with its stock moves (through the engine's stock blocks, at
// average cost) and its balanced journal (through the engine's journal
// writer), as the postings book them. For report tests that need these
// documents before the engine posts them itself.
class JournalSeed {
public:
    JournalSeed(AppDb& db, Factory& f) : db_(db), f_(f) {}

    // A credit sale (or, with isReturn, a sale return) of whole pieces at
    // the location; returns the sales row's id.
    QString creditSale(const QString& date, const QString& customerId, const QString& locationId,
                       const QList<SaleLine>& lines, bool isReturn = false);
    // A counter bill at the location paid wholly by one method ("cash" or
    // "card"); pieces with a negative qty are taken back. The first bill
    // opens a till shift for this PC.
    QString posBill(const QString& date, const QString& locationId, const QList<SaleLine>& lines,
                    const QString& method = QStringLiteral("cash"));
    // A payment of one of the seven kinds; party is the customer, supplier,
    // staff member or expense head the kind needs (none for the owner kinds).
    QString payment(const QString& kind, const QString& date, qint64 amount,
                    const std::optional<QString>& party, bool bank = false, qint64 advanceDeducted = 0);
    QString expenseHead(const QString& name);
    // Marks the document, its stock moves and its journal lines void.
    void voidDoc(const QString& table, const QString& id);

private:
    QString shift(const QString& date);

    AppDb& db_;
    Factory& f_;
    QString shift_;
};

// Writes a copy of a row under a new id, changed as given, the way an older
// version (or a pulled row) could have: straight into its table, the
// store's checks not applied. Returns the copy's id.
QString copyRow(AppDb& db, const QString& table, const QString& id, const Row& changes);

// One seeded unit for the report tests, three days of business:
//  day1: owner's capital 100000 cash; credit purchase of 100 cloth at 200
//        (and a second one, voided); cash purchase of 10 red lining at 100;
//        expense 700 cash; cutting of 10 M + 10 L blue shirts by Aslam
//        (1.5 cloth a piece, wage 50); stitching of all 20 by Babar (wage 80).
//  day2: 6 M to the shop; credit sale of 4 M to Bilal at 1000; counter bill
//        of 2 M at 1200 in cash at the shop; recovery 1500 cash from Bilal
//        (and one of 999, voided);
//        payment 5000 by bank to Mills; advance 300 cash to Aslam; wages
//        500 cash to Aslam with the 300 advance deducted; drawing 200 cash.
//  day3: credit sale of 1 L to Bilal; return of 1 M from Bilal; a credit
//        sale of 1 L to Kamran, voided.
// Chand is a worker who never worked; Looms a supplier paid 100 in advance
// on day3 by bank.
struct SeededUnit : PostingUnit {
    SeededUnit();

    JournalSeed seed{*db, *f};
    const QString day1 = QStringLiteral("2025-01-06");
    const QString day2 = QStringLiteral("2025-01-07");
    const QString day3 = QStringLiteral("2025-01-08");

    QString godam, shop;
    QString mills, looms, bilal, kamran;
    QString aslam, babar, chand;
    QString cloth, lining, red, blue, sizeM, sizeL, shirt, shirtM, shirtL;
    QString electricity;

    QString purchase, voidPurchase, cashPurchase, cutting, stitching, transfer;
    QString sale1, bill, receipt, sale2, saleReturn, voidSale;
    QString voidReceipt, supplierPay, advance, wages, expense, capital, drawing, loomsPay;
};

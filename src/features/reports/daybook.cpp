/*
 * Gathers one day's work, sales, payments and money flows into a DaybookDay and turns that value
 * into the sections of a printed report. readDaybook takes its figures from the app's reports and
 * calls flowSection once for cash and once for bank. printData works from the stored value alone,
 * so a print shows the figures that were read even if the data has changed since. shiftDay stands
 * apart from this path and works out the day for a step back or forward.
 */
#include "daybook.h"

#include "data/accounts.h"
#include "report_catalogue.h"

#include "core/app.h"
#include "core/format.h"
#include "data/reports.h"

#include <QDate>

namespace {

DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

// Zero gives an empty text, so a flow row shows a figure only on the side where money moved.
QString cell(qint64 paisa) { return paisa == 0 ? QString() : money(paisa); }

}  // namespace

// The day is passed as both ends of the range, which limits the flow to that one day.
RepSection flowSection(App& app, const QString& title, const QString& account, const QString& day) {
    const MoneyFlow flow = moneyFlow(app, account, day, day);
    Rows rows;
    rows << Row{{QStringLiteral("label"), QStringLiteral("Opening balance")}, {QStringLiteral("bal"), flow.opening}};
    qint64 balance = flow.opening;
    for (const Row& r : flow.rows) {
        const qint64 in = r.integer(QStringLiteral("cash_in"));
        const qint64 out = r.integer(QStringLiteral("cash_out"));
        // The running balance starts at the opening figure: 1000 with 500 in becomes 1500, and 200
        // out on the next row makes it 1300.
        balance += in - out;
        rows << Row{{QStringLiteral("label"), r.value(QStringLiteral("label"))},
                    {QStringLiteral("in"), cell(in)},
                    {QStringLiteral("out"), cell(out)},
                    {QStringLiteral("bal"), balance}};
    }
    // The closing figure comes from the flow itself, not from the running balance, so the last two
    // balances agree only while the rows account for the whole change of the day.
    rows << Row{{QStringLiteral("label"), QStringLiteral("Closing balance")}, {QStringLiteral("bal"), flow.closing}};
    // In and Out are text columns because cell() has already formatted them; the balance goes in
    // as raw paisa for the money column.
    return RepSection{title,
                      {col("label", "", C::text), col("in", "In", C::text), col("out", "Out", C::text),
                       col("bal", "Balance", C::money)},
                      rows,
                      false};
}

DaybookDay readDaybook(App& app, const QString& day) {
    const Row f = app.reports().daybook(day);
    // Captures the one row read above, so the figures taken through it share a single read.
    auto n = [&f](const char* key) { return f.integer(QString::fromUtf8(key)); };
    // A null choice becomes an empty optional, which opens the report without a choice, as the
    // wages sheet line does.
    auto line = [](const char* label, std::optional<qint64> pcs, qint64 amount, const char* key,
                   const char* choice) {
        return DaybookLine{QString::fromUtf8(label), pcs, amount, QString::fromUtf8(key),
                           choice ? std::optional<QString>(QString::fromUtf8(choice)) : std::nullopt};
    };
    DaybookDay d;
    d.day = day;
    d.sections << DaybookSection{
        QStringLiteral("Work"),
        {line("Cutting", n("cutting_pcs"), n("cutting_wages"), "work_detail", "cutting"),
         line("Stitching", n("stitching_pcs"), n("stitching_wages"), "work_detail", "stitching")}};
    d.sections << DaybookSection{
        QStringLiteral("Sale & Purchase"),
        {line("POS / Cash Sale", app.reports().salePieces("pos", day), n("pos_sale"), "sales_items", "pos"),
         line("Credit Sale", app.reports().salePieces("credit", day), n("credit_sale"), "sales_items", "credit"),
         line("Sale Return", app.reports().salePieces("return", day), n("sale_return"), "sales_items", "return"),
         line("Recovery from Customers", std::nullopt, n("recovery"), "recoveries", "list"),
         line("Material Purchase (Credit)", std::nullopt, n("purchase_credit"), "purchases", "list"),
         line("Material Purchase (Cash)", std::nullopt, n("purchase_cash"), "purchases", "list"),
         line("Material Returned", std::nullopt, n("purchase_return"), "purchases", "list")}};
    d.sections << DaybookSection{
        QStringLiteral("Payments"),
        {line("Wages Paid", std::nullopt, n("wages_paid"), "payments", "wages_payment"),
         line("Advance Deducted from Wages", std::nullopt, n("advance_deducted"), "wages_sheet", nullptr),
         line("Advance Given", std::nullopt, n("advance_paid"), "payments", "staff_advance"),
         line("Supplier Payments", std::nullopt, n("supplier_payment"), "payments", "supplier_payment"),
         line("Expenses", std::nullopt, n("expenses"), "payments", "expense"),
         line("Owner Withdrawal", std::nullopt, n("owner_drawing"), "payments", "owner_drawing")}};
    // The two flows are kept out of the sections list because the page puts them in a column of
    // their own.
    d.cash = flowSection(app, QStringLiteral("Cash"), account::kCash, day);
    d.bank = flowSection(app, QStringLiteral("Bank"), account::kBank, day);
    const qint64 profit = app.reports().profitLoss(day, day).profit;
    d.totals << qMakePair(QStringLiteral("Cash in hand"), QStringLiteral("Rs ") + money(n("cash_closing")));
    // The label carries the sign and the amount is shown without one: a profit of -1500 paisa
    // reads as a loss of 1500 paisa. Zero counts as a profit.
    d.totals << qMakePair(profit >= 0 ? QStringLiteral("Profit of the day") : QStringLiteral("Loss of the day"),
                          QStringLiteral("Rs ") + money(profit < 0 ? -profit : profit));
    return d;
}

// Lines with a zero amount are kept. A line without a piece count prints an empty cell, while a
// count of 0 prints as 0.
RepData DaybookDay::printData() const {
    RepData data;
    for (const DaybookSection& s : sections) {
        Rows rows;
        for (const DaybookLine& l : s.lines)
            rows << Row{{QStringLiteral("label"), l.label},
                        {QStringLiteral("pcs"), l.pieces ? QString::number(*l.pieces) : QString()},
                        {QStringLiteral("amount"), l.amount}};
        data.sections << RepSection{s.title,
                                    {col("label", "", C::text), col("pcs", "Pcs", C::text),
                                     col("amount", "Amount", C::money)},
                                    rows,
                                    false};
    }
    data.sections << cash << bank;
    data.extra = totals;
    return data;
}

// Dates are compared as ISO text, which sorts in calendar order because year, month and day have
// fixed widths. Text that is no valid date comes back unchanged, and so does today when asked to
// move by 1.
QString shiftDay(const QString& day, int days) {
    const QDate d = QDate::fromString(day, Qt::ISODate);
    if (!d.isValid()) return day;
    const QString next = isoDate(d.addDays(days));
    return next > today() ? day : next;
}

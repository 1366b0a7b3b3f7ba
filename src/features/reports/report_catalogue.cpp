// The catalogue of reports and the builders that several reports share:
// ledgers, party names, expense heads, day and month grouping and the cash
// and bank flow of the daybook.
#include "report_catalogue.h"

#include "core/app.h"
#include "core/format.h"
#include "data/accounts.h"
#include "data/reports.h"
#include "data/document_kinds.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Turns the literals of one catalogue line into a Rep. The arguments after dates are optional but
// positional, so a report with a party and no choices passes {} to reach the table, as
// customer_ledger does. The braces fill Rep in its field order, so a field moved there has to move
// here as well.
Rep make(const char* key, const char* title, const char* group, const char* description,
         RepData (*build)(App&, const RepArgs&), RepDates dates, LabelValues choices = {},
         std::optional<QString> table = std::nullopt, std::optional<QString> label = std::nullopt,
         bool required = false) {
    return Rep{QString::fromUtf8(key), QString::fromUtf8(title), QString::fromUtf8(group),
               QString::fromUtf8(description), build, dates, std::move(choices), std::move(table),
               std::move(label), required};
}

// Keeps the pairs in the order written. ReportViewState takes the first key as the choice when its
// caller gives none, so reordering a list changes that default.
LabelValues opts(std::initializer_list<std::pair<const char*, const char*>> list) {
    LabelValues out;
    for (const auto& [k, v] : list) out.append({QString::fromUtf8(k), QString::fromUtf8(v)});
    return out;
}

// These headings repeat the literals S, W, M, K and A in build(). reportGroups() returns these
// while each Rep carries the literal, so both spellings have to stay equal for a report to match
// its heading.
const QString kSales = QStringLiteral("Sales & Recovery");
const QString kWork = QStringLiteral("Cutting, Stitching & Wages");
const QString kMaterial = QStringLiteral("Material & Purchase");
const QString kStock = QStringLiteral("Stock");
const QString kAccounts = QStringLiteral("Accounts");

QList<Rep> build() {
    using R = RepDates;
    const char* S = "Sales & Recovery";
    const char* W = "Cutting, Stitching & Wages";
    const char* M = "Material & Purchase";
    const char* K = "Stock";
    const char* A = "Accounts";
    const LabelValues stocks = opts({{"ready", "Ready Goods"}, {"wip", "Cut Goods"}, {"material", "Material"}});
    const LabelValues grouped = opts({{"list", "Each Entry"}, {"day", "By Day"}, {"month", "By Month"},
                                      {"customer", "By Customer"}});
    // The date mode decides which fields ReportView creates: range gives From and To, asOf a
    // single date and none no date field. A final true makes the party required, as for the worker
    // ledger, whose builder answers with a message until a name is picked. reportOf() returns the
    // first match, so a key must not occur twice. The cash book uses account codes as its choice
    // keys.
    return {
        make("sales_items", "Item Wise Sale", S, "Qty, rate and amount of every item sold", rep::salesItems,
             R::range, opts({{"all", "All"}, {"pos", "POS"}, {"credit", "Credit"}, {"return", "Returns"}})),
        make("sales_summary", "Sale Summary", S, "Sale by day, month or customer, with profit",
             rep::salesSummary, R::range,
             opts({{"day", "By Day"}, {"month", "By Month"}, {"customer", "By Customer"}})),
        make("recoveries", "Recovery", S, "Money received from customers: each entry, day, month or customer",
             rep::recoveries, R::range, grouped, QStringLiteral("customers"), QStringLiteral("Customer")),
        make("receivables", "Outstanding / Receivable", S, "Which customer has to pay how much",
             rep::receivables, R::asOf),
        make("customer_ledger", "Customer Ledger", S, "Every bill and payment of one customer",
             rep::customerLedger, R::range, {}, QStringLiteral("customers"), QStringLiteral("Customer"), true),
        make("work_summary", "Worker Wise Work", W, "Pieces and wages of each worker", rep::workSummary,
             R::range),
        make("work_detail", "Work Detail", W, "Every cutting or stitching line with rate and wages",
             rep::workDetail, R::range, opts({{"cutting", "Cutting"}, {"stitching", "Stitching"}}),
             QStringLiteral("staff"), QStringLiteral("Worker")),
        make("production_items", "Item Wise Production", W, "How many pieces of each item were cut and stitched",
             rep::productionItems, R::range),
        make("wages_sheet", "Wages Sheet", W, "Old balance, earned, advance cut, paid and balance of each worker",
             rep::wagesSheet, R::range),
        make("worker_ledger", "Worker Ledger", W, "Wages, advances and payments of one worker",
             rep::workerLedger, R::range, {}, QStringLiteral("staff"), QStringLiteral("Worker"), true),
        make("purchases", "Material Purchase", M, "Purchases by entry, supplier or material", rep::purchases,
             R::range, opts({{"list", "Each Entry"}, {"supplier", "By Supplier"}, {"material", "By Material"}})),
        make("material_used", "Material Used", M, "Recipe qty against the qty really used", rep::materialUsed,
             R::range),
        make("payables", "Supplier Balances", M, "How much we have to pay each supplier", rep::payables,
             R::asOf),
        make("supplier_ledger", "Supplier Ledger", M, "Every purchase and payment of one supplier",
             rep::supplierLedger, R::range, {}, QStringLiteral("suppliers"), QStringLiteral("Supplier"), true),
        make("stock_value", "Stock Report", K, "Qty and value in stock, size and color wise", rep::stockValue,
             R::none, stocks, QStringLiteral("categories"), QStringLiteral("Category")),
        make("stock_moves", "Stock In / Out", K, "Opening, in, out and closing qty of a period", rep::stockMoves,
             R::range, stocks),
        make("transfers", "Stock Transfer (STR)", K, "Item wise stock sent to outlets and returned",
             rep::transfers, R::range),
        make("cash_book", "Cash Book", A, "Every cash and bank entry with running balance", rep::cashBook,
             R::range, LabelValues{{account::kCash, QStringLiteral("Cash")}, {account::kBank, QStringLiteral("Bank")}}),
        make("payments", "Payments Made", A, "Wages, advances, suppliers, expenses and owner cash",
             rep::payments, R::range,
             opts({{"all", "All"}, {"wages_payment", "Wages"}, {"staff_advance", "Advance"},
                   {"supplier_payment", "Suppliers"}, {"expense", "Expenses"}, {"owner_drawing", "Owner"}})),
        make("expenses", "Expense Summary", A, "Total of each expense head", rep::expenses, R::range),
        make("trial_balance", "Trial Balance", A, "Debit and credit balance of every account",
             rep::trialBalance, R::asOf),
        make("profit_loss", "Profit & Loss", A, "Sales, cost, expenses and net profit", rep::profitLoss,
             R::range),
        make("balance_sheet", "Balance Sheet", A, "What the factory owns and owes", rep::balanceSheet, R::asOf),
    };
}

QString text(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The list is built on the first call and not changed afterwards, so a reference to one of its
// entries stays valid for the rest of the run.
const QList<Rep>& reports() {
    static const QList<Rep> all = build();
    return all;
}

const QStringList& reportGroups() {
    static const QStringList groups{kSales, kWork, kMaterial, kStock, kAccounts};
    return groups;
}

const Rep& reportOf(const QString& key) {
    for (const Rep& r : reports())
        if (r.key == key) return r;
    throw std::logic_error("no report " + key.toStdString());
}

namespace rep {

double q3(double v) { return std::round(v * 1000.0) / 1000.0; }

// A quantity of 0 gives 0 instead of a division by zero. Otherwise 1001 over 2 is 500.5 and
// becomes 501, and -1001 over 2 becomes -501.
qint64 perUnit(qint64 amount, double qty) {
    if (qty == 0) return 0;
    return qint64(std::llround(double(amount) / qty));
}

QString typeLabel(const QString& docNo) { return docTypeLabel(docNo).value_or(QString()); }

namespace {

// Names of master rows read once per build, however many lines name them.
class Names {
public:
    explicit Names(Reports& reports) : reports_(reports) {}
    QString of(const QString& table, const QVariant& id) {
        // The id alone would not do as a key, because customer 5 and supplier 5 are different
        // parties. The line feed keeps table and id apart in the joined text.
        const QString key = table + QLatin1Char('\n') + id.toString();
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd()) return *it;
        // table is one of the literal master names of _who.
        const QString name = reports_.nameOf(table, id.toString());
        cache_.insert(key, name);
        return name;
    }

private:
    Reports& reports_;
    QHash<QString, QString> cache_;
};

// Pairs the id column of a document with the master table that names it. The names appear in this
// order in a joined text, and _ledger uses the position to get from a column to its table.
const QList<QPair<const char*, const char*>>& whoParties() {
    static const QList<QPair<const char*, const char*>> parties{
        {"customer_id", "customers"}, {"supplier_id", "suppliers"}, {"staff_id", "staff"},
        {"expense_head_id", "expense_heads"}};
    return parties;
}
const char* const kWhoTexts[] = {"walkin_name", "notes"};

// The columns of a document that whoWith reads, wherever a table has them.
const QStringList& whoColumns() {
    // Party columns come first and the plain texts after them. _ledger tells them apart by
    // position alone: columns 0 to 3 are ids to look up, 4 and 5 are shown as read.
    static const QStringList all = [] {
        QStringList c;
        for (const auto& p : whoParties()) c << text(p.first);
        for (const char* t : kWhoTexts) c << text(t);
        return c;
    }();
    return all;
}

// contains is tested before isNull because document tables differ in their columns. Null parts are
// left out before the join, so a document with only a customer and notes gives the name, one
// bullet and the notes.
QString whoWith(Names& names, const Row& doc) {
    const auto& parties = whoParties();
    QStringList parts;
    for (const auto& [column, table] : parties)
        if (doc.contains(text(column)) && !doc.isNull(text(column)))
            parts << names.of(text(table), doc.value(text(column)));
    for (const char* c : kWhoTexts)
        if (doc.contains(text(c)) && !doc.isNull(text(c))) parts << doc.text(text(c));
    return parts.join(QStringLiteral("  \u2022  "));
}

// "Rs " and the closing balance as the ledger's total line shows it.
QString closingText(qint64 balance, bool party) {
    if (!party) return QStringLiteral("Rs ") + money(balance);
    // With a party the sign is put into words: -500 shows as 500 with "we have to pay", and 500
    // with "we have to receive". A zero balance gets neither. Without a party the line above
    // leaves the sign to money().
    QString out = QStringLiteral("Rs ") + money(balance < 0 ? -balance : balance);
    if (balance < 0) out += QStringLiteral(" (we have to pay)");
    if (balance > 0) out += QStringLiteral(" (we have to receive)");
    return out;
}

}  // namespace

QString _who(App& app, const Row& doc) {
    Names names(app.reports());
    return whoWith(names, doc);
}

namespace {

// A text that consecutive lines often share (a day's date, a table name),
// made once while it repeats.
class Repeated {
public:
    // Compares raw bytes with those of the last call, so a repeated value is not decoded again.
    // The sizes are compared first, which keeps memcmp within both buffers. The returned reference
    // is to a member that the next differing call overwrites, so a caller has to copy it to keep
    // it longer.
    const QString& of(QByteArrayView bytes) {
        if (!made_ || bytes.size() != bytes_.size() ||
            std::memcmp(bytes.data(), bytes_.constData(), size_t(bytes.size())) != 0) {
            bytes_ = bytes.toByteArray();
            text_ = QString::fromUtf8(bytes);
            made_ = true;
        }
        return text_;
    }

private:
    bool made_ = false;
    QByteArray bytes_;
    QString text_;
};

// The type name and number of a document as a ledger's detail shows them;
// the type name looked up again only when the prefix changes.
class Details {
public:
    QString of(const QString& docNo) {
        // The prefix is the part before the first dash, or the whole text if there is none. AB-17
        // has the prefix AB, and a following AB-18 reuses the label without a lookup.
        const qsizetype dash = docNo.indexOf(u'-');
        const QStringView prefix = dash < 0 ? QStringView(docNo) : QStringView(docNo).left(dash);
        if (!made_ || prefix != prefix_) {
            prefix_ = prefix.toString();
            label_ = typeLabel(prefix_);
            made_ = true;
        }
        QString out;
        out.reserve(label_.size() + 2 + docNo.size());
        out += label_;
        out += QLatin1String("  ");
        out += docNo;
        return out;
    }

private:
    bool made_ = false;
    QString prefix_;
    QString label_;
};

}  // namespace

// Works in two passes. The first reads the journal lines, makes a row for each with the running
// balance and remembers the document it came from. The second reads those documents table by table
// and writes into the note cell of the rows already made. Rows are found again by index, so
// nothing may be inserted, removed or sorted between the passes.
RepData _ledger(App& app, const RepArgs& args, const QString& account, const std::optional<QString>& also,
                bool party) {
    if (party && !args.party) {
        RepData d;
        d.message = QStringLiteral("Select a name to see the ledger.");
        return d;
    }
    Reports& reps = app.reports();
    const std::optional<QString> partyId = party ? args.party : std::nullopt;
    const qint64 opening = reps.ledgerOpening(account, partyId, args.from, also);

    Rows rows;
    // Debit and credit are 0 here, so the opening adds nothing to the column totals; its amount
    // stands only in balance. This row takes index 0, and the first journal line becomes row 1.
    rows.append(Row{{QStringLiteral("doc_date"), args.from},
                    {QStringLiteral("doc_no"), QStringLiteral("Opening")},
                    {QStringLiteral("debit"), qint64(0)},
                    {QStringLiteral("credit"), qint64(0)},
                    {QStringLiteral("balance"), opening},
                    {QStringLiteral("detail"), QStringLiteral("Opening balance")},
                    {QStringLiteral("note"), QString()}});

    // Every line's row is made once, over one shared list of names, with
    // the running balance and its detail as the line is read; its note
    // comes from its source document. The documents are read afterwards,
    // table by table, only the columns shown: the notes, or who the
    // document names.
    static const QStringList notes{QStringLiteral("notes")};
    const QStringList& docColumns = party ? notes : whoColumns();
    const auto keys = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("doc_date"), QStringLiteral("doc_no"), QStringLiteral("source"),
                    QStringLiteral("source_id"), QStringLiteral("debit"), QStringLiteral("credit"),
                    QStringLiteral("balance"), QStringLiteral("detail"), QStringLiteral("note")});
    // The position of note in keys, counted from 0. A column added before it changes this number
    // and also the order in which v is filled below.
    constexpr qsizetype kNote = 8;
    struct TableLines {
        QString table;
        QList<QByteArray> ids;     // each line's source_id
        QList<qsizetype> rowsAt;  // and its row
    };
    QList<TableLines> byTable;
    Repeated date, source;
    Details details;
    qint64 balance = opening;
    qsizetype lastTable = -1;
    reps.ledgerLines(account, partyId, args.from, args.to, also, [&](const Reports::Cells& c) {
        const qint64 debit = c.integer(4);
        const qint64 credit = c.integer(5);
        // Debits raise the balance and credits lower it: an opening of 500, a debit of 200 and
        // then a credit of 50 give 650. The order in which the lines arrive therefore decides the
        // balance shown on each.
        balance += debit - credit;
        const QString docNo = QString::fromUtf8(c.text(1));
        const QString& table = source.of(c.text(2));
        // The group of the previous line is tried first; otherwise the groups are searched and a
        // new one is added at the end. An index is kept instead of a pointer because append may
        // move the groups in memory.
        if (lastTable < 0 || byTable[lastTable].table != table) {
            lastTable = 0;
            while (lastTable < byTable.size() && byTable[lastTable].table != table) ++lastTable;
            if (lastTable == byTable.size()) byTable.append(TableLines{table, {}, {}});
        }
        byTable[lastTable].ids << c.text(3).toByteArray();
        // Taken before the row is appended, so rows.size() is the index this line's row is about
        // to get. ids and rowsAt grow together and have to stay parallel.
        byTable[lastTable].rowsAt << rows.size();
        QVariantList v;
        v.reserve(9);
        // The last value is the still empty note. A line whose document is skipped in the second
        // pass keeps it that way.
        v << date.of(c.text(0)) << docNo << table << QString::fromUtf8(c.text(3)) << debit << credit << balance
          << details.of(docNo) << QVariant();
        rows.append(Row(keys, std::move(v)));
    });

    const auto& parties = whoParties();
    const qsizetype partyCount = parties.size();
    QList<QString> partyTables;
    for (const auto& p : parties) partyTables << text(p.second);
    const QString separator = QStringLiteral("  \u2022  ");
    Names names(reps);
    // The whole account's lines are most of their period's documents.
    const QString docsFrom = party ? QString() : args.from;
    const QString docsTo = party ? QString() : args.to;
    for (const TableLines& t : byTable) {
        // The index i is a position in t.ids, and rowsAt turns it into the row to fill. The
        // requested columns start at cell 1. A missing document is refused in party mode, while
        // the whole account skips it.
        reps.eachDocument(t.table, t.ids, docsFrom, docsTo, docColumns,
                          party ? Reports::Missing::refuse : Reports::Missing::skip,
                          [&](const Reports::Cells& c, qsizetype i) {
                              Row& row = rows[t.rowsAt[i]];
                              if (party) {
                                  row.setAt(kNote, c.value(1));
                                  return;
                              }
                              // Who the document names, as _who joins them.
                              QString who;
                              bool first = true;
                              for (qsizetype k = 0; k < docColumns.size(); ++k) {
                                  const int at = int(1 + k);
                                  if (c.isNull(at)) continue;
                                  if (!first) who += separator;
                                  first = false;
                                  who += k < partyCount ? names.of(partyTables[k], c.value(at))
                                                        : QString::fromUtf8(c.text(at));
                              }
                              row.setAt(kNote, who);
                          });
    }

    // The balance column has the kind rate, unlike debit and credit, whose totals the Total row
    // shows. A sum of running balances would mean nothing.
    const QList<DocCol> cols{
        {QStringLiteral("doc_date"), QStringLiteral("Date"), C::date},
        {QStringLiteral("detail"), QStringLiteral("Detail"), C::text},
        {QStringLiteral("note"), party ? QStringLiteral("Notes") : QStringLiteral("Name / Notes"), C::text},
        {QStringLiteral("debit"), party ? QStringLiteral("Debit") : QStringLiteral("In"), C::money},
        {QStringLiteral("credit"), party ? QStringLiteral("Credit") : QStringLiteral("Out"), C::money},
        {QStringLiteral("balance"), QStringLiteral("Balance"), C::rate},
    };
    return RepData::one(cols, std::move(rows), {{QStringLiteral("Closing balance"), closingText(balance, party)}});
}

Rows _named(const Rows& rows, const std::optional<QString>& choice) {
    Rows out;
    out.reserve(rows.size());
    // Each row is copied, so the caller's rows keep their raw labels. A month such as 2025-12 gets
    // -01 to make a full date, showDate gives 01-Dec-2025, and mid(3) drops the day and its dash
    // to leave Dec-2025.
    for (Row r : rows) {
        const QString label = r.text(QStringLiteral("label"));
        if (choice == QStringLiteral("day"))
            r.set(QStringLiteral("label"), showDate(label));
        else if (choice == QStringLiteral("month"))
            r.set(QStringLiteral("label"), showDate(label + QStringLiteral("-01")).mid(3));
        out << r;
    }
    return out;
}

}  // namespace rep

MoneyFlow moneyFlow(App& app, const QString& account, const QString& from, const QString& to) {
    Reports& reports = app.reports();
    MoneyFlow flow;
    // The opening is the account's net up to the day before, as the trial
    // balance reads it from the balance tables (never a sum over history).
    const QDate first = QDate::fromString(from, Qt::ISODate);
    // A period from 2025-12-01 opens with the balance as of 2025-11-30. If the trial balance has
    // no row for the account, the opening stays 0.
    if (first.isValid()) {
        for (const Row& r : reports.trialBalance(first.addDays(-1).toString(Qt::ISODate)))
            if (r.text(QStringLiteral("code")) == account) flow.opening = r.integer(QStringLiteral("net"));
    } else {
        // A from text that is no ISO date, an empty one included, has no day before it to compute,
        // so it is passed on as it stands.
        flow.opening = reports.netBefore(account, from);
    }
    const Rows rows = reports.flowByType(account, from, to);
    qint64 sum = 0;
    for (Row r : rows) {
        const QString prefix = r.text(QStringLiteral("prefix"));
        // A prefix without a type name is shown itself, so the row does not get a blank label.
        const QString label = rep::typeLabel(prefix);
        r.set(QStringLiteral("label"), label.isEmpty() ? prefix : label);
        sum += r.integer(QStringLiteral("cash_in")) - r.integer(QStringLiteral("cash_out"));
        flow.rows << r;
    }
    // The closing is derived from the rows, not read: an opening of 1000 with 500 in and 200 out
    // closes at 1300. A period without rows closes at its opening.
    flow.closing = flow.opening + sum;
    return flow;
}

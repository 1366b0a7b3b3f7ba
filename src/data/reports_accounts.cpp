// Accounting statements and ledgers: per-account sums of the journal, profit
// and loss, balance sheet, trial balance, ledgers and a customer's balance
// before a document.
#include "reports.h"

#include "accounts.h"
#include "balances.h"

namespace {

const QString kBeginning = QStringLiteral("0000-01-01");

// A copy of the account row with the amount the statement shows.
Row withAmount(const Row& account, qint64 amount) {
    Row r = account;
    r.set(QStringLiteral("amount"), amount);
    return r;
}

qint64 sumAmounts(const Rows& rows) {
    qint64 total = 0;
    for (const Row& r : rows) total += r.integer(QStringLiteral("amount"));
    return total;
}

// Income and expense rows of a set of account rows, and the profit.
ProfitLoss profitOf(const Rows& accounts) {
    ProfitLoss pl;
    for (const Row& a : accounts) {
        const QString type = a.text(QStringLiteral("type"));
        const qint64 net = a.integer(QStringLiteral("net"));
        if (type == QLatin1String("income"))
            pl.income << withAmount(a, -net);
        else if (type == QLatin1String("expense"))
            pl.expenses << withAmount(a, net);
    }
    pl.profit = sumAmounts(pl.income) - sumAmounts(pl.expenses);
    return pl;
}

}  // namespace

Rows Reports::_q(const QString& sql, const Args& args) { return db_.query(sql, args); }

void Reports::_each(const QString& sql, const Args& args, const std::function<void(const Cells&)>& fn) {
    db_.each(sql, args, fn);
}

QString Reports::unit() { return db_.setting(QStringLiteral("unit_id")).value_or(QString()); }

qint64 Reports::sumOf(const QString& sql, const Args& args) {
    const Rows rows = _q(sql, args);
    if (rows.isEmpty() || rows.first().isEmpty()) return 0;
    return rows.first().entries().first().second.toLongLong();
}

namespace {

// Each account's net over a period, from the balance tables: its month
// rows, and at each end of the period the day rows added to them or taken
// away (balances::Period). The day rows of a run of days are one range of
// their key, summed per account; the chart drives the month rows (CROSS
// JOIN keeps that order), so each account's months are one range too. An
// account counts when the period holds live lines of it, as when the lines
// are summed: a month whose lines are all void, or whose only lines lie in
// the days taken away, gives no row.
QString accountsSql(const QString& typeCondition) {
    const QString days = QStringLiteral(
        "SELECT account_code, %1 * SUM(debit - credit) AS net, %1 * SUM(lines) AS lines "
        "FROM journal_day_totals WHERE unit_id = ?1 AND doc_date >= %2 AND doc_date <= %3 GROUP BY account_code");
    return QStringLiteral("SELECT a.code, a.name, a.type, SUM(p.net) AS net FROM (") +
           QString(days).arg(QStringLiteral("?2"), QStringLiteral("?3"), QStringLiteral("?4")) +
           QStringLiteral(" UNION ALL SELECT a.code, SUM(m.debit - m.credit), SUM(m.lines) "
                          "FROM accounts a CROSS JOIN journal_month_totals m "
                          "ON m.unit_id = a.unit_id AND m.account_code = a.code WHERE a.unit_id = ?1 ") +
           typeCondition + QStringLiteral("AND m.month >= ?5 AND m.month <= ?6 GROUP BY a.code UNION ALL ") +
           QString(days).arg(QStringLiteral("?7"), QStringLiteral("?8"), QStringLiteral("?9")) +
           QStringLiteral(") p JOIN accounts a ON a.unit_id = ?1 AND a.code = p.account_code ") + typeCondition +
           QStringLiteral("GROUP BY a.code HAVING SUM(p.lines) > 0 ORDER BY a.code");
}

Args periodArgs(const QString& unit, const balances::Period& p) {
    return {unit, p.firstSign, p.firstFrom, p.firstTo, p.monthsFrom, p.monthsTo, p.lastSign, p.lastFrom, p.lastTo};
}

}  // namespace

Rows Reports::_accounts(const QString& from, const QString& to) {
    return _q(accountsSql(QString()), periodArgs(unit(), balances::period(from, to)));
}

qint64 Reports::_net(const QString& account, const QString& second, const balances::Period& p) {
    // One account, or two read together: the account's months are one
    // range of their key, the days at each end (at most half a month) one
    // range each.
    return sumOf(QStringLiteral("SELECT COALESCE(SUM(net), 0) FROM ("
                                "SELECT ?2 * (debit - credit) AS net FROM journal_day_totals WHERE unit_id = ?1 "
                                "AND doc_date >= ?3 AND doc_date <= ?4 AND account_code IN (?10, ?11) "
                                "UNION ALL SELECT debit - credit FROM journal_month_totals WHERE unit_id = ?1 "
                                "AND account_code IN (?10, ?11) AND month >= ?5 AND month <= ?6 "
                                "UNION ALL SELECT ?7 * (debit - credit) FROM journal_day_totals WHERE unit_id = ?1 "
                                "AND doc_date >= ?8 AND doc_date <= ?9 AND account_code IN (?10, ?11))"),
                 periodArgs(unit(), p) + Args{account, second});
}

ProfitLoss Reports::profitLoss(const QString& from, const QString& to) {
    // Only the income and expense accounts: their lines, not the whole
    // journal of the period.
    return profitOf(_q(accountsSql(QStringLiteral("AND a.type IN ('income', 'expense') ")),
                       periodArgs(unit(), balances::period(from, to))));
}

BalanceSheet Reports::balanceSheet(const QString& date) {
    // The income and expense rows of the same read give the profit row: one
    // pass over the journal instead of two.
    const Rows rows = _accounts(kBeginning, date);
    BalanceSheet bs;
    for (const Row& a : rows) {
        const QString type = a.text(QStringLiteral("type"));
        const qint64 net = a.integer(QStringLiteral("net"));
        if (type == QLatin1String("asset"))
            bs.assets << withAmount(a, net);
        else if (type == QLatin1String("liability"))
            bs.liabilities << withAmount(a, -net);
        else if (type == QLatin1String("equity"))
            bs.equity << withAmount(a, -net);
    }
    bs.equity << Row{{QStringLiteral("code"), QString()},
                     {QStringLiteral("name"), QStringLiteral("Net Profit")},
                     {QStringLiteral("type"), QStringLiteral("equity")},
                     {QStringLiteral("amount"), profitOf(rows).profit}};
    bs.totalAssets = sumAmounts(bs.assets);
    bs.totalLiabilitiesEquity = sumAmounts(bs.equity) + sumAmounts(bs.liabilities);
    return bs;
}

Rows Reports::trialBalance(const QString& date) {
    Rows out;
    for (const Row& a : _accounts(kBeginning, date)) {
        const qint64 net = a.integer(QStringLiteral("net"));
        if (net == 0) continue;
        Row r = a;
        r.set(QStringLiteral("debit"), net > 0 ? net : qint64(0));
        r.set(QStringLiteral("credit"), net < 0 ? -net : qint64(0));
        out << r;
    }
    return out;
}

namespace {

// The live lines of a ledger's scope dated from..to, in the ledger's order.
QString linesSql(const QString& where) {
    return QStringLiteral("SELECT doc_date, doc_no, source, source_id, debit, credit FROM journal_lines WHERE ") +
           where + QStringLiteral(" AND doc_date >= ? AND doc_date <= ? AND is_void = 0 AND (") +
           balances::counted(QStringLiteral("journal_lines"), QString()) +
           QStringLiteral(") ORDER BY doc_date, created_at, rowid");
}

}  // namespace

Reports::LedgerScope Reports::_ledgerScope(const QString& account, const std::optional<QString>& partyId,
                                          const QString& second) {
    // A party's lines come from the (party_id, account_code) index, a whole
    // account's from (unit_id, account_code, doc_date). One account is one
    // range of that index, read in date order: only the lines of a day are
    // sorted, not the whole period's.
    LedgerScope s;
    if (partyId) {
        s.where = QStringLiteral("party_id = ? AND ");
        s.args = {*partyId, account};
    } else {
        s.where = QStringLiteral("unit_id = ? AND ");
        s.args = {unit(), account};
    }
    if (second == account) {
        s.where += QStringLiteral("account_code = ?");
    } else {
        s.where += QStringLiteral("account_code IN (?, ?)");
        s.args << second;
    }
    return s;
}

qint64 Reports::ledgerOpening(const QString& account, const std::optional<QString>& partyId, const QString& from,
                              const std::optional<QString>& secondAccount) {
    const QString second = secondAccount.value_or(account);
    // A party's opening is summed from its lines; a whole account's comes
    // from the balance tables.
    if (!partyId) return _net(account, second, balances::before(from));
    const LedgerScope s = _ledgerScope(account, partyId, second);
    return sumOf(QStringLiteral("SELECT COALESCE(SUM(debit) - SUM(credit), 0) FROM journal_lines WHERE ") + s.where +
                     QStringLiteral(" AND doc_date < ? AND is_void = 0 AND (") +
                     balances::counted(QStringLiteral("journal_lines"), QString()) + QLatin1Char(')'),
                 s.args + Args{from});
}

Rows Reports::ledger(const QString& account, const std::optional<QString>& partyId, const QString& from,
                     const QString& to, const std::optional<QString>& secondAccount) {
    const QString second = secondAccount.value_or(account);
    const qint64 opening = ledgerOpening(account, partyId, from, secondAccount);
    const LedgerScope s = _ledgerScope(account, partyId, second);

    Rows out;
    out << Row{{QStringLiteral("doc_date"), from},
               {QStringLiteral("doc_no"), QStringLiteral("Opening")},
               {QStringLiteral("debit"), qint64(0)},
               {QStringLiteral("credit"), qint64(0)},
               {QStringLiteral("balance"), opening}};
    qint64 balance = opening;
    const Rows lines = _q(linesSql(s.where), s.args + Args{from, to});
    for (Row r : lines) {
        balance += r.integer(QStringLiteral("debit")) - r.integer(QStringLiteral("credit"));
        r.set(QStringLiteral("balance"), balance);
        out << r;
    }
    return out;
}

void Reports::ledgerLines(const QString& account, const std::optional<QString>& partyId, const QString& from,
                          const QString& to, const std::optional<QString>& secondAccount,
                          const std::function<void(const Cells&)>& fn) {
    const LedgerScope s = _ledgerScope(account, partyId, secondAccount.value_or(account));
    _each(linesSql(s.where), s.args + Args{from, to}, fn);
}

qint64 Reports::balanceBefore(const QString& customerId, const Row& doc) {
    const QString date = doc.text(QStringLiteral("doc_date"));
    return sumOf(QStringLiteral("SELECT COALESCE(SUM(debit) - SUM(credit), 0) FROM journal_lines "
                                "WHERE party_id = ? AND account_code = ? AND is_void = 0 "
                                "AND source_id IS NOT ? "
                                "AND (doc_date < ? OR (doc_date = ? AND created_at < ?))") +
                     QStringLiteral(" AND (") + balances::counted(QStringLiteral("journal_lines"), QString()) + QLatin1Char(')'),
                 {customerId, QString(account::kReceivable), doc.value(QStringLiteral("id")), date, date,
                  doc.text(QStringLiteral("created_at"))});
}

// ---- the lists of the accounts reports

Rows Reports::paymentsMade(const QString& kind, const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT * FROM payments WHERE unit_id = ? "
                             "AND kind NOT IN ('customer_receipt', 'owner_capital') AND (? = 'all' OR kind = ?) AND doc_date >= ? AND doc_date <= ? AND is_void = 0 "
                             "ORDER BY doc_date, created_at"),
              {db_.unitId(), kind, kind, from, to});
}

Rows Reports::expenseHeads(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT e.name AS label, COUNT(*) AS entries, SUM(d.amount) AS amount "
                             "FROM payments d JOIN expense_heads e ON e.id = d.expense_head_id "
                             "WHERE d.unit_id = ? AND d.kind = 'expense' AND d.doc_date >= ? AND d.doc_date <= ? "
                             "AND d.is_void = 0 GROUP BY e.id, e.name ORDER BY lower(e.name)"),
              {db_.unitId(), from, to});
}

qint64 Reports::netBefore(const QString& account, const QString& from) {
    return db_.intOf(QStringLiteral("SELECT SUM(debit - credit) FROM journal_lines WHERE unit_id = ? "
                                    "AND account_code = ? AND doc_date < ? AND is_void = 0"),
                     {db_.unitId(), account, from});
}

Rows Reports::flowByType(const QString& account, const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT substr(doc_no, 1, 3) AS prefix, COUNT(DISTINCT source_id) AS entries, "
                             "SUM(debit) AS cash_in, SUM(credit) AS cash_out FROM journal_lines "
                             "WHERE unit_id = ? AND account_code = ? AND doc_date >= ? AND doc_date <= ? "
                             "AND is_void = 0 GROUP BY prefix ORDER BY cash_in DESC, cash_out DESC"),
              {db_.unitId(), account, from, to});
}

QString Reports::nameOf(const QString& table, const QString& id) {
    return db_.get(table, id).text(QStringLiteral("name"));
}

// Money documents without goods: the seven payment kinds, salaries and
// opening balances.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "document_kinds.h"
#include "schema.h"
#include "validation.h"

namespace {
// An absent value becomes an invalid QVariant, while a present but empty string stays a value, so
// the two remain distinct on the row.
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }
}  // namespace

// The list is built on the first call and never changed afterwards, so payment() can keep a
// pointer to one of its entries while it works.
const QList<Factory::PaymentKind>& Factory::paymentKinds() {
    // The account and direction of each kind; its right, prefix and party
    // column are those of its document kind.
    static const QList<PaymentKind> kinds = [] {
        const struct {
            const char* kind;
            QLatin1String account;
            // +1 means money comes in and -1 means it goes out. The kind's own account gets the
            // opposite sign, so a customer receipt of 500 adds 500 to cash or bank and takes 500
            // off receivables.
            int sign;
        } money[] = {
            {"customer_receipt", account::kReceivable, +1}, {"supplier_payment", account::kPayable, -1},
            {"staff_advance", account::kAdvances, -1},      {"wages_payment", account::kWagesDue, -1},
            {"expense", account::kExpenses, -1},             {"owner_capital", account::kCapital, +1},
            {"owner_drawing", account::kDrawings, -1},
        };
        QList<PaymentKind> out;
        for (const auto& m : money) {
            const DocKind& doc = docKindFor(QStringLiteral("payments"), QString::fromLatin1(m.kind));
            out << PaymentKind{QString::fromLatin1(m.kind), doc.module, doc.prefix, m.account, doc.partyColumn, m.sign};
        }
        return out;
    }();
    return kinds;
}

// Works in three stages: checks that depend on the kind, one row in payments, then a journal entry
// under the same id and number. Returns the id of the new row.
QString Factory::payment(const PaymentArgs& a) {
    return db_.tx([&] {
        const PaymentKind* kind = nullptr;
        for (const PaymentKind& k : paymentKinds())
            if (k.kind == a.kind) kind = &k;
        if (!kind) throw AppError(QStringLiteral("Unknown payment type: ") + a.kind);
        _allow(kind->module, a.docNo);
        const qint64 amount = a.amount, deducted = a.advanceDeducted;
        // One of the two may be zero but not both: wages settled wholly from an earlier advance
        // have amount 0 and a deduction above 0.
        if (amount < 0 || deducted < 0 || (amount == 0 && deducted == 0))
            throw AppError(QStringLiteral("Enter the amount."));
        // The result is dropped because the call is made for its check. The sum of the two is used
        // unchecked further down, in the wages test and in the journal.
        limits::addAmount(amount, deducted);
        limits::checkDate(a.date);
        if (kind->partyColumn && !a.party) throw AppError(QStringLiteral("Select a name."));
        // A kind without a party column keeps no party, neither on its row
        // nor in the journal.
        const std::optional<QString> party = kind->partyColumn ? a.party : std::nullopt;
        // The schema says which table the party column refers to, so customers, suppliers and
        // staff share one lookup instead of a branch per kind. The row read is not needed, only
        // the lookup itself.
        if (party) {
            const Tbl* payments = findTable(QStringLiteral("payments"));
            for (const Col& c : payments->cols)
                if (c.name == *kind->partyColumn && c.references) db_.get(*c.references, *party);
        }

        if (a.kind == QLatin1String("wages_payment")) {
            // Wages due are posted as negative amounts by salary() and _production(), so the
            // balance is negated to get what the unit owes. A balance of -1000 gives 1000 due.
            const qint64 due = -partyBalance(account::kWagesDue, *party);
            // A deduction settles wages just as cash does, so both count against the amount due.
            // With 1000 due, 700 paid and 300 deducted pass, and one more on either is refused.
            if (amount + deducted > due)
                throw AppError(
                    QStringLiteral("This is more than the wages due. Enter the extra amount as an advance."));
            // A staff advance is posted to this account as a positive amount, so the balance is
            // what the person still has to work off and needs no negation.
            if (deducted > partyBalance(account::kAdvances, *party))
                throw AppError(QStringLiteral("Deduction is more than the advance balance."));
        }

        const QString money = a.bank ? account::kBank : account::kCash;
        const QString id = newId();
        // A number that was passed in is kept. Otherwise one is drawn here, after the checks, so a
        // payment they refuse never asks for one.
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind->prefix);
        Row row{{QStringLiteral("id"), id},
                {QStringLiteral("doc_no"), docNo},
                {QStringLiteral("doc_date"), a.date},
                {QStringLiteral("notes"), opt(a.notes)},
                {QStringLiteral("kind"), a.kind},
                {QStringLiteral("account_code"), money},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("advance_deducted"), deducted}};
        // The column differs by kind, so it cannot stand in the fixed list above. The earlier name
        // check ensures that party holds a value here.
        if (kind->partyColumn) row.set(*kind->partyColumn, *party);
        const QString src = QStringLiteral("payments");
        db_.insert(src, row);

        const int s = kind->sign;
        // For wages of 1000 paid as 700 with 300 deducted, the lines are -700 money, +1000 wages
        // due and -300 advances, which add up to zero. Without a deduction the third line is zero.
        // An expense keeps its party on the row but not on the expense line.
        _journal(a.date, src, id, docNo,
                 {PostingLine{money, s * amount, std::nullopt},
                  PostingLine{kind->account, -s * (amount + deducted),
                              a.kind == QLatin1String("expense") ? std::nullopt : party},
                  PostingLine{account::kAdvances, -deducted, party}});
        return id;
    });
}

// Records that a month's salary is owed and moves no money. A later wages_payment through
// payment() reduces the debt, and its limit is the balance built up here.
QString Factory::salary(const SalaryArgs& a) {
    return db_.tx([&] {
        const DocKind& kind = docKindFor(QStringLiteral("salaries"));
        _allow(kind.module, a.docNo);
        if (a.amount <= 0) throw AppError(QStringLiteral("Enter the salary amount."));
        limits::checkCeiling(a.amount);
        limits::checkMonth(a.month);
        limits::checkDate(a.date);
        db_.get(QStringLiteral("staff"), a.staffId);
        const QString id = newId();
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind.prefix);
        const QString src = QStringLiteral("salaries");
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), QVariant()},
                            {QStringLiteral("staff_id"), a.staffId},
                            {QStringLiteral("month"), a.month},
                            {QStringLiteral("amount"), a.amount}});
        // A salary of 20000 posts +20000 to salaries and -20000 to wages due. The staff id goes on
        // the second line, because partyBalance() is asked per person there.
        _journal(a.date, src, id, docNo,
                 {PostingLine{account::kSalaries, a.amount, std::nullopt},
                  PostingLine{account::kWagesDue, -a.amount, a.staffId}});
        return id;
    });
}

QString Factory::openingBalance(const OpeningBalanceArgs& a) {
    return db_.tx([&] {
        const DocKind& kind = docKindFor(QStringLiteral("opening_balances"));
        _allow(kind.module, a.docNo);
        // The test refuses zero alone, so the sign of the amount carries through to the journal.
        if (a.amount == 0) throw AppError(QStringLiteral("Enter the amount."));
        limits::checkCeiling(a.amount);
        limits::checkDate(a.date);
        static const QStringList accounts{account::kCash,     account::kBank,    account::kReceivable,
                                          account::kAdvances, account::kPayable, account::kWagesDue};
        if (!accounts.contains(a.account))
            throw AppError(QStringLiteral("This account cannot take an opening balance."));
        // Cash and bank have no party: one given is dropped, so a second
        // opening balance of them is found like any other.
        const bool money = a.account.startsWith(QLatin1String("10"));
        const std::optional<QString> party = money ? std::nullopt : a.party;
        if (!money && !party) throw AppError(QStringLiteral("Select a name."));
        // The column holds no reference, so the party's table is asked here:
        // customers on 1100, suppliers on 2000, staff on 1300 and 2100.
        if (party) {
            // The last branch serves both advances and wages due. It relies on the account list
            // above having refused other accounts, and on cash and bank having no party by now.
            const QString table = a.account == account::kReceivable   ? QStringLiteral("customers")
                                  : a.account == account::kPayable ? QStringLiteral("suppliers")
                                                                       : QStringLiteral("staff");
            if (!db_.first(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = ?"), {*party}))
                throw AppError(QStringLiteral("Select a name."));
        }
        // IS matches NULL with NULL where = would not, so a second opening balance for cash or
        // bank is found too. Voided entries don't count, so a voided balance can be entered again.
        if (db_.intOf(QStringLiteral("SELECT COUNT(*) FROM opening_balances WHERE unit_id = ? AND "
                                     "account_code = ? AND party_id IS ? AND is_void = 0"),
                      {db_.unitId(), a.account, opt(party)}) > 0)
            throw AppError(
                QStringLiteral("An opening balance is already entered for this. Edit that entry instead."));

        const QString id = newId();
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind.prefix);
        const QString src = QStringLiteral("opening_balances");
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("account_code"), a.account},
                            {QStringLiteral("party_id"), opt(party)},
                            {QStringLiteral("amount"), a.amount}});
        // Amounts are entered as positive on the account's usual side. An account starting with 1
        // keeps the sign, the others here are turned round: 500 owed to a supplier posts -500 to
        // payables and +500 to the opening account.
        const qint64 v = a.account.startsWith(QLatin1Char('1')) ? a.amount : -a.amount;
        _journal(a.date, src, id, docNo,
                 {PostingLine{a.account, v, party}, PostingLine{account::kOpening, -v, std::nullopt}});
        return id;
    });
}

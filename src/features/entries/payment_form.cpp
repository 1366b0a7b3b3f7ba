/*
 * Edits and posts one money document whose kind is fixed when it is opened. PaymentFormState holds
 * the fields as text, works out party balances in paisa and posts through the Factory; PaymentForm
 * is the dialog over it. An edit goes from a widget into the state, which may rewrite the
 * deduction and cash, and refresh() then shows the balances again. refresh() does not write the
 * amount, deduction or notes fields, so a handler that changes those in the state has to copy them
 * to the widgets itself.
 */
#include "payment_form.h"

#include "data/accounts.h"
#include "doc_kinds.h"
#include "entry_forms.h"

#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/format.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QLineEdit>
#include <QLabel>
#include <algorithm>

namespace {

qint64 typedPaisa(const QString& text) { return paisa(numOf(text)); }
}  // namespace

// --- state -----------------------------------------------------------------

PaymentFormState::PaymentFormState(AppDb& db, Factory& factory, QString kind, OptRow row,
                                   std::optional<QString> partyId)
    : db_(db),
      f_(factory),
      // A saved document keeps its own kind.
      kind_(row && !row->text("kind").isEmpty() ? row->text("kind") : std::move(kind)),
      row_(std::move(row)),
      presetParty_(partyId.has_value()) {
    date = row_ ? row_->text("doc_date") : today();
    const PaymentKindLabel* k = label();
    // The column that holds the party depends on the kind. For a saved document the row decides,
    // and a party passed in is ignored.
    if (row_ && k && k->partyColumn && !row_->isNull(*k->partyColumn)) party = row_->text(*k->partyColumn);
    else if (!row_) party = partyId;
    bank = row_ && row_->text("account_code") == account::kBank;
    amount = row_ ? blankZero(double(row_->integer("amount")), true) : QString();
    deduct = row_ ? blankZero(double(row_->integer("advance_deducted")), true) : QString();
    notes = row_ ? row_->text("notes") : QString();
}

const PaymentKindLabel* PaymentFormState::label() const { return paymentKindLabel(kind_); }

QString PaymentFormState::titleOf(const QString& kind, const OptRow& row) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    const PaymentKindLabel* k = paymentKindLabel(kind);
    return QStringLiteral("New ") + (k ? k->label : kind);
}

std::optional<QString> PaymentFormState::partyLabel() const {
    const PaymentKindLabel* k = label();
    return k ? k->partyLabel : std::nullopt;
}

std::optional<QString> PaymentFormState::partyTable() const {
    const PaymentKindLabel* k = label();
    return k ? k->partyTable : std::nullopt;
}

// The ledger balance gets the sign its label reads in, and what this saved document itself moved
// is taken back out. Example for wages: 1000 was due, the document paid 500 and deducted 200, so
// the ledger now stands at -300; -(-300) + 700 gives 1000 again.
qint64 PaymentFormState::balance(const QString& account) {
    if (!party) return 0;
    qint64 a = 0, d = 0;
    const PaymentKindLabel* k = label();
    // Both stay 0 for a new document, and also after the party was switched, since the saved
    // document did not touch the new party's balance.
    if (row_ && k && k->partyColumn && row_->text(*k->partyColumn) == *party) {
        a = row_->integer("amount");
        d = row_->integer("advance_deducted");
    }
    const qint64 b = f_.partyBalance(account, *party);
    if (account == account::kWagesDue) return -b + (isWages() ? a + d : 0);
    // A wages payment lowered the advance by its deduction, so that is added back; an advance
    // payment raised it by its amount, so that is taken off.
    if (account == account::kAdvances) return b + (isWages() ? d : -a);
    if (account == account::kReceivable) return b + a;
    return -b + a;
}

PickOptions PaymentFormState::partyChoices() {
    const std::optional<QString> table = partyTable();
    if (!table) return {};
    const QVariant keep = party ? QVariant(*party) : QVariant();
    if (*table == QLatin1String("staff")) {
        PickOptions out;
        // Inactive staff stay in the list while their balance is not zero, so what is open with
        // them can still be settled. The chosen person stays too, so that the picker can show
        // them.
        for (const Row& r : db_.query("SELECT id, name FROM staff s WHERE is_active = 1 OR id = ? OR EXISTS "
                                      "(SELECT 1 FROM v_party_balance b WHERE b.party_id = s.id AND b.balance <> 0) "
                                      "ORDER BY lower(name)",
                                      {keep}))
            out.append({r.text("id"), r.text("name")});
        return out;
    }
    const MasterDef* def = findMaster(*table);
    return def ? lookup(db_, *def, party) : PickOptions{};
}

TotalItems PaymentFormState::balanceLines() {
    const std::optional<QString> table = partyTable();
    if (!party || !table) return {};
    if (*table == QLatin1String("staff"))
        return {{QStringLiteral("Wages due"), money(balance(account::kWagesDue))},
                {QStringLiteral("Advance"), money(balance(account::kAdvances))}};
    if (*table == QLatin1String("suppliers")) return {{QStringLiteral("We owe"), money(balance(account::kPayable))}};
    if (*table == QLatin1String("customers")) {
        // balance() leaves this document out, so the typed amount can be subtracted on an edit
        // too: owing 5000 and receiving 2000 shows 3000 after.
        const qint64 owes = balance(account::kReceivable);
        return {{QStringLiteral("Customer owes"), money(owes)},
                {QStringLiteral("After this"), money(owes - typedPaisa(amount))}};
    }
    return {};
}

// Not cut off at zero: with 1000 due, a deduction of 300 and 900 in cash leave -200.
std::optional<QString> PaymentFormState::balanceAfter() {
    if (!isWages() || !party) return std::nullopt;
    return QStringLiteral("Balance after this payment: Rs ") +
           money(balance(account::kWagesDue) - typedPaisa(deduct) - typedPaisa(amount));
}

void PaymentFormState::choose(const std::optional<QString>& id) {
    party = id;
    suggest();
}

// The advance is settled first, but not beyond the wages due, and the rest is cash. With 10000 due
// and an advance of 3000 it fills 3000 and 7000; with 2000 due it fills 2000 and leaves no cash.
// Balances below zero count as zero, so neither field gets a negative figure.
void PaymentFormState::suggest() {
    if (!isWages()) return;
    const qint64 due = std::max<qint64>(0, balance(account::kWagesDue));
    const qint64 advance = std::max<qint64>(0, balance(account::kAdvances));
    const qint64 deduction = std::min(due, advance);
    deduct = blankZero(double(deduction), true);
    amount = blankZero(double(due - deduction), true);
}

// A saved document keeps its stored figures; a suggestion here would overwrite what was posted.
void PaymentFormState::start() {
    if (started_) return;
    started_ = true;
    if (!row_ && party) suggest();
}

// Cash follows the deduction, not the other way round: typing cash leaves the deduction as it is.
// With 10000 due, a deduction of 4000 gives 6000, and one of 12000 gives 0, not a negative amount.
void PaymentFormState::setDeduction(const QString& text) {
    deduct = text;
    amount = blankZero(double(std::max<qint64>(0, balance(account::kWagesDue) - typedPaisa(deduct))), true);
}

void PaymentFormState::save() {
    Factory::PaymentArgs a;
    // For other kinds the deduction is posted as 0, whatever deduct holds.
    a.advanceDeducted = isWages() ? typedPaisa(deduct) : 0;
    a.amount = typedPaisa(amount);
    a.date = date;
    a.bank = bank;
    a.kind = kind_;
    a.notes = optText(notes);
    a.party = party;
    saveDoc(f_, QStringLiteral("payments"), row_, [this, a](const std::optional<QString>& docNo) {
        Factory::PaymentArgs b = a;
        b.docNo = docNo;
        return f_.payment(b);
    });
}

// date and bank are kept, so a run of similar documents needs them set once.
void PaymentFormState::clearForNext() {
    party.reset();
    amount.clear();
    deduct.clear();
    notes.clear();
}

// --- dialog --------------------------------------------------------------------

PaymentForm::PaymentForm(App& app, const QString& kind, OptRow row, std::optional<QString> partyId,
                         QWidget* parent)
    : EntryDialog(PaymentFormState::titleOf(kind, row), [this] { state_->save(); },
                  (!row && !partyId) ? std::function<void()>([this] {
                      // The base class takes these lambdas before state_ exists; that works
                      // because they read it when called, not when made.
                      state_->clearForNext();
                      amount_->setText(QString());
                      if (deduct_) deduct_->setText(QString());
                      notes_->input()->clear();
                      refresh();
                  })
                                     : std::function<void()>(),
                  {}, parent),
      app_(app),
      state_(std::make_unique<PaymentFormState>(app.db(), app.factory(), kind, std::move(row), std::move(partyId))) {
    setObjectName("paymentForm");
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("payment.date");
    addChild(date_);
    // Kinds without a party label get no picker: party_ stays nullptr, and later code has to test
    // it.
    if (const std::optional<QString> label = state_->partyLabel()) {
        party_ = new Pick(*label, QStringLiteral("Nothing defined yet"), {}, state_->party, true);
        party_->setObjectName("payment.party");
        addChild(party_);
        // choose() may have suggested a new deduction and cash, so both go back to their fields
        // before the rest is refreshed.
        party_->onChange = [this](const std::optional<QString>& id) {
            state_->choose(id);
            if (deduct_) deduct_->setText(state_->deduct);
            amount_->setText(state_->amount);
            refresh();
        };
    }
    balances_ = new Totals;
    balances_->setObjectName("payment.balances");
    if (party_) {
        // The party's balances keep the room of their line before one is
        // chosen, so the inputs below do not move when they appear.
        const Totals probe({{QStringLiteral("Balance"), QStringLiteral("0")}});
        balances_->setMinimumHeight(probe.sizeHint().height());
        QSizePolicy keep = balances_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        balances_->setSizePolicy(keep);
    }
    addChild(balances_);
    if (state_->isWages()) {
        deduct_ = new NumField(QStringLiteral("Advance Deduction (Rs)"), 2, false);
        deduct_->setObjectName("payment.deduction");
        addChild(deduct_);
        // The handler uses amount_, which is created further down, so the deduction must not
        // change before that. Its text is first set at the end of the constructor.
        connect(deduct_, &NumField::changed, this, [this](const QString& t) {
            state_->setDeduction(t);
            amount_->setText(state_->amount);
            refresh();
        });
    }
    amount_ = new NumField(state_->isWages() ? QStringLiteral("Cash Paid (Rs)") : QStringLiteral("Amount (Rs)"), 2,
                           !state_->isWages());
    amount_->setObjectName("payment.amount");
    addChild(amount_);
    connect(amount_, &NumField::changed, this, [this](const QString& t) {
        state_->amount = t;
        refresh();
    });
    if (state_->isWages()) {
        after_ = new QLabel;
        after_->setObjectName("payment.balanceAfter");
        after_->setTextFormat(Qt::PlainText);
        QSizePolicy keep = after_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        after_->setSizePolicy(keep);
        addChild(after_);
    }
    bank_ = new Segmented({{"cash", "Cash"}, {"bank", "Bank"}}, state_->bank ? "bank" : "cash");
    bank_->setObjectName("payment.bank");
    addChild(bank_);
    connect(bank_, &Segmented::chosen, this, [this](const QString& k) { state_->bank = k == QLatin1String("bank"); });
    notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
    notes_->setObjectName("payment.notes");
    addChild(notes_);
    connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });

    // Has to come after the widgets are made and before the texts are copied, so that a suggestion
    // for a party chosen in advance reaches the fields.
    state_->start();
    if (deduct_) deduct_->setText(state_->deduct);
    amount_->setText(state_->amount);
    refresh();
}

PaymentForm::~PaymentForm() = default;

void PaymentForm::refresh() {
    date_->setValue(state_->date);
    if (party_) {
        party_->setOptions(state_->partyChoices());
        if (party_->value() != state_->party) party_->setValue(state_->party);
    }
    const TotalItems lines = state_->balanceLines();
    balances_->setItems(lines);
    balances_->setVisible(!lines.isEmpty());
    if (after_) {
        // A blank line while hidden keeps the room of the text.
        const std::optional<QString> after = state_->balanceAfter();
        after_->setText(after.value_or(QStringLiteral(" ")));
        after_->setVisible(after.has_value());
    }
    bank_->setValue(state_->bank ? "bank" : "cash");
}

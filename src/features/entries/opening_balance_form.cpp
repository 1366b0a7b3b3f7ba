/*
 * Edits one opening balance in two layers: a state object holds the values and saves them, and the
 * dialog shows them. Input goes from a widget into the state, and refresh() then writes the state
 * back to the widgets, so rules such as dropping the party on a change of account live in the
 * state alone. The sign of the stored amount is split into a positive amount and the "Opposite
 * side" box on loading, and joined again on saving.
 */
#include "opening_balance_form.h"

#include "data/accounts.h"
#include "doc_kinds.h"

#include "core/app.h"
#include "core/format.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "core/widgets/choice_field.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

// --- state -----------------------------------------------------------------

OpeningBalanceFormState::OpeningBalanceFormState(AppDb& db, Factory& factory, OptRow row)
    : db_(db), f_(factory), row_(std::move(row)) {
    date = row_ ? row_->text("doc_date") : today();
    account = row_ ? row_->text("account_code") : QString(account::kCash);
    if (row_ && !row_->isNull("party_id")) party = row_->text("party_id");
    // A stored -5000 sets reverse and puts 5000 into the amount text; signedAmount() turns the
    // pair back into -5000. A new entry starts from 0 on the normal side.
    const qint64 stored = row_ ? row_->integer("amount") : 0;
    reverse = stored < 0;
    amount = blankZero(double(stored < 0 ? -stored : stored), true);
}

QString OpeningBalanceFormState::titleOf(const OptRow& row) {
    return row ? QStringLiteral("Edit ") + row->text("doc_no") : QStringLiteral("New Opening Balance");
}

void OpeningBalanceFormState::setAccount(const QString& code) {
    account = code;
    // The party belongs to the previous account's table, so its id would mean nothing, or somebody
    // else, in the new one.
    party.reset();
}

// None means that the account takes no party. An account code that is not among openingAccounts()
// is treated the same way.
std::optional<QString> OpeningBalanceFormState::partyTable() const {
    for (const OpeningAccount& a : openingAccounts())
        if (a.code == account) return a.partyTable;
    return std::nullopt;
}

PickOptions OpeningBalanceFormState::partyChoices() {
    const std::optional<QString> table = partyTable();
    if (!table) return {};
    const MasterDef* def = findMaster(*table);
    return def ? lookup(db_, *def, party) : PickOptions{};
}

qint64 OpeningBalanceFormState::signedAmount() const {
    const qint64 v = paisa(numOf(amount));
    return reverse ? -v : v;
}

void OpeningBalanceFormState::save() {
    Factory::OpeningBalanceArgs a;
    a.account = account;
    a.amount = signedAmount();
    a.date = date;
    // Cash and bank carry no party, whatever was chosen before.
    if (partyTable()) a.party = party;
    saveDoc(f_, QStringLiteral("opening_balances"), row_, [this, a](const std::optional<QString>& docNo) {
        // The captured arguments are const inside this lambda, so the document number goes into a
        // copy.
        Factory::OpeningBalanceArgs b = a;
        b.docNo = docNo;
        return f_.openingBalance(b);
    });
}

// Keeps date, account and side, so that several balances of the same type can be entered one after
// another.
void OpeningBalanceFormState::clearForNext() {
    party.reset();
    amount.clear();
}

// --- dialog --------------------------------------------------------------------

OpeningBalanceForm::OpeningBalanceForm(App& app, OptRow row, QWidget* parent)
    : EntryDialog(OpeningBalanceFormState::titleOf(row), [this] { state_->save(); },
                  row ? std::function<void()>() : std::function<void()>([this] {
                      // Passed on for a new entry only; a saved row gives an empty function
                      // instead. The amount field is cleared by hand because refresh() does not
                      // write to it.
                      state_->clearForNext();
                      amount_->setText(QString());
                      refresh();
                  }),
                  {}, parent),
      state_(std::make_unique<OpeningBalanceFormState>(app.db(), app.factory(), std::move(row))) {
    // The base class received functions that use state_, which is created after the base; they may
    // run only from here on. The row is moved into the state last, once the title and the choice
    // above have read it.
    setObjectName("openingBalanceForm");
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("opening.date");
    addChild(date_);
    type_ = new ChoiceField(QStringLiteral("Type"), false);
    type_->setObjectName("opening.type");
    addChild(type_);
    // Starts with no options; the refresh() at the end of the constructor fills them in for the
    // current account.
    party_ = new Pick(QStringLiteral("Name"), QStringLiteral("Nothing defined yet"), {}, state_->party, true);
    party_->setObjectName("opening.name");
    addChild(party_);
    amount_ = new NumField(QStringLiteral("Amount (Rs)"), 2, true);
    amount_->setObjectName("opening.amount");
    amount_->setText(state_->amount);
    addChild(amount_);
    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(2);
    reverse_ = new QCheckBox(QStringLiteral("Opposite side"), side);
    reverse_->setObjectName("opening.opposite");
    reverse_->setChecked(state_->reverse);
    auto* example = new QLabel(QStringLiteral("For example: customer has paid us in advance"), side);
    example->setTextFormat(Qt::PlainText);
    sideLayout->addWidget(reverse_);
    sideLayout->addWidget(example);
    addChild(side);

    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });
    connect(type_, &ChoiceField::chosen, this, [this](const std::optional<QString>& id) {
        if (id) state_->setAccount(*id);
        refresh();
    });
    party_->onChange = [this](const std::optional<QString>& id) {
        state_->party = id;
        refresh();
    };
    // Stores the text without a refresh, as no other widget depends on the amount.
    connect(amount_, &NumField::changed, this, [this](const QString& t) { state_->amount = t; });
    connect(reverse_, &QCheckBox::toggled, this, [this](bool on) {
        state_->reverse = on;
        refresh();
    });
    refresh();
}

OpeningBalanceForm::~OpeningBalanceForm() = default;

// Brings the widgets in line with the state and may be called at any time after construction. The
// name field shows only for accounts with a party table, and its options are looked up again on
// each call because the account may have changed.
void OpeningBalanceForm::refresh() {
    date_->setValue(state_->date);
    ChoiceField::Choices types;
    for (const OpeningAccount& a : openingAccounts()) types.append({a.code, a.label});
    type_->setChoices(types, std::nullopt, state_->account);
    const bool withParty = state_->partyTable().has_value();
    party_->setVisible(withParty);
    if (withParty) {
        party_->setOptions(state_->partyChoices());
        // The options are replaced first, so that the value is set against the list of the current
        // account.
        if (party_->value() != state_->party) party_->setValue(state_->party);
    }
    // Setting the box emits toggled, which calls refresh() again; by then both sides agree and the
    // second call changes nothing here.
    if (reverse_->isChecked() != state_->reverse) reverse_->setChecked(state_->reverse);
}

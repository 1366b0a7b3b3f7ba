/*
 * Builds the balances page and the ledger dialog that opens from one of its rows. Both follow the
 * same path: reload() reads into a member (rows_ or view_), then hands the table its places, and
 * the table's hooks answer from that member by place. An error while reading empties the member
 * and puts its text where the rows would be. A button press goes through press(), which opens
 * either the ledger or the registered payment form, and the form's callback leads back to
 * reload().
 */
#include "balances_page.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/registry.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "data/reports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps a label from reading markup characters in its content as rich text, which
// QLabel otherwise detects by itself.
QLabel* plainLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

// --- page ---------------------------------------------------------------------

BalancesPage::BalancesPage(App& app, bool workers, bool customers, QWidget* parent)
    : QWidget(parent), app_(app), setup_(balancesSetup(workers, customers)) {
    setObjectName("balances." + setup_.key);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    table_ = new RowTableCard(setup_.emptyText, body);
    table_->setObjectName("balances.table");
    table_->setColumns(setup_.columns, true);  // the buttons last
    RowTableModel::Hooks hooks;
    // The hook keeps only the place and the label, not the button. A click therefore runs through
    // press(), which works out the row's buttons again from the current rows_ and checks there
    // whether the button is still enabled.
    hooks.actions = [this](int place) {
        QList<TableAction> out;
        for (const RowButton& b : buttons(place))
            out << TableAction::text(b.label, [this, place, label = b.label] { press(place, label); }, b.tonal,
                                     b.enabled);
        return out;
    };
    table_->model()->setHooks(hooks);
    totals_ = new Totals({}, body);
    totals_->setObjectName("balances.totals");
    col->addWidget(table_, 1);
    col->addWidget(totals_);

    frame_ = new PageFrame(setup_.title, {}, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // The follower must exist before the first reload(), since reload() begins by calling it. The
    // table and the totals are filled there too, so this pair stays at the end of the constructor.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void BalancesPage::reload() {
    follower_->reloaded();
    try {
        rows_ = balanceRows(app_.reports(), setup_);
        // Read together with the rows, so a changed right shows its effect on the next reload. If
        // the balance query throws, canAdd_ keeps its earlier value, which has no effect because
        // no rows are left to carry buttons.
        canAdd_ = app_.can(setup_.module, QStringLiteral("add"));
        table_->setEmptyText(setup_.emptyText);
    } catch (const std::exception& e) {
        // A failed read shows its error instead of rows; nothing is lost.
        rows_.clear();
        table_->setEmptyText(errorText(e));
    }
    // The table gets the address of rows_, a member, and a function that names each row by its
    // party's id rather than by its place.
    table_->show(&rows_, RowTableModel::allPlaces(rows_.size()),
                 [this](int place) { return rows_[place].text(QStringLiteral("id")); });
    // Runs after a failed read as well: with no rows each money column sums to zero, so the totals
    // of the earlier read do not stay on screen.
    totals_->setItems(balanceTotals(setup_.columns, rows_));
}

QList<RowButton> BalancesPage::buttons(int row) const {
    // A place outside the rows gives no buttons, which also makes press() return false for it.
    if (row < 0 || row >= rows_.size()) return {};
    return rowButtons(setup_, rows_[row], canAdd_);
}

// True means that the button was found and enabled, not that a payment was saved: the form reports
// that later, through the callback in pay().
bool BalancesPage::press(int row, const QString& label) {
    for (const RowButton& b : buttons(row)) {
        if (b.label != label) continue;
        if (!b.enabled) return false;
        const Row r = rows_[row];  // a copy: the rows are read again meanwhile
        // An empty kind marks the "Ledger" button that rowButtons() adds last; the other buttons
        // carry a payment kind.
        if (b.kind.isEmpty())
            showLedger(this, r.text(QStringLiteral("name")), setup_.account, r.text(QStringLiteral("id")),
                       setup_.secondAccount);
        else
            pay(b.kind, r);
        return true;
    }
    return false;
}

// Does nothing when no payment form opener is registered. Otherwise the callback may run after the
// page is gone, hence the QPointer. It reads the balances again whether or not the form saved, but
// shows the message only after a save.
void BalancesPage::pay(const QString& kind, const Row& row) {
    const PaymentFormOpener opener = app_.registry().paymentFormOpener();
    if (!opener) return;
    QPointer<BalancesPage> guard(this);
    opener(app_, this, kind, row.text(QStringLiteral("id")), [guard](bool saved) {
        if (!guard) return;
        guard->reload();
        if (saved) showMessage(guard, QStringLiteral("Payment saved."));
    });
}

// --- ledger -------------------------------------------------------------------

LedgerDialog::LedgerDialog(App& app, const QString& name, const QString& account, const QString& partyId,
                           const std::optional<QString>& secondAccount, QWidget* parent)
    : QDialog(parent), app_(app), account_(account), partyId_(partyId), second_(secondAccount) {
    setObjectName("ledger");
    setWindowTitle(QStringLiteral("Ledger: ") + name);
    setModal(true);
    // to_ comes first because from_ is derived from it: with today at 2024-05-17 the period starts
    // as 2024-05-01 to 2024-05-17.
    to_ = today();
    from_ = firstOfMonth(to_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(12);
    auto* content = new QWidget(this);
    content->setObjectName("ledger.content");
    content->setFixedSize(760, 480);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    fromField_ = new DateField(QStringLiteral("From"), from_);
    fromField_->setObjectName("ledger.from");
    toField_ = new DateField(QStringLiteral("To"), to_);
    toField_->setObjectName("ledger.to");
    // Each field changes its own end of the period and passes the other end as it is stored at
    // that moment.
    connect(fromField_, &DateField::changed, this, [this](const QString& d) { setPeriod(d, to_); });
    connect(toField_, &DateField::changed, this, [this](const QString& d) { setPeriod(from_, d); });
    col->addWidget(new FieldRow({fromField_, toField_}, {}, content));
    table_ = new RowTableCard(QStringLiteral("No records found."), content);
    table_->setColumns({{QStringLiteral("date"), QStringLiteral("Date")},
                        {QStringLiteral("detail"), QStringLiteral("Detail")},
                        {QStringLiteral("debit"), QStringLiteral("Debit"), C::money},
                        {QStringLiteral("credit"), QStringLiteral("Credit"), C::money},
                        {QStringLiteral("balance"), QStringLiteral("Balance"), C::money}});
    RowTableModel::Hooks hooks;
    // The array follows the order of the columns set above, so column 2 is the debit. A column
    // added or moved there must be added or moved here too, or the index picks the wrong text or
    // runs past the array.
    hooks.text = [this](int place, int column) {
        const LedgerLine& l = view_.lines[place];
        const QString* texts[] = {&l.date, &l.detail, &l.debit, &l.credit, &l.balance};
        return *texts[column];
    };
    table_->model()->setHooks(hooks);
    table_->setObjectName("ledger.table");
    col->addWidget(table_, 1);
    balance_ = plainLabel(content, "ledger.balance");
    QFont bold = theme::body();
    bold.setWeight(QFont::DemiBold);
    balance_->setFont(bold);
    col->addWidget(balance_);
    outer->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    close->setObjectName("ledger.close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Last, because reload() writes to both table_ and balance_.
    reload();
}

// Stores both ends and writes them back to the fields, so a call from code leaves the fields
// showing the same period as the lines.
void LedgerDialog::setPeriod(const QString& from, const QString& to) {
    from_ = from;
    to_ = to;
    fromField_->setValue(from_);
    toField_->setValue(to_);
    reload();
}

void LedgerDialog::reload() {
    try {
        view_ = readLedger(app_.reports(), account_, partyId_, from_, to_, second_);
        table_->setEmptyText(QStringLiteral("No records found."));
    } catch (const std::exception& e) {
        // Clears the balance text along with the lines, so a failed read does not leave the
        // balance of the earlier period below an error.
        view_ = LedgerView{};
        table_->setEmptyText(errorText(e));
    }
    // There is no row list to pass, as the cell texts come from the hook set in the constructor.
    // The place number serves as the line's id.
    table_->show(nullptr, RowTableModel::allPlaces(view_.lines.size()),
                 [](int place) { return QString::number(place); });
    balance_->setText(view_.balanceLine);
}

LedgerDialog* showLedger(QWidget* context, const QString& name, const QString& account,
                         const QString& partyId, const std::optional<QString>& secondAccount,
                         std::function<void()> closed) {
    // The parent is the context's window, not the context, so the dialog can outlive the page that
    // opened it. That is why the handler below checks the guard before it calls closed.
    auto* dialog = new LedgerDialog(App::of(context), name, account, partyId, secondAccount, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(context);
    QObject::connect(dialog, &QDialog::finished, dialog, [guard, closed = std::move(closed)](int) {
        if (guard && closed) closed();
    });
    // open() returns at once, so the caller gets the dialog while it is still showing. The dialog
    // deletes itself on closing; a caller that keeps the pointer longer needs a QPointer.
    dialog->open();
    return dialog;
}

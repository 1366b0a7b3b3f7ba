/*
 * Opens, counts and closes the till of this computer and lists the closed ones, with amounts held
 * as whole paisa and turned into rupees only for display. OpenTillCard books the opening cash
 * through the Factory and tells its owner by a callback. TillPage reads the running till in
 * reload() and hands its expected cash to CloseTillDialog, which compares it with the count on
 * each keystroke and reads it again when saving. A difference is counted minus expected
 * throughout, so below zero means cash is missing.
 */
#include "till_page.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/fit_scroll_area.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "data/numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Marks cash that is not short: an exact or larger count in the closing dialog, and a surplus in
// the table of closed tills.
const QColor kGreen(0x2e, 0x7d, 0x32);

QLabel* plain(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString rs(qint64 paisa) { return QStringLiteral("Rs ") + money(paisa); }

}  // namespace

const QList<int>& noteDenominations() {
    // The order matters beyond display: the dialog creates its inputs by walking this list, and
    // countedCash() and render() pair inputs with notes by index.
    static const QList<int> notes{5000, 1000, 500, 100, 50, 20, 10};
    return notes;
}

qint64 countedCash(const QStringList& counts, const QString& coins) {
    qint64 sum = 0;
    const QList<int>& notes = noteDenominations();
    // Times 100 turns rupees into paisa. Counts "1" and "2" with coins "5.50" give 1*5000*100 +
    // 2*1000*100 + 550 = 700550. A list shorter than the notes adds nothing for the rest, and
    // surplus entries are ignored.
    for (int i = 0; i < notes.size() && i < counts.size(); ++i) sum += intOf(counts[i]) * notes[i] * 100;
    return sum + paisa(numOf(coins));
}

QString tillStateText(qint64 d) {
    if (d == 0) return QStringLiteral("Cash is correct");
    // The word carries the sign, so the amount is shown without it: counted 950000 against
    // expected 1000000 gives d = -50000, shown as "Short" with Rs 500.
    return (d > 0 ? QStringLiteral("Over") : QStringLiteral("Short")) + QStringLiteral(": Rs ") + money(qAbs(d));
}

QString tillClosedMessage(qint64 d) {
    if (d == 0) return QStringLiteral("Till closed. Cash is correct.");
    return QStringLiteral("Till closed. Cash ") + (d < 0 ? QStringLiteral("short") : QStringLiteral("over")) +
           QStringLiteral(" by Rs ") + money(qAbs(d)) + QStringLiteral(".");
}

TillFigures TillFigures::of(AppDb& db, Factory& factory, const Row& till) {
    // The text ends in "AND " so that each figure appends its own condition, and the single
    // placeholder takes the till's id. Payments of void bills stay out of all three sums.
    const QString base = QStringLiteral(
        "SELECT SUM(p.amount) FROM sale_payments p JOIN sales s ON s.id = p.doc_id "
        "WHERE s.shift_id = ? AND s.is_void = 0 AND ");
    const Args id{till.text(QStringLiteral("id"))};
    TillFigures f;
    f.opening = till.integer(QStringLiteral("opening_cash"));
    f.cashSales = db.intOf(base + QStringLiteral("p.method = 'cash' AND p.amount > 0"), id);
    // Refunds are payments with a negative amount and keep their sign: cash payments of 100000,
    // 50000 and -20000 paisa give cashSales 150000 and cashRefunds -20000.
    f.cashRefunds = db.intOf(base + QStringLiteral("p.method = 'cash' AND p.amount < 0"), id);
    // Taken from the Factory and not added up here, so the page shows the same calculation that
    // CloseTillDialog::save() checks the count against.
    f.expected = factory.expectedCash(till);
    // Takes in each method other than cash, and nets refunds against sales, unlike the two cash
    // figures.
    f.card = db.intOf(base + QStringLiteral("p.method <> 'cash'"), id);
    return f;
}

// ---- OpenTillCard

OpenTillCard::OpenTillCard(App& app, std::function<void()> onOpened, QWidget* parent)
    : QWidget(parent), app_(app), onOpened_(std::move(onOpened)) {
    setObjectName("till.openCard");
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    // The holder grows with the view, which gives the stretches below room to centre the card; in
    // a small window it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    scroll->setWidget(holder);
    auto* hl = new QVBoxLayout(holder);

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    auto* pic = new QLabel(inner);
    pic->setPixmap(icon(Icon::cashDrawer, theme::colors().primary, 64).pixmap(64, 64));
    pic->setAlignment(Qt::AlignCenter);
    col->addWidget(pic);
    auto* title = plain(QStringLiteral("Open Till"), inner);
    title->setFont(theme::headlineSmall());
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* text = plain(QStringLiteral("Count the cash in the drawer and enter the opening amount to start selling."),
                       inner);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addWidget(plain(QStringLiteral("Opening cash (Rs)"), inner));
    input_ = new QLineEdit(inner);
    input_->setObjectName("till.opening");
    input_->setPlaceholderText(QStringLiteral("0"));
    QFont f = input_->font();
    f.setPointSize(20);
    input_->setFont(f);
    decimals(input_, 2);
    col->addWidget(input_);
    start_ = makeButton(QStringLiteral("Start Selling"), ButtonKind::filled, inner);
    start_->setObjectName("till.start");
    start_->setIcon(icon(Icon::lock, theme::colors().onPrimary, 18));
    col->addWidget(start_);

    auto* card = new SectionCard(inner, holder);
    card->setFixedWidth(420);
    // Centred between stretches (an aligned item would get the height of
    // its wrapped text at another width, and cut it).
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(card);
    middle->addStretch(1);
    hl->addStretch(1);
    hl->addLayout(middle);
    hl->addStretch(1);

    connect(start_, &QPushButton::clicked, this, &OpenTillCard::open);
    connect(input_, &QLineEdit::returnPressed, this, &OpenTillCard::open);
    reload();
}

void OpenTillCard::reload() {
    // Starts as false and stays so when the rights check throws, so the button is enabled only
    // after a clear yes.
    bool can = false;
    try {
        can = app_.can(QStringLiteral("POS"), QStringLiteral("add"));
    } catch (...) {
    }
    start_->setEnabled(can);
}

void OpenTillCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The cashier can type the amount as soon as the card appears.
    input_->setFocus();
}

void OpenTillCard::open() {
    const qint64 opening = paisa(numOf(input_->text()));
    // On failure the typed amount stays for another try and the callback is not called. After
    // success the input is emptied first, so the card is blank when the next till has to be
    // opened.
    if (!attempt(this, [&] { app_.factory().openTill(today(), opening); })) return;
    input_->clear();
    if (onOpened_) onOpened_();
}

// ---- CloseTillDialog

CloseTillDialog::CloseTillDialog(App& app, qint64 expected, QWidget* parent)
    : QDialog(parent), app_(app), expected_(expected) {
    setObjectName("till.closeDialog");
    setWindowTitle(QStringLiteral("Close Till: Count Cash"));
    setModal(true);
    // 400 wide and as tall as the count, scrolling only beyond most of the
    // screen.
    auto* outer = new QVBoxLayout(this);
    // The dialog follows the size its content asks for and cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = plain(QStringLiteral("Close Till: Count Cash"), this);
    title->setFont(theme::titleMedium());
    outer->addWidget(title);
    auto* scroll = new FitScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area gets what the margins leave of the 400: with 11 on each side, 378.
    scroll->setFixedWidth(400 - outer->contentsMargins().left() - outer->contentsMargins().right());
    scroll->setMaximumHeight(FitScrollArea::screenRoom(parent));
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto* col = new QVBoxLayout(body);

    error_ = new ErrorBox(QString(), body);
    col->addWidget(error_);

    auto* grid = new QGridLayout;
    int r = 0;
    // Each pass appends one input and one amount label, so index i means the same note in notes_,
    // noteAmounts_ and noteDenominations(). A row added out of step would put amounts beside the
    // wrong note.
    for (int note : noteDenominations()) {
        grid->addWidget(plain(QStringLiteral("Rs %1  x").arg(note), body), r, 0);
        auto* in = new QLineEdit(body);
        in->setAlignment(Qt::AlignRight);
        in->setObjectName(QStringLiteral("till.note.%1").arg(note));
        decimals(in, 0);
        grid->addWidget(in, r, 1);
        auto* amt = plain(QStringLiteral("0"), body);
        amt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amt->setMinimumWidth(90);
        grid->addWidget(amt, r, 2);
        notes_.append(in);
        noteAmounts_.append(amt);
        // textChanged also fires when code sets the text. Give no input a starting text before the
        // end of this constructor, because render() uses coins_ and labels that are created
        // further down.
        connect(in, &QLineEdit::textChanged, this, &CloseTillDialog::render);
        ++r;
    }
    // After the loop r is the first free row, so the coins line up below the last note.
    grid->addWidget(plain(QStringLiteral("Coins / other"), body), r, 0);
    coins_ = new QLineEdit(body);
    coins_->setObjectName("till.coins");
    coins_->setAlignment(Qt::AlignRight);
    decimals(coins_, 2);
    grid->addWidget(coins_, r, 1);
    coinsAmount_ = plain(QStringLiteral("0"), body);
    coinsAmount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(coinsAmount_, r, 2);
    connect(coins_, &QLineEdit::textChanged, this, &CloseTillDialog::render);
    col->addLayout(grid);

    auto* line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);
    counted_ = plain(QString(), body);
    counted_->setObjectName("till.counted");
    col->addWidget(counted_);
    expectedLabel_ = plain(QString(), body);
    expectedLabel_->setObjectName("till.expected");
    col->addWidget(expectedLabel_);
    state_ = plain(QString(), body);
    state_->setObjectName("till.state");
    QFont bold = state_->font();
    bold.setBold(true);
    state_->setFont(bold);
    col->addWidget(state_);
    col->addWidget(plain(QStringLiteral("Remarks (reason for difference)"), body));
    remarks_ = new QLineEdit(body);
    remarks_->setObjectName("till.remarks");
    col->addWidget(remarks_);

    auto* buttons = new QHBoxLayout;
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    close_ = makeButton(QStringLiteral("Close Till"), ButtonKind::filled, this);
    close_->setObjectName("till.closeConfirm");
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(close_);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &CloseTillDialog::save);
    // Comes last because it writes to all the labels made above; it fills in the zero count and
    // the expected cash.
    render();
}

// Adds up from the inputs on each call, so no stored sum can go stale between typing and saving.
qint64 CloseTillDialog::counted() const {
    QStringList counts;
    for (QLineEdit* in : notes_) counts << in->text();
    return countedCash(counts, coins_->text());
}

void CloseTillDialog::render() {
    const QList<int>& notes = noteDenominations();
    for (int i = 0; i < notes.size(); ++i)
        noteAmounts_[i]->setText(money(intOf(notes_[i]->text()) * notes[i] * 100));
    coinsAmount_->setText(money(paisa(numOf(coins_->text()))));
    const qint64 c = counted();
    counted_->setText(QStringLiteral("Counted: Rs ") + money(c));
    expectedLabel_->setText(QStringLiteral("Expected: Rs ") + money(expected_));
    // expected_ may have been replaced by save() since the last call, so the state can change
    // without any typing.
    const qint64 d = c - expected_;
    state_->setText(tillStateText(d));
    theme::setTextColor(state_, d >= 0 ? kGreen : theme::colors().error);
}

void CloseTillDialog::save() {
    // Counted once, so the remark check and the booking use the same amount.
    const qint64 c = counted();
    const QString remarks = remarks_->text().trimmed();
    // Remarks of spaces only become nullopt and do not count as a reason.
    const std::optional<QString> notes = remarks.isEmpty() ? std::nullopt : std::optional<QString>(remarks);
    bool needsReason = false;
    try {
        // A bill paid since the dialog opened counts: the remark rule uses
        // the expected cash of this moment, read in the transaction that
        // closes the till, where the engine books against the same figure.
        app_.db().tx([&] {
            if (const OptRow till = app_.factory().currentShift()) {
                expected_ = app_.factory().expectedCash(*till);
                needsReason = c != expected_ && !notes;
                // Leaves only the lambda, before closeTill(), so the till stays open; needsReason
                // carries the outcome past the transaction. Example: the dialog opened with
                // 1000000 expected and a cash bill of 50000 was paid since. A count of 1000000 is
                // now 50000 short and needs a remark.
                if (needsReason) return;
            }
            difference_ = app_.factory().closeTill(today(), c, notes);
        });
    } catch (...) {
        // The expected cash may already have been read anew before the failure, so the labels are
        // brought up to date too. The dialog stays open with the count as typed.
        render();
        error_->setText(errorText(std::current_exception()));
        return;
    }
    render();
    if (needsReason) {
        error_->setText(QStringLiteral("Write the reason for the difference."));
        return;
    }
    // Reached only after closeTill() has returned, which is why an accepted dialog has a valid
    // difference().
    accept();
}

// ---- TillPage

TillPage::TillPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("till.page");
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);

    noTill_ = plain(QStringLiteral("No till is open on this computer. Open POS to start one."), body);
    noTill_->setObjectName("till.none");
    col->addWidget(noTill_);

    auto* inner = new QWidget;
    auto* cl = new QVBoxLayout(inner);
    heading_ = plain(QString(), inner);
    heading_->setObjectName("till.heading");
    heading_->setFont(theme::titleSmall());
    cl->addWidget(heading_);
    auto addLine = [&] {
        auto* l = new QFrame(inner);
        l->setFrameShape(QFrame::HLine);
        cl->addWidget(l);
    };
    addLine();
    // Adds a row and records its value label in figures_. The order of the calls below is binding:
    // reload() fills the labels by position, while figure() finds them by their caption.
    auto figure = [&](const QString& label, bool big) {
        auto* row = new QHBoxLayout;
        auto* name = plain(label, inner);
        auto* value = plain(QString(), inner);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (big) {
            QFont f = name->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 2);
            name->setFont(f);
            value->setFont(f);
        }
        row->addWidget(name, 1);
        row->addWidget(value);
        cl->addLayout(row);
        figures_.append({label, value});
    };
    figure(QStringLiteral("Opening cash"), false);
    figure(QStringLiteral("Cash sales"), false);
    figure(QStringLiteral("Cash refunds"), false);
    addLine();
    figure(QStringLiteral("Cash that should be in the drawer"), true);
    figure(QStringLiteral("Card sales (not in drawer)"), false);
    closeTill_ = makeButton(QStringLiteral("Close Till"), ButtonKind::filled, inner);
    closeTill_->setObjectName("till.close");
    closeTill_->setIcon(icon(Icon::lock, theme::colors().onPrimary, 18));
    cl->addWidget(closeTill_, 0, Qt::AlignRight);
    current_ = new SectionCard(inner, body);
    current_->setObjectName("till.current");
    current_->setFixedWidth(460);
    col->addWidget(current_);

    auto* closed = plain(QStringLiteral("Closed tills"), body);
    closed->setFont(theme::titleMedium());
    col->addWidget(closed);
    table_ = new RowTableCard(QStringLiteral("No till has been closed yet."), body);
    table_->setColumns({{QStringLiteral("doc_no"), QStringLiteral("Till")},
                        {QStringLiteral("full_name"), QStringLiteral("Cashier")},
                        {QStringLiteral("opened_at"), QStringLiteral("Opened")},
                        {QStringLiteral("closed_at"), QStringLiteral("Closed")},
                        {QStringLiteral("expected_cash"), QStringLiteral("Expected"), C::money},
                        {QStringLiteral("closing_cash"), QStringLiteral("Counted"), C::money},
                        {QStringLiteral("difference"), QStringLiteral("Difference"), C::money},
                        {QStringLiteral("notes"), QStringLiteral("Remarks")}});
    // Worked out from the row at that place in closed_: counted 995000 against expected 1000000
    // gives -5000 paisa.
    const auto difference = [this](int place) {
        const Row& p = closed_[place];
        return p.integer(QStringLiteral("closing_cash")) - p.integer(QStringLiteral("expected_cash"));
    };
    RowTableModel::Hooks hooks;
    // Supplies the cell values: the difference is calculated, the two times are formatted, and any
    // other key is looked up in the row. A new column therefore needs a key that the query in
    // reload() returns.
    hooks.value = [this, difference](int place, const DocCol& c) -> QVariant {
        if (c.key == QLatin1String("difference")) return difference(place);
        const QVariant v = closed_[place].value(c.key);
        if (c.key == QLatin1String("opened_at") || c.key == QLatin1String("closed_at")) return showStamp(v);
        return v;
    };
    hooks.look = [difference](int place, const DocCol& c) {
        RowCellLook look;
        if (c.key != QLatin1String("difference")) return look;
        // Only a difference other than zero stands out, in bold: red when short, green when over.
        if (const qint64 diff = difference(place); diff != 0) {
            look.weight = QFont::Bold;
            look.color = diff < 0 ? theme::colors().error : kGreen;
        }
        return look;
    };
    table_->model()->setHooks(hooks);
    table_->setObjectName("till.closed");
    col->addWidget(table_, 1);

    auto* frame = new PageFrame(QStringLiteral("Till / Cash Closing"), {}, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    connect(closeTill_, &QPushButton::clicked, this, &TillPage::closeTill);
    // Changes are skipped while the page is hidden, since showEvent() reads everything again when
    // it comes back.
    connect(&app_, &App::changed, this, [this] {
        if (isVisible()) reload();
    });
    reload();
}

QLabel* TillPage::figure(const QString& name) const {
    // The name is the visible caption, such as "Cash sales"; an unknown one gives nullptr, so
    // callers must check.
    for (const auto& f : figures_)
        if (f.first == name) return f.second;
    return nullptr;
}

void TillPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void TillPage::reload() {
    // Everything is read into locals before a widget is touched. An error, or no signed-in user,
    // therefore leaves the page as it was and not half updated.
    OptRow till;
    Rows closed;
    TillFigures fig;
    bool can = false;
    try {
        if (!app_.user()) return;
        till = app_.factory().currentShift();
        if (till) fig = TillFigures::of(app_.db(), app_.factory(), *till);
        // Newest opening first, at most 100 rows. The inner join leaves out a till whose user row
        // does not exist.
        closed = app_.db().query(QStringLiteral(
            "SELECT p.*, u.full_name FROM pos_shifts p JOIN users u ON u.id = p.user_id "
            "WHERE p.closed_at IS NOT NULL ORDER BY p.opened_at DESC LIMIT 100"));
        can = app_.can(QStringLiteral("POS"), QStringLiteral("add"));
    } catch (const std::exception& e) {
        showMessage(this, errorText(e), true);
        return;
    }
    // Exactly one of the hint and the card is visible.
    noTill_->setVisible(!till);
    current_->setVisible(bool(till));
    if (till) {
        heading_->setText(QStringLiteral("Till ") + till->text(QStringLiteral("doc_no")) +
                          QStringLiteral("  \u2022  opened ") + showStamp(till->value(QStringLiteral("opened_at"))));
        // Must match the order of the figure() calls in the constructor and hold at least as many
        // values, because the loop runs over figures_.
        const qint64 values[] = {fig.opening, fig.cashSales, fig.cashRefunds, fig.expected, fig.card};
        for (int i = 0; i < figures_.size(); ++i) figures_[i].second->setText(rs(values[i]));
        // The starting figure for the closing dialog.
        expected_ = fig.expected;
    }
    closeTill_->setEnabled(can);

    // The rows move into the member before show(), because the table is given a pointer to closed_
    // and the hooks index it by place. A local list would be gone after this call.
    closed_ = std::move(closed);
    table_->show(&closed_, RowTableModel::allPlaces(closed_.size()),
                 [this](int place) { return closed_[place].text(QStringLiteral("id")); });
}

void TillPage::closeTill() {
    // Allows one closing dialog at a time; dialog_ is cleared again when that one finishes.
    if (dialog_) return;
    auto* dlg = new CloseTillDialog(app_, expected_, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dlg;
    QPointer<TillPage> self(this);
    // Runs for "Cancel" as well, so dialog_ is cleared before the result is looked at. The
    // difference is copied before the reload and the message, because the dialog is deleted after
    // closing and should not be needed by then.
    connect(dlg, &QDialog::finished, this, [self, dlg](int code) {
        if (!self) return;
        self->dialog_ = nullptr;
        if (code != QDialog::Accepted) return;
        const qint64 d = dlg->difference();
        self->reload();
        showMessage(self, tillClosedMessage(d));
    });
    // Returns at once without waiting for the answer, so the handler above has to be connected
    // first.
    dlg->open();
}

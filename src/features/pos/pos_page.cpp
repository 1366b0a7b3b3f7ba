/*
 * Runs the counter screen. A stack shows either the card that opens a till or the counter itself,
 * and one bill object holds the lines, customer and discount that the widgets and dialogs work on.
 * Actions that change the bill do so first and then call render(), which writes the bill back into
 * the widgets. Dialogs open without blocking and answer through their finished signal, where a
 * QPointer covers a page that is gone by then. A payment runs from pay() through its dialog to
 * complete(), which posts the sale, empties the bill and then prints.
 */
#include "pos_page.h"

#include "counter_goods.h"
#include "counter_look.h"
#include "pos_dialogs.h"
#include "pos_settings.h"
#include "till_page.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/pdf/receipt.h"
#include "core/theme.h"
#include "core/widgets/chip.h"
#include "core/widgets/icons.h"
#include "core/widgets/num_field.h"
#include "core/widgets/outside_click.h"
#include "core/widgets/segmented.h"
#include "core/print/doc_print.h"
#include "data/factory.h"
#include "data/reports.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace counter_look;

namespace {

// QLineEdit::setText() moves the cursor to the end and drops the selection and undo history even
// for equal text. render() also runs on change notices, so without this test a cashier typing a
// phone number would lose the cursor position.
void setTextIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// The error's own text: an application error's sentence, else what it says.
QString ownText(std::exception_ptr e) {
    // An exception_ptr can be read only by throwing it again. Anything not derived from
    // std::exception has no text to read and gets the fixed words.
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

PosPage::PosPage(App& app, QWidget* parent) : QWidget(parent), app_(app), bill_(app) {
    setObjectName("pos.page");
    stack_ = new QStackedWidget(this);
    QPointer<PosPage> self(this);
    openCard_ = new OpenTillCard(app_, [self] {
        if (self) {
            self->render();
            self->focusScan();
        }
    });
    // The first widget added to a QStackedWidget becomes the current one, so hasTill() stays false
    // until render() finds an open till and switches to the counter.
    stack_->addWidget(openCard_);
    counter_ = makeCounter();
    stack_->addWidget(counter_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    // The bill the cashier left unfinished when the counter last closed.
    if (const auto& draft = app_.posDraft()) {
        // The draft is given up only after load() has returned. If load() throws, the app still
        // has the draft and the page opens all the same.
        try {
            bill_.load(*draft);
            app_.setPosDraft(std::nullopt);
        } catch (const std::exception& e) {
            qWarning("Counter: could not take back the kept bill: %s", e.what());
        }
    }

    // A change notice reads the till and, once the counter is shown again,
    // the goods of its location.
    new ChangeFollower(app_, this, [this] {
        // render() has to come first: it picks the card of the stack, and prefetchGoods() asks
        // hasTill(), which looks at that card.
        render();
        prefetchGoods();
    });
    render();
    focusScan();
}

// The returned list is dropped on purpose; the call is made for the read itself. Without an open
// till nothing is read, and a failure is shown here so that no exception leaves the event handler
// that called this.
void PosPage::prefetchGoods() {
    if (!hasTill()) return;
    try {
        bill_.goods();
    } catch (const std::exception& e) {
        msg(errorText(e), true);
    }
}

// The other half of the draft handling in the constructor: an unfinished bill goes to the app for
// the next counter page to load. An empty bill leaves the app's draft as it is, and after sign-out
// nothing is handed over. The catch is needed because an exception leaving a destructor ends the
// program.
PosPage::~PosPage() {
    if (bill_.isEmpty()) return;
    try {
        if (app_.user()) app_.setPosDraft(bill_.data());
    } catch (const std::exception& e) {
        qWarning("Counter: could not keep the bill: %s", e.what());
    }
}

QDialog* PosPage::askToLeave(std::function<void(bool leave)> answered) {
    return askLeave(this, unpaidBillMessage(), std::move(answered));
}

// The till is read again on every show, so a shift opened or closed elsewhere while the page was
// hidden switches the card before the goods are fetched and the focus is set.
void PosPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    render();
    // F4, a held bill and the close of Recent Sales use the goods read here.
    prefetchGoods();
    focusScan();
}

// Looks a label up by its exact caption. An unknown caption gives null, and render() uses the
// result directly, so the captions in totals_ and those asked for in render() must be changed
// together.
QLabel* PosPage::totalsLabel(const QString& name) const {
    for (const auto& t : totals_)
        if (t.first == name) return t.second;
    return nullptr;
}

// The visible card is itself the state; there is no separate flag. The answer is therefore as
// fresh as the last render(), not a new read of the shift.
bool PosPage::hasTill() const { return stack_->currentWidget() == counter_; }

// "pct" and "rs" are the keys render() also passes to setValue(), so they have to stay the same in
// both places.
QPushButton* PosPage::percentButton() const { return extraUnit_->button(QStringLiteral("pct")); }
QPushButton* PosPage::rupeesButton() const { return extraUnit_->button(QStringLiteral("rs")); }

// Writes the whole screen from the bill and the current shift. The shift, the location name and
// the discount right are read before the first widget is touched, so a failure there shows a
// message and leaves the former screen standing.
void PosPage::render() {
    OptRow till;
    QString locName;
    bool canDiscount = false;
    try {
        if (!app_.user()) return;  // signed out: the page is about to go
        till = app_.factory().currentShift();
        if (till) {
            locName = app_.db().get(QStringLiteral("locations"), bill_.location()).text(QStringLiteral("name"));
            canDiscount = bill_.canDiscount();
        }
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    // Without a shift only the card changes. The bill is not touched, so its lines are there again
    // once a till is open.
    if (!till) {
        openCard_->reload();
        stack_->setCurrentWidget(openCard_);
        return;
    }
    stack_->setCurrentWidget(counter_);

    title_->setText(QStringLiteral("POS  \u2022  ") + locName);
    const QString date = till->text(QStringLiteral("doc_date"));
    // Any date other than today's counts as old: a till opened yesterday and never closed shows
    // "open since" with its date and the warning icon, while one opened today shows the lock.
    const bool old = date != today();
    tillText_->setText(QStringLiteral("Till ") + till->text(QStringLiteral("doc_no")) +
                       (old ? QStringLiteral("  open since ") + showDate(date) : QString()));
    tillIcon_->setPixmap(old ? icon(Icon::warning, theme::colors().error, 18).pixmap(18, 18)
                             : icon(Icon::lock, theme::colors().muted, 18).pixmap(18, 18));

    scan_->setPlaceholderText(bill_.returnMode ? QStringLiteral("RETURN: scan returned item")
                                               : QStringLiteral("Scan barcode (F2)"));
    scanIcon_->setIcon(bill_.returnMode ? icon(Icon::restore, theme::colors().error) : icon(Icon::search));
    returnChip_->setChecked(bill_.returnMode);
    // This tests whether a text is set at all, not whether it is blank.
    lastAdded_->setVisible(bool(bill_.lastAdded));
    lastAdded_->setText(bill_.lastAdded.value_or(QString()));

    buildRows(canDiscount);

    setTextIfChanged(phone_, bill_.phone);
    setTextIfChanged(name_, bill_.name);
    totalsLabel(QStringLiteral("Lines / Pcs"))->setText(QStringLiteral("%1 / %2").arg(bill_.lines.size()).arg(bill_.qty()));
    totalsLabel(QStringLiteral("Gross"))->setText(QStringLiteral("Rs ") + money(bill_.gross()));
    totalsLabel(QStringLiteral("Discount"))->setText(QStringLiteral("- Rs ") + money(bill_.lineDisc()));
    extraBox_->setVisible(canDiscount);
    setTextIfChanged(extra_, bill_.extra);
    extraUnit_->setValue(bill_.percent ? QStringLiteral("pct") : QStringLiteral("rs"));
    const qint64 extra = bill_.extraValue();
    // The rupee value is shown for a percentage only, since in rupees it would repeat what was
    // typed. Zero and negative values show nothing.
    extraValue_->setVisible(bill_.percent && extra > 0);
    extraValue_->setText(QStringLiteral("= Rs ") + money(extra));
    const qint64 net = bill_.net();
    netLbl_->setText(QStringLiteral("Rs ") + money(net));
    // Below zero the shop owes the customer and the button reads REFUND; an even exchange with a
    // net of exactly 0 still reads PAY.
    payBtn_->setText(net < 0 ? QStringLiteral("REFUND (F9)") : QStringLiteral("PAY (F9)"));
    const bool any = !bill_.isEmpty();
    // The buttons only mirror this state. pay(), hold() and askClear() test for an empty bill
    // themselves, so they can be called without going through a button.
    payBtn_->setEnabled(any);
    holdBtn_->setEnabled(any);
    clearBtn_->setEnabled(any);
}

// Throws all row widgets away and builds them anew from the bill. The click handlers capture the
// row's index, which stays right only because every change to the lines is followed by a render()
// that rebuilds the rows.
void PosPage::buildRows(bool canDiscount) {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // A rebuild is often started by a click on a button inside one of these rows, so the
        // widgets must outlive the running signal; deleting them at once would destroy the sender.
        // The layout item belongs to the caller after takeAt() and is deleted directly. The
        // stretch at the end has no widget, hence the test.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QColor err = theme::colors().error;
    for (int i = 0; i < bill_.lines.size(); ++i) {
        const CartLine& line = bill_.lines[i];
        const bool ret = line.isReturn();
        auto* w = new QFrame(rowsBox_);
        w->setObjectName(QStringLiteral("pos.row.%1").arg(i));
        w->setFrameShape(QFrame::NoFrame);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(4, 6, 4, 6);

        auto* names = new QVBoxLayout;
        auto* name = plain((ret ? QStringLiteral("RETURN  ") : QString()) + line.row.text(QStringLiteral("item")), w);
        name->setFont(sized(name->font(), name->font().pointSize(), QFont::DemiBold));
        if (ret) setColor(name, err);
        names->addWidget(name);
        auto* sub = plain(line.row.text(QStringLiteral("color")) + QStringLiteral("  ") + line.row.text(QStringLiteral("size")), w);
        sub->setFont(sized(sub->font(), 9));
        names->addWidget(sub);
        // The stock note keeps its line while it is hidden, so the row's
        // buttons stay where they are as the note comes and goes.
        auto* shortNote = plain(QStringLiteral("Only %1 in stock").arg(line.stock()), w);
        shortNote->setObjectName(QStringLiteral("pos.row.%1.short").arg(i));
        shortNote->setFont(sized(shortNote->font(), 12));
        setColor(shortNote, err);
        QSizePolicy keep = shortNote->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        shortNote->setSizePolicy(keep);
        shortNote->setVisible(bill_.isShort(i));
        names->addWidget(shortNote);
        h->addLayout(names, 1);

        auto* priceBox = new QWidget(w);
        // Fixed widths here and on the net amount keep the columns in line from row to row, as
        // each row has a layout of its own.
        priceBox->setFixedWidth(100);
        auto* pl = new QVBoxLayout(priceBox);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(0);
        const QString priceText = QStringLiteral("Rs ") + money(line.price());
        // With the discount right the price is a button that opens the discount dialog; without it
        // the same text is a plain label, so there is nothing to click.
        if (canDiscount) {
            auto* b = new QToolButton(priceBox);
            b->setObjectName(QStringLiteral("pos.row.%1.price").arg(i));
            b->setText(priceText);
            b->setIcon(icon(Icon::edit, theme::colors().muted, 14));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // Right-to-left direction puts the pencil after the price; the button style alone
            // would put it before.
            b->setLayoutDirection(Qt::RightToLeft);
            b->setAutoRaise(true);
            pl->addWidget(b, 0, Qt::AlignRight);
            connect(b, &QToolButton::clicked, this, [this, i] { discount(i); });
        } else {
            auto* p = plain(priceText, priceBox);
            p->setAlignment(Qt::AlignRight);
            pl->addWidget(p);
        }
        // The retail price is struck through below the price only when something is taken off, so
        // an undiscounted line shows one price.
        if (line.discount > 0) {
            auto* was = plain(money(line.retail()), priceBox);
            QFont f = sized(was->font(), 11);
            f.setStrikeOut(true);
            was->setFont(f);
            was->setAlignment(Qt::AlignRight);
            setColor(was, theme::colors().muted);
            pl->addWidget(was);
        }
        h->addWidget(priceBox);

        // Each call adds its button to the row at once, so the order of the calls below is the
        // order on screen: less, quantity, more, net, remove. NoFocus leaves the keyboard focus
        // where it was, so a click here does not take it from the scan box.
        auto tool = [&](const QString& text, const QString& tip, const QString& key) {
            auto* b = new QToolButton(w);
            b->setText(text);
            b->setToolTip(tip);
            b->setObjectName(QStringLiteral("pos.row.%1.%2").arg(i).arg(key));
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            h->addWidget(b);
            return b;
        };
        auto* less = tool(QStringLiteral("\u2212"), QStringLiteral("Less"), QStringLiteral("less"));
        auto* qty = plain(QString::number(line.qty), w);
        qty->setFont(sized(qty->font(), 16));
        qty->setAlignment(Qt::AlignCenter);
        qty->setMinimumWidth(36);
        if (ret) setColor(qty, err);
        h->addWidget(qty);
        auto* more = tool(QStringLiteral("+"), QStringLiteral("More"), QStringLiteral("more"));
        auto* net = plain(QStringLiteral("Rs ") + money(line.net()), w);
        net->setFont(sized(net->font(), net->font().pointSize(), QFont::Bold));
        net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        net->setFixedWidth(90);
        if (ret) setColor(net, err);
        h->addWidget(net);
        auto* removeBtn = tool(QStringLiteral("\u2715"), QStringLiteral("Remove"), QStringLiteral("remove"));
        setColor(removeBtn, err);
        connect(less, &QToolButton::clicked, this, [this, i] {
            bill_.step(i, -1);
            render();
        });
        connect(more, &QToolButton::clicked, this, [this, i] {
            bill_.step(i, +1);
            render();
        });
        connect(removeBtn, &QToolButton::clicked, this, [this, i] {
            bill_.remove(i);
            render();
        });
        rowsLayout_->addWidget(w);
        // Rules go between rows only: three lines get two rules, a single line gets none.
        if (i + 1 < bill_.lines.size()) {
            auto* line_ = new QFrame(rowsBox_);
            line_->setFrameShape(QFrame::HLine);
            line_->setStyleSheet(QStringLiteral("color: #d7dde3;"));
            rowsLayout_->addWidget(line_);
        }
    }
    rowsLayout_->addStretch(1);
    // Hides the widget two levels above rowsBox_, not rowsBox_ itself. The nesting around it must
    // keep that depth, or the wrong widget disappears on an empty bill.
    rowsBox_->parentWidget()->parentWidget()->setVisible(!bill_.isEmpty());
    emptyText_->setVisible(bill_.isEmpty());
}

void PosPage::msg(const QString& text, bool error) { showMessage(this, text, error); }

void PosPage::notify(const std::optional<Notice>& notice) {
    if (notice) msg(notice->text, notice->error);
}

// Does nothing while the card for opening a till is shown, so callers need not check first.
void PosPage::focusScan() {
    if (scan_ && hasTill()) scan_->setFocus();
}

// The way in for an item picked in the search dialog; a typed or scanned code goes through
// onScan() instead.
void PosPage::addRow(const Row& goodsRow) {
    const AddOutcome out = bill_.add(goodsRow);
    // An add without a notice hides the message still on screen, so an older error is not taken to
    // be about this item. When there is a notice, it is shown instead.
    if (out.added && !out.notice) {
        if (MessageBar* bar = MessageBar::of(messageWindow(this))) bar->hide();
    }
    notify(out.notice);
    render();
}

void PosPage::onScan(const QString& text) {
    // The box is emptied before the lookup, so the next scan starts clean even when this one
    // fails. A blank entry ends after the focus is back.
    scan_->clear();
    focusScan();
    if (text.trimmed().isEmpty()) return;
    AddOutcome out;
    try {
        out = bill_.scan(text);
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    if (out.added && !out.notice) {
        if (MessageBar* bar = MessageBar::of(messageWindow(this))) bar->hide();
    }
    notify(out.notice);
    render();
}

// The mode lives in the bill; render() then sets the chip, the placeholder and the scan icon from
// it, so they cannot disagree.
void PosPage::toggleReturn() {
    bill_.returnMode = !bill_.returnMode;
    render();
    focusScan();
}

// Only one search dialog is open at a time, and none without a till. The goods are fetched before
// the dialog is made, so a failed read shows a message and opens nothing.
void PosPage::search() {
    if (searchDialog_ || !hasTill()) return;
    std::shared_ptr<const GoodsList> goods;
    try {
        goods = bill_.goods();
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    // The dialog holds its own share of the list, so the rows it shows stay alive even if the bill
    // moves on to a newer list meanwhile.
    auto* dlg = new SearchItemDialog(std::move(goods), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    searchDialog_ = dlg;
    QPointer<PosPage> self(this);
    // finished is sent before the dialog is deleted on close, so chosen() can still be read here.
    // Any other result leaves the bill as it was and only returns the focus.
    connect(dlg, &QDialog::finished, this, [self, dlg](int code) {
        if (!self) return;
        if (code == QDialog::Accepted && dlg->chosen()) self->addRow(*dlg->chosen());
        self->focusScan();
    });
    openClosingOnOutsideClick(dlg);
}

void PosPage::discount(int index) {
    if (discountDialog_ || index < 0 || index >= bill_.lines.size()) return;
    // A copy, because the bill can change while the dialog is open. For the same reason the
    // handler below keeps the variant and direction and not the index: an item both sold and
    // returned on one bill has two lines with the same variant, and the direction tells them
    // apart. If the line is gone by then, no discount is set.
    const CartLine line = bill_.lines[index];
    auto* dlg = new DiscountDialog(line, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    discountDialog_ = dlg;
    QPointer<PosPage> self(this);
    const QString id = line.variantId();
    const bool ret = line.isReturn();
    connect(dlg, &QDialog::finished, this, [self, dlg, id, ret](int code) {
        if (!self) return;
        if (code == QDialog::Accepted && dlg->result()) {
            // The same line, found again by variant and direction.
            for (int i = 0; i < self->bill_.lines.size(); ++i)
                if (self->bill_.lines[i].variantId() == id && self->bill_.lines[i].isReturn() == ret)
                    self->bill_.setDiscount(i, *dlg->result());
            self->render();
        }
        self->focusScan();
    });
    openClosingOnOutsideClick(dlg);
}

void PosPage::askClear() {
    if (bill_.isEmpty()) return;
    QPointer<PosPage> self(this);
    confirmDialog(this, QStringLiteral("Clear Bill"), QStringLiteral("Remove all items from this bill?"),
                  QStringLiteral("Clear"), [self](bool ok) {
                      if (!ok || !self) return;
                      self->bill_.clear();
                      self->render();
                      self->focusScan();
                  });
}

void PosPage::pay() {
    // paying_ is true from the opening of the dialog until it finishes, so pressing pay again in
    // between opens no second dialog.
    if (bill_.isEmpty() || paying_ || !hasTill()) return;
    qint64 extra = 0, net = 0;
    bool autoPrint = true;
    try {
        extra = bill_.extraValue();
        net = bill_.net();
        // Any stored value other than "0" ticks printing in the dialog; complete() writes "1" or
        // "0" back from the cashier's choice, which makes it the next default.
        autoPrint = app_.db().setting(QStringLiteral("receipt_auto_print")) != QStringLiteral("0");
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    // A bill discount cannot go with a refund. An extra of 5000 with a net of -20000 is refused,
    // while the same net with an extra of 0 goes on as a refund. A negative extra is refused
    // whatever the net.
    if (extra < 0 || (extra > 0 && net < 0)) {
        msg(QStringLiteral("Bill discount is not valid."), true);
        return;
    }
    paying_ = true;
    auto* dlg = new PayDialog(net, autoPrint, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    payDialog_ = dlg;
    QPointer<PosPage> self(this);
    connect(dlg, &QDialog::finished, this, [self, dlg](int code) {
        if (!self) return;
        // Reset before the result is looked at, so the bill can be paid again after a cancel and
        // also when posting fails in complete().
        self->paying_ = false;
        if (code != QDialog::Accepted || !dlg->result()) {
            self->focusScan();
            return;
        }
        self->complete(*dlg->result());
    });
    // open() makes the dialog window-modal and returns at once; the rest happens in the handler
    // above.
    dlg->open();
}

void PosPage::complete(const PayResult& r) {
    Factory::PosSaleArgs a;
    // Blank entries leave the customer fields unset, so a name of spaces is not passed on as a
    // name.
    const QString nm = bill_.name.trimmed(), ph = bill_.phone.trimmed();
    if (!nm.isEmpty()) a.customerName = nm;
    if (!ph.isEmpty()) a.customerPhone = ph;
    a.date = today();
    a.lines = bill_.saleLines();
    a.pays = r.pays;
    a.tendered = r.tendered;
    QString id;
    QStringList variants;
    for (const SaleLine& l : a.lines) variants << l.variantId;
    // Everything that can fail before the sale is posted runs in here. On failure the function
    // returns with the bill untouched, so the cashier can correct it or try again.
    if (!attempt(this, [&] {
            a.discount = bill_.extraValue();
            a.locationId = bill_.location();
            // The mark must be taken before posSale(), since wrote() is given it as the point
            // before this sale together with the variants sold.
            const qint64 before = CounterGoods::of(app_).mark();
            id = app_.factory().posSale(a);
            // The kept goods follow the pieces the bill took.
            CounterGoods::of(app_).wrote(before, variants);
        }))
        return;
    // The bill is posted: it leaves the counter whatever happens next, so
    // it can never be paid twice.
    bill_.clear();
    render();
    focusScan();
    // The sale already stands, so this has a try of its own: a failure to store the print choice
    // or read the bill number shows a message and still lets the receipt print.
    try {
        app_.db().setSetting(QStringLiteral("receipt_auto_print"), r.print ? QStringLiteral("1") : QStringLiteral("0"));
        msg(QStringLiteral("Bill ") + app_.db().get(QStringLiteral("sales"), id).text(QStringLiteral("doc_no")) +
            QStringLiteral(" saved."));
    } catch (const std::exception& e) {
        msg(errorText(e), true);
    }
    if (r.print) printReceipt(id, false);
}

// Serves the first print from complete() and reprints from Recent Sales, which pass duplicate as
// true.
void PosPage::printReceipt(const QString& saleId, bool duplicate) {
    QPointer<PosPage> self(this);
    // Every exception is caught, because the sale is already stored and a printer fault must not
    // look like a failed sale. self is checked since the page may be gone by the time printing
    // fails.
    try {
        const QByteArray pdf = printing::receiptPdf(app_.db(), saleId, duplicate);
        const QString docNo = app_.db().get(QStringLiteral("sales"), saleId).text(QStringLiteral("doc_no"));
        sendDocToPrinter(app_, pdf, QStringLiteral("Receipt ") + docNo, true);
    } catch (...) {
        if (self) msg(QStringLiteral("Bill is saved, but printing failed: ") + ownText(std::current_exception()), true);
    }
}

void PosPage::hold() {
    if (bill_.isEmpty() || !hasTill()) return;
    // The bill is stored before it is cleared; if storing fails, it stays on the counter. The data
    // is the same form the destructor keeps as a draft, and loadHeld() reads it back in resume().
    const bool ok = attempt(this, [&] { app_.factory().holdBill(bill_.holdTitle(), bill_.data().toVariantMap()); });
    if (!ok) return;
    bill_.clear();
    render();
    focusScan();
    msg(QStringLiteral("Bill held. Use Held Bills to open it again."));
}

void PosPage::resume() {
    if (heldDialog_) return;
    Rows rows;
    try {
        rows = app_.factory().heldBills();
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    // This test comes before the one for an unfinished bill, so a cashier is not told to finish a
    // bill when there is nothing to open.
    if (rows.isEmpty()) {
        msg(QStringLiteral("No held bills."));
        return;
    }
    // Opening a held bill needs an empty counter; the handler below relies on that when it clears
    // the bill after a failure.
    if (!bill_.isEmpty()) {
        msg(QStringLiteral("Finish or hold the current bill first."), true);
        return;
    }
    auto* dlg = new HeldBillsDialog(rows, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    heldDialog_ = dlg;
    QPointer<PosPage> self(this);
    // The handler keeps a copy of the rows the dialog showed and finds the chosen id in it, so the
    // list is not read again.
    connect(dlg, &QDialog::finished, this, [self, dlg, rows](int code) {
        if (!self || code != QDialog::Accepted || !dlg->chosen()) return;
        const QString id = *dlg->chosen();
        for (const Row& r : rows) {
            if (r.text(QStringLiteral("id")) != id) continue;
            // A held bill that cannot be read as lines stays where it is.
            bool readable = true;
            // Loading comes before removal, so an unreadable bill is never taken off the list.
            // readable starts as true so that an exception, which also leaves done false, goes to
            // the clearing step below and not to the "cannot be read" message.
            const bool done = attempt(self, [&] {
                readable = self->bill_.loadHeld(r.text(QStringLiteral("data")));
                if (readable) self->app_.factory().removeHeldBill(id);
            });
            if (!readable) {
                self->msg(QStringLiteral("This held bill cannot be read."), true);
                return;
            }
            // A bill that could not be taken off the list does not go on the
            // counter either, so it is never opened twice (the bill was
            // empty before).
            if (!done) self->bill_.clear();
            self->render();
            self->focusScan();
            return;
        }
    });
    openClosingOnOutsideClick(dlg);
}

void PosPage::recent() {
    if (recentDialog_) return;
    QPointer<PosPage> self(this);
    RecentSalesDialog* dlg = nullptr;
    try {
        // The dialog hands back the id of the bill to reprint and stays open; true marks the copy
        // as a duplicate.
        dlg = new RecentSalesDialog(app_, [self](const QString& id) {
            if (self) self->printReceipt(id, true);
        }, this);
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    recentDialog_ = dlg;
    // The result code is ignored, because voids happen while the dialog is open and stand however
    // it is closed.
    connect(dlg, &QDialog::finished, this, [self](int) {
        if (!self) return;
        // A voided bill gives its stock back.
        attempt(self, [&] { self->bill_.refreshStock(); });
        self->render();
        self->focusScan();
    });
    openClosingOnOutsideClick(dlg);
}

void PosPage::settings() {
    if (settingsDialog_) return;
    QString before;
    PosSettingsDialog* dlg = nullptr;
    try {
        // The location is noted before the dialog opens, to be compared when it closes.
        before = bill_.location();
        dlg = new PosSettingsDialog(app_, this);
    } catch (const std::exception& e) {
        msg(errorText(e), true);
        return;
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    settingsDialog_ = dlg;
    QPointer<PosPage> self(this);
    connect(dlg, &QDialog::finished, this, [self, before](int) {
        if (!self) return;
        attempt(self, [&] {
            // Stock figures belong to a location, so the lines are refreshed only when it has
            // changed. The page is drawn again either way, since render() also reads the
            // location's name and the discount right.
            if (self->bill_.location() != before) self->bill_.refreshStock();
        });
        self->render();
        self->focusScan();
    });
    dlg->open();
}

/*
 * Takes the payment of a bill, or confirms a refund when the amount is below 0. PayState holds the
 * typed texts and works out the parts, the error and the result from them without widgets;
 * PayDialog copies the edits into it and lets render() show what follows. A new mode or card
 * amount refills the cash received, so the state changes first, then the input, then render(). The
 * button and Enter both end in done_(), which closes the dialog only when there is a result.
 */
#include "pay_dialog.h"

#include "core/form.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/fit_scroll_area.h"
#include "core/widgets/num_field.h"
#include "core/widgets/segmented.h"
#include "data/numbers.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The payment modes' keys and labels, in the order of PayMode.
const Segmented::Options& payModes() {
    static const Segmented::Options modes{{QStringLiteral("cash"), QStringLiteral("Cash")},
                                          {QStringLiteral("card"), QStringLiteral("Card")},
                                          {QStringLiteral("split"), QStringLiteral("Split")}};
    return modes;
}

// The place of the key is cast straight to PayMode, so list and enum must keep the same order. A
// key not in the list gives cash.
PayMode payModeOf(const QString& key) {
    for (int i = 0; i < payModes().size(); ++i)
        if (payModes()[i].first == key) return PayMode(i);
    return PayMode::cash;
}

qint64 rupeesOf(const QString& text) { return paisa(numOf(text)); }

// Selects the whole text of an amount input when it is tapped.
class SelectOnTap : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter runs before the input handles the release, which could drop a selection made
        // here. The zero timer selects once that is over, and with edit as its context it does not
        // fire after the input is gone.
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

QPushButton* PayDialog::modeButton(PayMode m) const { return modes_ ? modes_->button(payModes()[int(m)].first) : nullptr; }

// Cash received starts as the full bill, so exact cash can be completed without typing. A refund
// starts at 0 because nothing is taken in.
PayState::PayState(qint64 a, bool autoPrint)
    : amount(a), received(rupeesText(a < 0 ? 0 : a)), print(autoPrint) {}

// In split mode the typed text is parsed at each call and not held to the bill: while the cashier
// types it can be 0 or above amount, which error() catches.
qint64 PayState::cardPart() const {
    switch (mode) {
    case PayMode::cash: return 0;
    case PayMode::card: return amount;
    case PayMode::split: return rupeesOf(card);
    }
    return 0;
}

qint64 PayState::got() const { return rupeesOf(received); }

// In split the card part must lie strictly between 0 and the bill; this is checked first, so the
// shortage is worked out on a cash part above 0. With a bill of 100000 paisa, 40000 on card and
// 50000 received, 60000 is due in cash: short by 10000. Too much cash is no error but change.
std::optional<QString> PayState::error() const {
    if (refund()) return std::nullopt;
    if (mode == PayMode::split) {
        if (cardPart() <= 0) return QStringLiteral("Enter the card amount");
        if (cardPart() >= amount) return QStringLiteral("Card amount must be less than the bill (use Card)");
    }
    if (mode != PayMode::card && got() < amount - cardPart())
        return QStringLiteral("Short: Rs ") + money(amount - cardPart() - got());
    return std::nullopt;
}

// Held at 0 because a card amount still being typed can pass the bill.
void PayState::syncCash() { received = rupeesText(qMax<qint64>(amount - cardPart(), 0)); }

// Cash typed before is replaced: back in cash mode it is the whole bill again, in card mode 0.
void PayState::setMode(PayMode m) {
    mode = m;
    syncCash();
}

std::optional<PayResult> PayState::result() const {
    if (error()) return std::nullopt;
    const QString ref = reference.trimmed();
    const std::optional<QString> refOrNone = ref.isEmpty() ? std::nullopt : std::optional<QString>(ref);
    PayResult r;
    // The refund view has no mode: all of it goes back in cash.
    const qint64 cardAmt = refund() ? 0 : cardPart();
    // Parts of 0 are left out, so a bill of 0 gives no parts at all. A refund with amount -50000
    // gives one cash part of -50000.
    if (amount != cardAmt) r.pays.append(Pay{QStringLiteral("cash"), amount - cardAmt, std::nullopt});
    if (cardAmt != 0) r.pays.append(Pay{QStringLiteral("card"), cardAmt, refOrNone});
    r.tendered = (refund() || mode == PayMode::card) ? 0 : got();
    r.print = print;
    return r;
}

PayDialog::PayDialog(qint64 amount, bool autoPrint, QWidget* parent)
    : QDialog(parent), state_(amount, autoPrint) {
    setObjectName("pay.dialog");
    setModal(true);
    setWindowTitle(state_.refund() ? QStringLiteral("Refund to Customer") : QStringLiteral("Payment"));

    // 400 wide and as tall as the mode's fields, so the dialog grows and
    // shrinks with the mode (scrolling only beyond most of the screen).
    auto* outer = new QVBoxLayout(this);
    // Keeps the dialog at its size hint, so rows shown or hidden by render() resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* scroll = new FitScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(400 - outer->contentsMargins().left() - outer->contentsMargins().right());
    scroll->setMaximumHeight(FitScrollArea::screenRoom(parent));
    auto* body = new QWidget(scroll);
    auto* col = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* title = plainLabel(state_.refund() ? QStringLiteral("Refund to Customer") : QStringLiteral("Payment"), body);
    title->setFont(theme::titleMedium());
    col->addWidget(title);

    auto* bill = plainLabel(state_.refund() ? QStringLiteral("Refund: Rs ") + money(-amount)
                                            : QStringLiteral("Bill: Rs ") + money(amount),
                            body);
    bill->setObjectName("pay.bill");
    QFont big = bill->font();
    big.setPointSize(20);
    big.setWeight(QFont::ExtraBold);
    bill->setFont(big);
    col->addWidget(bill);

    auto* filter = new SelectOnTap(this);
    // Label and input share one row widget, handed back through row, so that render() can hide
    // them together. The lambda captures locals by reference and may only be called within the
    // constructor.
    auto amountInput = [&](const QString& label, const QString& text, QWidget*& row) {
        row = new QWidget(body);
        auto* l = new QVBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(plainLabel(label, row));
        auto* edit = new QLineEdit(row);
        decimals(edit, 2);
        QFont f = edit->font();
        f.setPointSize(18);
        edit->setFont(f);
        edit->setText(text);
        edit->installEventFilter(filter);
        l->addWidget(edit);
        col->addWidget(row);
        connect(edit, &QLineEdit::returnPressed, this, &PayDialog::done_);
        return edit;
    };

    // For a refund the inputs, the mode switch and the status label are not made and their
    // pointers stay null, so code that uses them must check refund() first.
    if (state_.refund()) {
        col->addWidget(plainLabel(QStringLiteral("Pay this amount back to the customer in cash."), body));
    } else {
        modes_ = new Segmented(payModes(), payModes()[int(state_.mode)].first, {QStringLiteral("pay.mode."), false}, body);
        // The focus moves last, when render() has shown the row it goes to.
        connect(modes_, &Segmented::chosen, this, [this](const QString& key) {
            state_.setMode(payModeOf(key));
            received_->setText(state_.received);
            render();
            if (state_.mode == PayMode::split) card_->setFocus();
            else if (state_.mode == PayMode::cash) received_->setFocus();
            else if (reference_) reference_->setFocus();
        });
        col->addWidget(modes_);

        card_ = amountInput(QStringLiteral("Card amount"), state_.card, cardRow_);
        card_->setObjectName("pay.card");
        // textEdited comes from typing only, so setText() on received_ does not run that input's
        // own handler. Cash typed before is overwritten: with a bill of 100000 paisa, a card part
        // of 40000 puts the remaining 60000 there.
        connect(card_, &QLineEdit::textEdited, this, [this](const QString& t) {
            state_.card = t;
            state_.syncCash();
            received_->setText(state_.received);
            render();
        });
        collect_ = plainLabel(QString(), body);
        collect_->setObjectName("pay.collect");
        QFont semi = collect_->font();
        semi.setWeight(QFont::DemiBold);
        collect_->setFont(semi);
        col->addWidget(collect_);

        received_ = amountInput(QStringLiteral("Cash received"), state_.received, receivedRow_);
        received_->setObjectName("pay.received");
        connect(received_, &QLineEdit::textEdited, this, [this](const QString& t) {
            state_.received = t;
            render();
        });

        referenceRow_ = new QWidget(body);
        auto* rl = new QVBoxLayout(referenceRow_);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(plainLabel(QStringLiteral("Card slip / reference (optional)"), referenceRow_));
        reference_ = new QLineEdit(referenceRow_);
        reference_->setObjectName("pay.reference");
        rl->addWidget(reference_);
        col->addWidget(referenceRow_);
        connect(reference_, &QLineEdit::textEdited, this, [this](const QString& t) { state_.reference = t; });
        connect(reference_, &QLineEdit::returnPressed, this, &PayDialog::done_);

        status_ = plainLabel(QString(), body);
        status_->setObjectName("pay.status");
        status_->setWordWrap(true);
        col->addWidget(status_);
    }

    print_ = new QCheckBox(QStringLiteral("Print receipt"), body);
    print_->setObjectName("pay.print");
    print_->setChecked(state_.print);
    connect(print_, &QCheckBox::toggled, this, [this](bool on) { state_.print = on; });
    col->addWidget(print_);
    col->addStretch(1);

    auto* buttons = new QHBoxLayout;
    back_ = makeButton(QStringLiteral("Back"), ButtonKind::text, this);
    back_->setObjectName("pay.back");
    complete_ = makeButton(QStringLiteral("Complete Sale"), ButtonKind::filled, this);
    complete_->setObjectName("pay.complete");
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(complete_);
    outer->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    connect(complete_, &QPushButton::clicked, this, &PayDialog::done_);

    // Needs the widgets above, complete_ included, and sets the rows, texts and button for the
    // starting state.
    render();
    if (state_.refund()) complete_->setFocus();
    else received_->setFocus();
}

void PayDialog::render() {
    if (!state_.refund()) {
        modes_->setValue(payModes()[int(state_.mode)].first);
        const bool split = state_.mode == PayMode::split;
        cardRow_->setVisible(split);
        collect_->setVisible(split);
        collect_->setText(QStringLiteral("Cash to collect: Rs ") +
                          money(qMax<qint64>(state_.amount - state_.cardPart(), 0)));
        receivedRow_->setVisible(state_.mode != PayMode::card);
        referenceRow_->setVisible(state_.mode != PayMode::cash);
        // An error has the label first, then the change. Card mode has neither, so the label is
        // hidden there.
        const auto err = state_.error();
        QPalette pal = status_->palette();
        if (err) {
            status_->setText(*err);
            pal.setColor(QPalette::WindowText, theme::colors().error);
            status_->setVisible(true);
        } else if (state_.mode != PayMode::card) {
            // Not below 0, as error() has ruled out a shortage: 100000 received for a cash part of
            // 60000 gives 40000.
            status_->setText(QStringLiteral("Change: Rs ") + money(state_.got() - state_.cashPart()));
            pal.setColor(QPalette::WindowText, QColor(0x2e, 0x7d, 0x32));
            status_->setVisible(true);
        } else {
            status_->setVisible(false);
        }
        QFont f = status_->font();
        f.setPointSize(err ? 11 : 16);
        status_->setFont(f);
        status_->setPalette(pal);
    }
    complete_->setEnabled(!state_.error());
}

// Enter in an input comes here even while the button is disabled, so the state is checked again.
// result_ is set before accept() so that it is there when the dialog reports its close; after Back
// it stays empty.
void PayDialog::done_() {
    const auto r = state_.result();
    if (!r) return;
    result_ = r;
    accept();
}

// The counter's widgets: the top bar, the bill panel with the scan line and
// the rows, and the totals panel with the customer, the bill discount and
// the buttons.
#include "pos_page.h"

#include "counter_look.h"

#include "core/app.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/num_field.h"
#include "core/widgets/segmented.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace counter_look;

// Puts the top bar above a row with the bill panel, which takes all spare width, and the totals
// panel, whose width is fixed. The three builders also fill the page's widget members, such as
// scan_, rowsLayout_ and totals_, so this has to run before code that uses them. The counter has
// no parent here; the caller places the returned widget.
QWidget* PosPage::makeCounter() {
    auto* counter = new QWidget;
    counter->setObjectName("pos.counter");
    // It takes the keys of a click on its empty parts; Tab goes round its
    // inputs and buttons only.
    counter->setFocusPolicy(Qt::ClickFocus);
    auto* col = new QVBoxLayout(counter);
    col->setContentsMargins(16, 12, 16, 12);

    col->addWidget(makeTopBar(counter));
    auto* row = new QHBoxLayout;
    col->addLayout(row, 1);
    row->addWidget(makeBillPanel(counter), 1);
    row->addWidget(makeTotalsPanel(counter));

    // Single keys anywhere on the counter; a dialog of the counter takes
    // the keys while it is open.
    auto key = [&](Qt::Key k, std::function<void()> run) {
        auto* sc = new QShortcut(QKeySequence(k), counter);
        // Fires only while the focus is on the counter or a widget inside it. The default window
        // context would also react when the focus is elsewhere in the same window.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        sc->setAutoRepeat(true);
        connect(sc, &QShortcut::activated, this, std::move(run));
    };
    key(Qt::Key_F2, [this] { focusScan(); });
    key(Qt::Key_F4, [this] { search(); });
    key(Qt::Key_F8, [this] { hold(); });
    key(Qt::Key_F9, [this] { pay(); });
    return counter;
}


// Title, till, held bills, recent sales and settings, continuing on a
// second line when the window is narrow.
QWidget* PosPage::makeTopBar(QWidget* counter) {
    auto* bar = new QWidget(counter);
    bar->setObjectName("pos.topBar");
    auto* flow = new FlowLayout(bar, 16, 8);
    // Title and till share one widget, and so do the actions below, because the flow layout moves
    // whole items. When the line breaks, a group goes down together instead of being torn apart.
    auto* titleGroup = new QWidget(bar);
    auto* tl = new QHBoxLayout(titleGroup);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(16);
    // Title, till icon and till text are made empty; only their place, object name and font are
    // settled here.
    title_ = plain({}, titleGroup);
    title_->setObjectName("pos.title");
    title_->setFont(theme::headlineSmall());
    tl->addWidget(title_);
    auto* till = new QHBoxLayout;
    till->setSpacing(6);
    tillIcon_ = plain({}, titleGroup);
    tillText_ = plain({}, titleGroup);
    tillText_->setObjectName("pos.till");
    till->addWidget(tillIcon_);
    till->addWidget(tillText_);
    tl->addLayout(till);
    flow->addWidget(titleGroup);

    auto* actions = new QWidget(bar);
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 0, 0);
    auto* held = makeButton(QStringLiteral("Held Bills"), ButtonKind::outlined, actions);
    held->setObjectName("pos.held");
    auto* recentBtn = makeButton(QStringLiteral("Recent Sales"), ButtonKind::outlined, actions);
    recentBtn->setObjectName("pos.recent");
    auto* settingsBtn = new QToolButton(actions);
    settingsBtn->setObjectName("pos.settings");
    settingsBtn->setToolTip(QStringLiteral("POS Settings"));
    settingsBtn->setIcon(icon(Icon::edit));
    settingsBtn->setAutoRaise(true);
    al->addWidget(held);
    al->addWidget(recentBtn);
    al->addWidget(settingsBtn);
    flow->addWidget(actions);
    flow->setAlignment(actions, Qt::AlignRight);

    connect(held, &QPushButton::clicked, this, &PosPage::resume);
    connect(recentBtn, &QPushButton::clicked, this, &PosPage::recent);
    connect(settingsBtn, &QToolButton::clicked, this, &PosPage::settings);
    return bar;
}

// The scan line with search and the return chip, the last added line and
// the bill's rows.
QFrame* PosPage::makeBillPanel(QWidget* counter) {
    auto* cart = new QFrame(counter);
    theme::setKind(cart, "card");
    auto* cl = new QVBoxLayout(cart);
    auto* scanRow = new QHBoxLayout;
    scan_ = new QLineEdit(cart);
    scan_->setObjectName("counter.scan");
    scan_->setFont(sized(scan_->font(), 18));
    scanIcon_ = scan_->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
    scanRow->addWidget(scan_, 1);
    auto* searchBtn = makeButton(QStringLiteral("Search (F4)"), ButtonKind::outlined, cart);
    searchBtn->setObjectName("pos.search");
    returnChip_ = makeChip(QStringLiteral("Return"), QStringLiteral("pos.return"), cart);
    scanRow->addWidget(searchBtn);
    scanRow->addWidget(returnChip_);
    cl->addLayout(scanRow);
    // The scan line acts on Enter alone; nothing is looked up while the text is still being typed,
    // so a half-entered barcode is never handed to onScan().
    connect(scan_, &QLineEdit::returnPressed, this, [this] { onScan(scan_->text()); });
    connect(searchBtn, &QPushButton::clicked, this, &PosPage::search);
    connect(returnChip_, &QPushButton::clicked, this, &PosPage::toggleReturn);

    lastAdded_ = plain({}, cart);
    lastAdded_->setObjectName("pos.lastAdded");
    // Passing the label's own point size back leaves the size as it is and changes only the
    // weight.
    lastAdded_->setFont(sized(lastAdded_->font(), lastAdded_->font().pointSize(), QFont::DemiBold));
    setColor(lastAdded_, kDarkGreen);
    cl->addWidget(lastAdded_);

    auto* scroll = new QScrollArea(cart);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The box starts with an empty layout; rowsBox_ and rowsLayout_ are kept so that bill rows can
    // be put in later. Without margins and spacing the rows touch each other and fill the full
    // width.
    rowsBox_ = new QWidget(scroll);
    rowsBox_->setObjectName("pos.rows");
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    scroll->setWidget(rowsBox_);
    cl->addWidget(scroll, 1);
    // This text and the scroll area both have stretch 1, so whichever of them is visible alone
    // fills the rest of the panel.
    emptyText_ = plain(QStringLiteral("Scan or search items to start a bill"), cart);
    emptyText_->setAlignment(Qt::AlignCenter);
    setColor(emptyText_, theme::colors().muted);
    cl->addWidget(emptyText_, 1);
    return cart;

}

// The customer, the totals, the bill discount, the net total and the
// pay, hold and clear buttons.
QScrollArea* PosPage::makeTotalsPanel(QWidget* counter) {
    auto* totalsScroll = new QScrollArea(counter);
    totalsScroll->setWidgetResizable(true);
    totalsScroll->setFrameShape(QFrame::NoFrame);
    // The width stays at 310 however wide the window is. When the window is too low for the panel,
    // it scrolls up and down, and the sideways bar is kept off.
    totalsScroll->setFixedWidth(310);
    totalsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QFrame(totalsScroll);
    theme::setKind(panel, "card");
    totalsScroll->setWidget(panel);
    auto* tl = new QVBoxLayout(panel);
    tl->addWidget(plain(QStringLiteral("Customer phone (optional)"), panel));
    phone_ = new QLineEdit(panel);
    phone_->setObjectName("pos.phone");
    tl->addWidget(phone_);
    tl->addWidget(plain(QStringLiteral("Customer name (optional)"), panel));
    name_ = new QLineEdit(panel);
    name_->setObjectName("pos.name");
    tl->addWidget(name_);
    connect(phone_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // textChanged also fires when the program sets the field. When the field merely takes over
        // the bill's own text there is nothing new to store, and stopping here keeps render() from
        // being run again by its own change.
        if (t == bill_.phone) return;
        bill_.phone = t;
        const QString trimmed = t.trimmed();
        // The lookup needs at least 7 characters without outer blanks: "123456" asks nothing,
        // "1234567" does. A name already on the bill is never replaced, whether it was typed or
        // found by an earlier lookup.
        if (trimmed.size() > 6 && bill_.name.isEmpty()) {
            try {
                // Takes the name from the newest sale with exactly this phone. Sales without a
                // name are skipped, so a later anonymous sale does not hide an older one that has
                // it.
                const QVariant found = app_.db().scalar(
                    QStringLiteral("SELECT walkin_name FROM sales WHERE walkin_phone = ? AND walkin_name IS NOT NULL "
                                   "ORDER BY created_at DESC LIMIT 1"),
                    {trimmed});
                if (!found.isNull()) bill_.name = found.toString();
            } catch (const std::exception& e) {
                // A failed lookup is only reported. The phone is already stored in the bill, and
                // render() below still runs, so the cashier can go on without the name.
                msg(errorText(e), true);
            }
        }
        render();
    });
    // Stores the name as typed, blanks included. Emptying the field makes bill_.name empty again,
    // which lets the next change of the phone look a name up.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == bill_.name) return;
        bill_.name = t;
        render();
    });

    // Adds one label with a value at the right edge and records both in totals_. The entries stand
    // in the order of the calls below: lines and pieces at 0, gross at 1, discount at 2. Code that
    // goes by position depends on that order.
    auto totalLine = [&](const QString& label) {
        auto* h = new QHBoxLayout;
        h->addWidget(plain(label, panel), 1);
        auto* value = plain({}, panel);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(value);
        tl->addLayout(h);
        totals_.append({label, value});
    };
    totalLine(QStringLiteral("Lines / Pcs"));
    totalLine(QStringLiteral("Gross"));
    totalLine(QStringLiteral("Discount"));

    // Everything about the bill discount sits in this one widget, so hiding or showing it takes
    // the heading, the input, the unit and the value line along.
    extraBox_ = new QWidget(panel);
    auto* el = new QVBoxLayout(extraBox_);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(plain(QStringLiteral("Bill discount"), extraBox_));
    auto* eh = new QHBoxLayout;
    extra_ = new QLineEdit(extraBox_);
    extra_->setObjectName("pos.extra");
    extra_->setAlignment(Qt::AlignRight);
    decimals(extra_, 2);
    extraUnit_ = new Segmented({{QStringLiteral("rs"), QStringLiteral("Rs")}, {QStringLiteral("pct"), QStringLiteral("%")}},
                               QStringLiteral("rs"), {QStringLiteral("pos.extraUnit."), false}, extraBox_);
    eh->addWidget(extra_, 1);
    eh->setSpacing(0);
    eh->addSpacing(8);
    eh->addWidget(extraUnit_);
    el->addLayout(eh);
    extraValue_ = plain({}, extraBox_);
    extraValue_->setObjectName("pos.extraValue");
    // Its line stays while it is hidden, so typing a percent does not push
    // the net total down.
    QSizePolicy keep = extraValue_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    extraValue_->setSizePolicy(keep);
    el->addWidget(extraValue_);
    tl->addWidget(extraBox_);
    // The bill keeps the raw text, not a number, so an unfinished entry such as "12." stays in the
    // field just as it was typed.
    connect(extra_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == bill_.extra) return;
        bill_.extra = t;
        render();
    });
    // Only the meaning of the text changes, not the text: with "10" in the field, going from Rs to
    // % turns 10 rupees off into 10 percent off. The totals are therefore drawn again at once.
    connect(extraUnit_, &Segmented::chosen, this, [this](const QString& unit) {
        bill_.percent = unit == QLatin1String("pct");
        render();
    });

    auto* netRow = new QHBoxLayout;
    auto* netName = plain(QStringLiteral("NET TOTAL"), panel);
    netName->setFont(sized(netName->font(), 14, QFont::Bold));
    netLbl_ = plain({}, panel);
    netLbl_->setObjectName("pos.net");
    netLbl_->setFont(sized(netLbl_->font(), 22, QFont::ExtraBold));
    setColor(netLbl_, theme::colors().primary);
    netLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    netRow->addWidget(netName);
    netRow->addWidget(netLbl_, 1);
    tl->addLayout(netRow);

    payBtn_ = makeButton(QStringLiteral("PAY (F9)"), ButtonKind::filled, panel);
    payBtn_->setObjectName("pos.pay");
    payBtn_->setFixedHeight(54);
    payBtn_->setFont(sized(payBtn_->font(), 18));
    tl->addWidget(payBtn_);
    auto* hc = new QHBoxLayout;
    holdBtn_ = makeButton(QStringLiteral("Hold (F8)"), ButtonKind::outlined, panel);
    holdBtn_->setObjectName("pos.hold");
    clearBtn_ = makeButton(QStringLiteral("Clear"), ButtonKind::outlined, panel);
    clearBtn_->setObjectName("pos.clear");
    hc->addWidget(holdBtn_);
    hc->addWidget(clearBtn_);
    tl->addLayout(hc);
    // Takes up the spare height at the bottom, so the parts above stay together at the top instead
    // of spreading over the panel.
    tl->addStretch(1);
    return totalsScroll;
    connect(payBtn_, &QPushButton::clicked, this, &PosPage::pay);
    connect(holdBtn_, &QPushButton::clicked, this, &PosPage::hold);
    connect(clearBtn_, &QPushButton::clicked, this, &PosPage::askClear);

}

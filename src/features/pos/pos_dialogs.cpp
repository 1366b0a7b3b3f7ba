#include "pos_dialogs.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/factory.h"
#include "data/numbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

QLabel* plain(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void setColor(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* l = plain(text, parent);
    l->setFont(theme::titleMedium());
    return l;
}

// A list row made of a widget; the item keeps the row's height.
void addRow(QListWidget* list, QWidget* w) {
    auto* item = new QListWidgetItem(list);
    item->setSizeHint(w->sizeHint());
    list->setItemWidget(item, w);
}

QListWidget* makeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

qint64 discountPerPiece(qint64 retail, const QString& text, bool percent) {
    const qint64 v = percent ? percentOf(retail, text) : paisa(numOf(text));
    return qMin(v, retail);
}

Rows searchGoods(const Rows& rows, const QString& query) {
    QList<int> active;
    QStringList hays;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.integer(QStringLiteral("is_active")) != 1) continue;
        active << i;
        hays << QStringList{r.text(QStringLiteral("item")), r.text(QStringLiteral("color")),
                            r.text(QStringLiteral("size")), r.text(QStringLiteral("barcode"))}
                    .join(QLatin1Char(' '))
                    .toLower();
    }
    // Ranked as the picker ranks: whole words and word starts first.
    Rows out;
    for (int m : pickMatches(hays, searchWords(query))) out.append(rows[active[m]]);
    return out;
}

// ---- DiscountDialog

DiscountDialog::DiscountDialog(const CartLine& line, QWidget* parent) : QDialog(parent), line_(line) {
    setObjectName("pos.discountDialog");
    setWindowTitle(QStringLiteral("Change Discount"));
    setModal(true);
    setFixedWidth(360);
    auto* col = new QVBoxLayout(this);
    col->addWidget(headingLabel(QStringLiteral("Change Discount"), this));
    auto* name = plain(line.name(), this);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    col->addWidget(name);
    col->addWidget(plain(QStringLiteral("Price: Rs ") + money(line.retail()) + QStringLiteral("   Current discount: Rs ") +
                             money(line.discount),
                         this));
    auto* choice = new QHBoxLayout;
    choice->setSpacing(0);
    percentBtn_ = makeButton(QStringLiteral("Percent %"), ButtonKind::outlined, this);
    amountBtn_ = makeButton(QStringLiteral("Amount Rs"), ButtonKind::outlined, this);
    for (QPushButton* b : {percentBtn_, amountBtn_}) {
        b->setCheckable(true);
        choice->addWidget(b);
    }
    col->addLayout(choice);
    connect(percentBtn_, &QPushButton::clicked, this, [this] {
        percent_ = true;
        render();
        input_->setFocus();
    });
    connect(amountBtn_, &QPushButton::clicked, this, [this] {
        percent_ = false;
        render();
        input_->setFocus();
    });
    col->addWidget(plain(QStringLiteral("Discount per piece"), this));
    input_ = new QLineEdit(this);
    input_->setObjectName("pos.discount");
    decimals(input_, 2);
    col->addWidget(input_);
    connect(input_, &QLineEdit::textChanged, this, &DiscountDialog::render);
    connect(input_, &QLineEdit::returnPressed, this, [this] { finish(perPiece()); });
    newPrice_ = plain(QString(), this);
    newPrice_->setFont(semi);
    setColor(newPrice_, QColor(0x1b, 0x5e, 0x20));
    col->addWidget(newPrice_);

    auto* buttons = new QHBoxLayout;
    auto* removeBtn = makeButton(QStringLiteral("Remove Discount"), ButtonKind::text, this);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    auto* apply = makeButton(QStringLiteral("Apply"), ButtonKind::filled, this);
    apply->setObjectName("pos.discountApply");
    buttons->addWidget(removeBtn);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    col->addLayout(buttons);
    connect(removeBtn, &QPushButton::clicked, this, [this] { finish(0); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { finish(perPiece()); });
    render();
    input_->setFocus();
}

qint64 DiscountDialog::perPiece() const { return discountPerPiece(line_.retail(), input_->text(), percent_); }

void DiscountDialog::render() {
    percentBtn_->setChecked(percent_);
    amountBtn_->setChecked(!percent_);
    newPrice_->setText(QStringLiteral("New price: Rs ") + money(line_.retail() - perPiece()));
}

void DiscountDialog::finish(qint64 value) {
    result_ = value;
    accept();
}

// ---- SearchItemDialog

SearchItemDialog::SearchItemDialog(const Rows& rows, QWidget* parent) : QDialog(parent), rows_(rows) {
    setObjectName("pos.searchDialog");
    setWindowTitle(QStringLiteral("Search Item"));
    setModal(true);
    resize(620, 460);
    auto* col = new QVBoxLayout(this);
    col->addWidget(headingLabel(QStringLiteral("Search Item"), this));
    input_ = new QLineEdit(this);
    input_->setObjectName("pos.searchInput");
    input_->setPlaceholderText(QStringLiteral("Item, color, size... Enter selects the first"));
    input_->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
    col->addWidget(input_);
    list_ = makeList(this);
    list_->setObjectName("pos.searchList");
    col->addWidget(list_, 1);
    empty_ = plain(QStringLiteral("Nothing matches."), this);
    empty_->setAlignment(Qt::AlignCenter);
    col->addWidget(empty_, 1);
    auto* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(input_, &QLineEdit::textChanged, this, &SearchItemDialog::render);
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        if (!matches_.isEmpty()) choose(0);
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    render();
    input_->setFocus();
}

void SearchItemDialog::render() {
    matches_ = searchGoods(rows_, input_->text());
    list_->clear();
    for (const Row& r : matches_) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        auto* texts = new QVBoxLayout;
        texts->addWidget(plain(r.text(QStringLiteral("item")) + QStringLiteral("  ") + r.text(QStringLiteral("color")) +
                                   QStringLiteral("  ") + r.text(QStringLiteral("size")),
                               w));
        const double qty = r.real(QStringLiteral("qty"));
        auto* second = plain(r.text(QStringLiteral("barcode")) + QStringLiteral("   Stock: ") + qtyText(qty), w);
        if (qty <= 0) setColor(second, theme::colors().error);
        texts->addWidget(second);
        h->addLayout(texts, 1);
        auto* price = plain(QStringLiteral("Rs ") + money(r.integer(QStringLiteral("retail_price"))), w);
        QFont b = price->font();
        b.setBold(true);
        price->setFont(b);
        h->addWidget(price);
        addRow(list_, w);
    }
    list_->setVisible(!matches_.isEmpty());
    empty_->setVisible(matches_.isEmpty());
}

void SearchItemDialog::choose(int match) {
    if (match < 0 || match >= matches_.size()) return;
    chosen_ = matches_[match];
    accept();
}

// ---- RecentSalesDialog

RecentSalesDialog::RecentSalesDialog(App& app, std::function<void(const QString&)> onReprint, QWidget* parent)
    : QDialog(parent), app_(app), onReprint_(std::move(onReprint)) {
    setObjectName("pos.recentDialog");
    setWindowTitle(QStringLiteral("Recent Sales"));
    setModal(true);
    resize(640, 480);
    auto* col = new QVBoxLayout(this);
    title_ = headingLabel(QString(), this);
    title_->setObjectName("pos.recentTitle");
    col->addWidget(title_);
    error_ = new ErrorBox(QString(), this);
    col->addWidget(error_);
    list_ = makeList(this);
    list_->setObjectName("pos.recentList");
    col->addWidget(list_, 1);
    empty_ = plain(QStringLiteral("No sales yet."), this);
    empty_->setAlignment(Qt::AlignCenter);
    col->addWidget(empty_, 1);
    auto* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void RecentSalesDialog::reload() {
    const QString device = app_.db().setting(QStringLiteral("device_id")).value_or(QString());
    bills_ = app_.db().query(
        QStringLiteral("SELECT s.*, (SELECT SUM(l.qty) FROM sale_lines l WHERE l.doc_id = s.id) AS qty "
                       "FROM sales s JOIN pos_shifts p ON p.id = s.shift_id WHERE s.kind = 'pos' "
                       "AND p.device_id = ? ORDER BY s.created_at DESC LIMIT 50"),
        {device});
    const OptRow today_ = app_.db().first(
        QStringLiteral("SELECT COUNT(*) n, COALESCE(SUM(s.total), 0) total FROM sales s JOIN pos_shifts p "
                       "ON p.id = s.shift_id WHERE s.kind = 'pos' AND s.is_void = 0 AND s.doc_date = ? "
                       "AND p.device_id = ?"),
        {today(), device});
    title_->setText(QStringLiteral("Recent Sales  (today: %1 bills, Rs ").arg(today_ ? today_->integer("n") : 0) +
                    money(today_ ? today_->integer("total") : 0) + QStringLiteral(")"));
    canDelete_ = app_.can(QStringLiteral("POS"), QStringLiteral("delete"));

    list_->clear();
    for (int i = 0; i < bills_.size(); ++i) {
        const Row& s = bills_[i];
        const bool isVoid = s.integer(QStringLiteral("is_void")) != 0;
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        auto* pic = new QLabel(w);
        pic->setPixmap((isVoid ? icon(Icon::block, theme::colors().error, 20) : icon(Icon::print, theme::colors().muted, 20))
                           .pixmap(20, 20));
        h->addWidget(pic);
        auto* texts = new QVBoxLayout;
        texts->addWidget(plain(s.text(QStringLiteral("doc_no")) + (isVoid ? QStringLiteral("   (VOID)") : QString()), w));
        texts->addWidget(plain(showStamp(s.value(QStringLiteral("created_at"))) + QStringLiteral("   ") +
                                   QString::number(s.integer(QStringLiteral("qty"))) + QStringLiteral(" pcs   ") +
                                   s.text(QStringLiteral("walkin_name")),
                               w));
        h->addLayout(texts, 1);
        auto* total = plain(QStringLiteral("Rs ") + money(s.integer(QStringLiteral("total"))), w);
        QFont b = total->font();
        b.setBold(true);
        total->setFont(b);
        h->addWidget(total);
        auto* reprintBtn = makeButton(QStringLiteral("Reprint"), ButtonKind::text, w);
        reprintBtn->setIcon(icon(Icon::print));
        h->addWidget(reprintBtn);
        connect(reprintBtn, &QPushButton::clicked, this, [this, i] { reprint(i); });
        if (canVoid(i)) {
            auto* voidBtn = makeButton(QStringLiteral("Void bill"), ButtonKind::text, w);
            voidBtn->setIcon(icon(Icon::block, theme::colors().error));
            h->addWidget(voidBtn);
            connect(voidBtn, &QPushButton::clicked, this, [this, i] { voidBill(i); });
        }
        addRow(list_, w);
    }
    list_->setVisible(!bills_.isEmpty());
    empty_->setVisible(bills_.isEmpty());
}

bool RecentSalesDialog::canVoid(int row) const {
    return canDelete_ && row >= 0 && row < bills_.size() && bills_[row].integer(QStringLiteral("is_void")) == 0;
}

void RecentSalesDialog::reprint(int row) {
    if (row >= 0 && row < bills_.size() && onReprint_) onReprint_(bills_[row].text(QStringLiteral("id")));
}

void RecentSalesDialog::voidBill(int row) {
    if (!canVoid(row)) return;
    const QString id = bills_[row].text(QStringLiteral("id"));
    QPointer<RecentSalesDialog> self(this);
    confirmDialog(this, QStringLiteral("Void Bill"),
                  QStringLiteral("Void ") + bills_[row].text(QStringLiteral("doc_no")) +
                      QStringLiteral("? Stock will be returned."),
                  QStringLiteral("Void"), [self, id](bool ok) {
                      if (ok && self) self->voidConfirmed(id);
                  });
}

void RecentSalesDialog::voidConfirmed(const QString& saleId) {
    try {
        app_.factory().voidDoc(QStringLiteral("sales"), saleId);
    } catch (...) {
        error_->setText(errorText(std::current_exception()));
        return;
    }
    error_->setText(QString());
    reload();
}

// ---- HeldBillsDialog

HeldBillsDialog::HeldBillsDialog(const Rows& rows, QWidget* parent) : QDialog(parent), rows_(rows) {
    setObjectName("pos.heldDialog");
    setWindowTitle(QStringLiteral("Held Bills"));
    setModal(true);
    resize(440, 320);
    auto* col = new QVBoxLayout(this);
    col->addWidget(headingLabel(QStringLiteral("Held Bills"), this));
    list_ = makeList(this);
    list_->setObjectName("pos.heldList");
    col->addWidget(list_, 1);
    for (const Row& r : rows_) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        // A drawn sign: the pause character is missing from common fonts.
        auto* pic = new QLabel(w);
        pic->setObjectName("pos.heldIcon");
        pic->setPixmap(icon(Icon::pause, theme::colors().primary, 20).pixmap(20, 20));
        h->addWidget(pic);
        auto* texts = new QVBoxLayout;
        texts->addWidget(plain(r.text(QStringLiteral("title")), w));
        texts->addWidget(plain(showStamp(r.value(QStringLiteral("created_at"))), w));
        h->addLayout(texts, 1);
        addRow(list_, w);
    }
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    auto* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void HeldBillsDialog::choose(int row) {
    if (row < 0 || row >= rows_.size()) return;
    chosen_ = rows_[row].text(QStringLiteral("id"));
    accept();
}

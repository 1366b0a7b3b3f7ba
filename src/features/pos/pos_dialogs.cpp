/*
 * Shows the counter's modal dialogs for a discount per piece, the goods search, recent sales and
 * held bills, and does the searching and bill queries behind them. Discount, search and held bills
 * store the choice in a member and then accept; closing them another way stores nothing. The
 * search keeps its matches as row numbers into a shared goods list, which its model and delegate
 * draw from. Recent sales stays open instead: each reload reads the database again, and a
 * confirmed void writes to it, informs the counter's kept goods and reloads.
 */
#include "pos_dialogs.h"

#include "counter_goods.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "core/widgets/segmented.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Plain text is set because a QLabel otherwise guesses the format: an item or customer name
// containing something like a tag would be drawn as rich text instead of as it was entered.
QLabel* plain(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* l = plain(text, parent);
    l->setFont(theme::titleMedium());
    return l;
}

// A list row made of a widget; the item keeps the row's height.
void addRow(QListWidget* list, QWidget* w) {
    auto* item = new QListWidgetItem(list);
    // The height is measured now and not followed later, so the widget must have all its contents
    // before it is passed in.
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

// Turns the typed text into paisa off one piece, at most the whole price, so the new price cannot
// fall below 0. With a retail price of 150000 paisa, an amount of "2000" gives 200000 and is cut
// to 150000.
qint64 discountPerPiece(qint64 retail, const QString& text, bool percent) {
    const qint64 v = percent ? percentOf(retail, text) : paisa(numOf(text));
    return qMin(v, retail);
}

// Searches any set of rows and returns copies in ranked order. The overload for a GoodsList
// further down does not rank: it keeps the order of the goods and returns row numbers.
Rows searchGoods(const Rows& rows, const QString& query) {
    QList<int> active;
    QStringList hays;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.integer(QStringLiteral("is_active")) != 1) continue;
        // active and hays grow together, so the same position means the same row in both. Inactive
        // rows are in neither.
        active << i;
        hays << QStringList{r.text(QStringLiteral("item")), r.text(QStringLiteral("color")),
                            r.text(QStringLiteral("size")), r.text(QStringLiteral("barcode"))}
                    .join(QLatin1Char(' '))
                    .toLower();
    }
    // Ranked as the picker ranks: whole words and word starts first.
    Rows out;
    // pickMatches() answers with positions in hays, which active turns back into row numbers. If
    // row 1 of four is inactive, active is 0, 2, 3, and a match at position 1 means row 2.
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
    unit_ = new Segmented({{QStringLiteral("percent"), QStringLiteral("Percent %")},
                           {QStringLiteral("amount"), QStringLiteral("Amount Rs")}},
                          QStringLiteral("percent"), {QStringLiteral("discount.unit."), false}, this);
    col->addWidget(unit_);
    // The typed text stays and is read anew in the other unit, so "10" changes from 10 percent to
    // 10 rupees. The focus returns to the input so that typing can go on after the click.
    connect(unit_, &Segmented::chosen, this, [this](const QString& unit) {
        percent_ = unit == QLatin1String("percent");
        render();
        input_->setFocus();
    });
    col->addWidget(plain(QStringLiteral("Discount per piece"), this));
    input_ = new QLineEdit(this);
    input_->setObjectName("pos.discount");
    decimals(input_, 2);
    col->addWidget(input_);
    connect(input_, &QLineEdit::textChanged, this, &DiscountDialog::render);
    // Enter in the input does the same as Apply, including the limit to the price.
    connect(input_, &QLineEdit::returnPressed, this, [this] { finish(perPiece()); });
    newPrice_ = plain(QString(), this);
    newPrice_->setFont(semi);
    theme::setTextColor(newPrice_, QColor(0x1b, 0x5e, 0x20));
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
    // Removing is a result of its own, a discount of 0 that is accepted. Cancel rejects and leaves
    // result_ untouched, so the two stay distinguishable.
    connect(removeBtn, &QPushButton::clicked, this, [this] { finish(0); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { finish(perPiece()); });
    // Comes after all widgets are made, because render() uses the unit switch, the input and the
    // price label.
    render();
    input_->setFocus();
}

QPushButton* DiscountDialog::percentButton() const { return unit_->button(QStringLiteral("percent")); }
QPushButton* DiscountDialog::amountButton() const { return unit_->button(QStringLiteral("amount")); }

qint64 DiscountDialog::perPiece() const { return discountPerPiece(line_.retail(), input_->text(), percent_); }

// Runs on each change of text or unit. The price shown comes from the same perPiece() that Apply
// and Enter hand to finish(), so what the cashier sees is what is stored.
void DiscountDialog::render() {
    unit_->setValue(percent_ ? QStringLiteral("percent") : QStringLiteral("amount"));
    newPrice_->setText(QStringLiteral("New price: Rs ") + money(line_.retail() - perPiece()));
}

// The result is set before accept(), since code waiting for the dialog may read it as soon as the
// dialog is accepted.
void DiscountDialog::finish(qint64 value) {
    result_ = value;
    accept();
}

// Returns the numbers of the active rows whose search text contains every word of the query, in
// the order they are looked at. Without words every active row matches. A given list in before
// limits the search to those rows and must hold valid row numbers of the same goods; null means
// all rows.
QList<int> searchGoods(const GoodsList& goods, const QString& query, const QList<int>* before) {
    const QStringList words = searchWords(query);
    // Has to run parallel to goods.rows, because one number is used for both the row and its text.
    const QStringList& texts = goods.searchTexts();
    QList<int> out;
    auto consider = [&](int i) {
        if (goods.rows[i].integer(QStringLiteral("is_active")) != 1) return;
        for (const QString& w : words)
            if (!texts[i].contains(w)) return;
        out << i;
    };
    if (before) {
        for (int i : *before) consider(i);
    } else {
        for (int i = 0; i < goods.rows.size(); ++i) consider(i);
    }
    return out;
}

// ---- SearchItemDialog

// The matching goods rows of the search, one list row each; the delegate
// draws them.
class GoodsMatchModel : public QAbstractListModel {
public:
    // Gives a view the row number in the goods list, which differs from the row in the list on
    // screen as soon as the search leaves something out.
    static constexpr int RowRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;
    // Swaps goods and places inside one reset, so a view never combines new row numbers with old
    // goods. The shared pointer keeps the rows alive for as long as they are shown.
    void show(std::shared_ptr<const GoodsList> goods, QList<int> places) {
        beginResetModel();
        goods_ = std::move(goods);
        places_ = std::move(places);
        endResetModel();
    }
    // A flat list: only the root has rows, so a valid parent reports none.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(places_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= places_.size()) return {};
        const Row& r = goods_->rows[places_[index.row()]];
        switch (role) {
        case Qt::DisplayRole:
            return r.text(QStringLiteral("item")) + QStringLiteral("  ") + r.text(QStringLiteral("color")) +
                   QStringLiteral("  ") + r.text(QStringLiteral("size"));
        case Qt::ToolTipRole:
            return {};
        case RowRole:
            return places_[index.row()];
        default:
            return {};
        }
    }
    // Does no range check; the row must belong to the matches now shown, as it does for an index
    // that a view paints.
    const Row& rowAt(int row) const { return goods_->rows[places_[row]]; }

private:
    std::shared_ptr<const GoodsList> goods_;
    QList<int> places_;
};

namespace {

// One goods row: the name on the first line; the barcode and the stock
// (in the error colour at 0 or less) on the second; the price in bold at
// the end.
class GoodsRowDelegate : public QStyledItemDelegate {
public:
    GoodsRowDelegate(const GoodsMatchModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // Draws only the background with the look for selected or hovered rows. The texts follow
        // by hand, since the standard item has no room for two lines and a price.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, option.widget);
        const Row& r = model_.rowAt(index.row());
        const double qty = r.real(QStringLiteral("qty"));
        const QRect box = option.rect.adjusted(12, 6, -12, -6);
        const QFontMetrics fm(option.font);
        QFont bold = option.font;
        bold.setBold(true);
        const QString price = QStringLiteral("Rs ") + money(r.integer(QStringLiteral("retail_price")));
        // Measured with the bold font because the price is drawn in bold; the normal font would
        // give too small a width. The left texts end 16 pixels before the price and are shortened
        // with dots when they do not fit.
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(price);
        const QRect texts = box.adjusted(0, 0, -priceWidth - 16, 0);
        const QColor text = option.palette.color(QPalette::Text);
        p->save();
        p->setPen(text);
        p->setFont(option.font);
        const QRect first(texts.left(), texts.top(), texts.width(), fm.height());
        p->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data().toString(), Qt::ElideRight, first.width()));
        const QRect second(texts.left(), first.bottom() + 2, texts.width(), fm.height());
        p->setPen(qty <= 0 ? theme::colors().error : text);
        p->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(r.text(QStringLiteral("barcode")) + QStringLiteral("   Stock: ") + qtyText(qty),
                                  Qt::ElideRight, second.width()));
        p->setPen(text);
        p->setFont(bold);
        p->drawText(box, Qt::AlignRight | Qt::AlignVCenter, price);
        // A thin divider under every row but the last.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(QColor(0xd7, 0xdd, 0xe3));
            p->drawLine(option.rect.left() + 4, option.rect.bottom(), option.rect.right() - 4, option.rect.bottom());
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Two lines of text plus 14 pixels: 12 for the inset of 6 above and below in paint(), the
        // rest for the gap between the lines. With a font height of 16 a row is 46 high. A change
        // to the inset there needs a change here.
        return {option.rect.width(), 2 * QFontMetrics(option.font).height() + 14};
    }

private:
    // Held by reference, so the model must live as long as rows are painted. The dialog is the
    // parent of the model and of the list that uses this delegate.
    const GoodsMatchModel& model_;
};

}  // namespace

SearchItemDialog::SearchItemDialog(std::shared_ptr<const GoodsList> goods, QWidget* parent)
    : QDialog(parent), goods_(std::move(goods)) {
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
    list_ = new QListView(this);
    list_->setObjectName("pos.searchList");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use that for all, which keeps a long goods list quick. It
    // holds because the row height depends on the font alone.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    model_ = new GoodsMatchModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new GoodsRowDelegate(*model_, list_));
    col->addWidget(list_, 1);
    empty_ = plain(QStringLiteral("Nothing matches."), this);
    empty_->setAlignment(Qt::AlignCenter);
    col->addWidget(empty_, 1);
    auto* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(input_, &QLineEdit::textChanged, this, &SearchItemDialog::render);
    // Enter takes the first match, as the placeholder says, and does nothing when the list is
    // empty.
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        if (!matches_.isEmpty()) choose(0);
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });
    // Fills the list once before any typing, so the dialog opens with the active goods rather than
    // an empty list.
    render();
    input_->setFocus();
}

SearchItemDialog::~SearchItemDialog() = default;

void SearchItemDialog::render() {
    const QString query = input_->text();
    // Typing on: when every earlier word is inside a word of the query, only
    // the rows that matched before can match.
    const QStringList before = searchWords(query_), now = searchWords(query);
    // With no earlier words the full list is searched. This matters on the first call, when
    // matches_ is still empty: narrowing from it would find nothing. Going from "red" to "red sh"
    // narrows, while going back to "re" does not, as "re" does not contain "red".
    bool narrower = !before.isEmpty();
    for (const QString& w : before)
        narrower = narrower && std::any_of(now.cbegin(), now.cend(), [&w](const QString& n) { return n.contains(w); });
    // matches_ may be both the input and the target. That works because searchGoods() builds a
    // separate list, which replaces matches_ only after the search has ended.
    matches_ = searchGoods(*goods_, query, narrower ? &matches_ : nullptr);
    query_ = query;
    model_->show(goods_, matches_);
    list_->setVisible(!matches_.isEmpty());
    empty_->setVisible(matches_.isEmpty());
}

Rows SearchItemDialog::matches() const {
    Rows out;
    for (int i : matches_) out << goods_->rows[i];
    return out;
}

// Takes a position among the matches, not a goods row number. The row is stored before accept() so
// that it is there when the dialog ends.
void SearchItemDialog::choose(int match) {
    if (match < 0 || match >= matches_.size()) return;
    chosen_ = goods_->rows[matches_[match]];
    accept();
}

// ---- RecentSalesDialog

Rows recentBills(AppDb& db, const QString& deviceId, int limit) {
    // The tills of the PC: an open one first, then by closing time, newest
    // first.
    struct Till {
        QString id;
        QString closed;  // empty while open
    };
    QList<Till> tills;
    for (const Row& r : db.query(QStringLiteral("SELECT id, closed_at FROM pos_shifts WHERE device_id = ?"), {deviceId}))
        tills.append({r.text(QStringLiteral("id")), r.text(QStringLiteral("closed_at"))});
    std::stable_sort(tills.begin(), tills.end(), [](const Till& a, const Till& b) {
        // An open till has no closing time, and empty text would sort behind every real time. It
        // has to come first, or the loop below could stop at a closed till before reaching the
        // newest bills.
        if (a.closed.isEmpty() != b.closed.isEmpty()) return a.closed.isEmpty();
        return a.closed > b.closed;
    });
    // Bills by their creation time, newest first, till by till, until no
    // further till can hold a bill newer than the last one kept.
    QList<QPair<QString, QString>> found;  // created_at, id
    for (const Till& t : tills) {
        // Relies on the stamps sorting as text in time order. With a limit of 2 and bills of 10:00
        // and 09:00 kept, a till closed at 08:30 on that day ends the search, and so do all after
        // it, which closed no later. An open till is always read.
        if (found.size() >= limit && !t.closed.isEmpty() && t.closed < found[limit - 1].first) break;
        for (const Row& r : db.query(QStringLiteral("SELECT created_at, id FROM sales WHERE shift_id = ? AND kind = 'pos'"),
                                     {t.id}))
            found.append({r.text(QStringLiteral("created_at")), r.text(QStringLiteral("id"))});
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // Cutting after each till keeps the oldest bill still wanted at position limit - 1, which
        // is where the test above looks.
        if (found.size() > limit) found.resize(limit);
    }
    if (found.isEmpty()) return {};
    // Builds one placeholder for each bill, such as "?, ?, ?" for three, and the ids are bound in
    // the same order instead of being written into the query.
    QString marks;
    Args ids;
    for (const auto& f : found) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        ids << f.second;
    }
    // Full rows and piece sums are read only for the bills that are kept. The order is asked for
    // again because IN does not return rows in the order of its list.
    return db.query(QStringLiteral("SELECT s.*, (SELECT SUM(l.qty) FROM sale_lines l WHERE l.doc_id = s.id) AS qty "
                                   "FROM sales s WHERE s.id IN (") +
                        marks + QStringLiteral(") ORDER BY s.created_at DESC"),
                    ids);
}

// Returns the number of bills and their total in paisa for one day, over all tills of the device.
// Void bills are left out here, although recentBills() still lists them. A day without bills gives
// 0 and 0.
std::pair<qint64, qint64> todaysBills(AppDb& db, const QString& deviceId, const QString& day) {
    // The unit is bound so that the sales' (unit_id, doc_date) index serves
    // the day.
    const OptRow r = db.first(
        QStringLiteral("SELECT COUNT(*) n, COALESCE(SUM(s.total), 0) total FROM sales s JOIN pos_shifts p "
                       "ON p.id = s.shift_id WHERE s.unit_id = ? AND s.doc_date = ? AND s.kind = 'pos' "
                       "AND s.is_void = 0 AND p.device_id = ?"),
        {db.unitId(), day, deviceId});
    return {r ? r->integer(QStringLiteral("n")) : 0, r ? r->integer(QStringLiteral("total")) : 0};
}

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

// Reads everything anew and rebuilds the list, at opening and after each void. bills_ and
// canDelete_ have to be set before the loop, because canVoid() uses both to decide which rows get
// a void button.
void RecentSalesDialog::reload() {
    const QString device = app_.db().setting(QStringLiteral("device_id")).value_or(QString());
    bills_ = recentBills(app_.db(), device);
    const auto [count, total] = todaysBills(app_.db(), device, today());
    title_->setText(QStringLiteral("Recent Sales  (today: %1 bills, Rs ").arg(count) + money(total) +
                    QStringLiteral(")"));
    canDelete_ = app_.can(QStringLiteral("POS"), QStringLiteral("delete"));

    // Removes the old rows with their widgets. The buttons made below remember only a position,
    // which stays right because bills_ and the list are always rebuilt together.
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

// Needs the delete right, a valid row and a bill that is not void yet. It decides whether the
// button is made and is asked again when the button is clicked.
bool RecentSalesDialog::canVoid(int row) const {
    return canDelete_ && row >= 0 && row < bills_.size() && bills_[row].integer(QStringLiteral("is_void")) == 0;
}

void RecentSalesDialog::reprint(int row) {
    if (row >= 0 && row < bills_.size() && onReprint_) onReprint_(bills_[row].text(QStringLiteral("id")));
}

void RecentSalesDialog::voidBill(int row) {
    if (!canVoid(row)) return;
    // The id is taken out before the question is asked, so the answer concerns this bill even if
    // bills_ has been reloaded and the positions have moved.
    const QString id = bills_[row].text(QStringLiteral("id"));
    // The answer comes through a callback, and the dialog may be gone by then. The guarded pointer
    // turns null in that case and nothing is voided.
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
        // The variants of the bill are collected first and the mark is taken just before the void.
        // Both go to wrote() afterwards, so a mark taken after the void would no longer describe
        // the state before this write.
        QStringList variants;
        for (const Row& r : app_.db().query(QStringLiteral("SELECT variant_id FROM sale_lines WHERE doc_id = ?"), {saleId}))
            variants << r.text(QStringLiteral("variant_id"));
        const qint64 before = CounterGoods::of(app_).mark();
        app_.factory().voidDoc(QStringLiteral("sales"), saleId);
        // The counter's kept goods take the pieces given back.
        CounterGoods::of(app_).wrote(before, variants);
    } catch (...) {
        // Any exception ends here as a text in the dialog, since it must not escape into the event
        // loop. The list stays as it was.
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
    // Adds one list row for each held bill in the same order as rows_. choose() uses the list
    // position as the position in rows_, so sorting or skipping in only one of them would open the
    // wrong bill.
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
    // The first bill is lit and the list has the keys: Enter opens the lit
    // bill, the arrows move through them.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // The lit row is tinted, so the texts and the sign of the row stay
    // readable on it.
    const QColor tint = theme::colors().primary;
    list_->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: rgba(%1, %2, %3, 40); }")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue()));
    // An empty list has no row to light, and Enter then opens nothing.
    if (list_->count() > 0) list_->setCurrentRow(0);
    list_->setFocus();
    auto* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps only the id of the held bill. A position outside the rows is ignored and leaves the dialog
// open.
void HeldBillsDialog::choose(int row) {
    if (row < 0 || row >= rows_.size()) return;
    chosen_ = rows_[row].text(QStringLiteral("id"));
    accept();
}

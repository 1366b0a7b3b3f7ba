/*
 * Shows the stock lines of one kind and opens the history of a tapped line. Each filter control
 * writes its value into filters_ and calls showLines, which reads through list_ only when the
 * lines held do not fit the filters, then sets columns, lines and totals. The table keeps no cell
 * values of its own here: its hooks ask list_ by place, the index of a line among the base lines,
 * which differs from the visible line once a search or chip hides some. reload drops what was read
 * and ends in showLines too, so failures from both are shown in one spot.
 */
#include "stock_page.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/chip.h"
#include "core/widgets/icons.h"
#include "core/widgets/search_input.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "core/widgets/segmented.h"
#include "data/reports.h"
#include "features/masters/lookup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first text of each pair is the value filters_.kind takes, and showLines, stockColumns and
// StockList compare against it, so a changed key has to change there as well.
const QList<QPair<QString, QString>>& kindChoices() {
    static const QList<QPair<QString, QString>> kinds{
        {QStringLiteral("material"), QStringLiteral("Material")},
        {QStringLiteral("wip"), QStringLiteral("Cut Goods")},
        {QStringLiteral("ready"), QStringLiteral("Ready Goods")},
    };
    return kinds;
}

// Order counts: the same columns in another order are different. showLines uses the answer to
// leave the table's columns alone when, for example, only the search has changed.
bool sameColumns(const QList<DocCol>& a, const QList<DocCol>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].label != b[i].label || a[i].kind != b[i].kind) return false;
    return true;
}

}  // namespace

StockPage::StockPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("stock");

    kinds_ = new Segmented(kindChoices(), filters_.kind, {QStringLiteral("stock.kind."), false});
    kinds_->setObjectName("stock.kind");
    connect(kinds_, &Segmented::chosen, this, &StockPage::setKind);

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* filters = new QWidget(body);
    filters->setObjectName("stock.filters");
    auto* flow = new FlowLayout(filters, 12, 8);
    search_ = makeSearchInput(QStringLiteral("stock.search"), 220, filters);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString key = stockSearchKey(t);
        // Typing a blank after "Red" still gives the key "red", so nothing is shown again.
        if (key == filters_.search) return;
        filters_.search = key;
        showLines();
    });
    flow->addWidget(search_);

    const QString none = QStringLiteral("Nothing defined yet");
    category_ = new Pick(QStringLiteral("Category"), none, {}, std::nullopt, false, filters);
    category_->setObjectName("stock.category");
    category_->setFixedWidth(210);
    // For goods, a new category makes list_.holds false, so showLines reads again; the location
    // does the same for ready goods. The chips and the search leave holds true.
    category_->onChange = [this](const std::optional<QString>& id) {
        filters_.category = id;
        showLines();
    };
    flow->addWidget(category_);
    location_ = new Pick(QStringLiteral("Location"), none, {}, std::nullopt, false, filters);
    location_->setObjectName("stock.location");
    location_->setFixedWidth(210);
    location_->onChange = [this](const std::optional<QString>& id) {
        filters_.location = id;
        showLines();
    };
    flow->addWidget(location_);

    lowOnly_ = makeChip(QStringLiteral("Low stock only"), QStringLiteral("stock.lowOnly"));
    connect(lowOnly_, &QPushButton::toggled, this, [this](bool on) {
        filters_.lowOnly = on;
        showLines();
    });
    flow->addWidget(lowOnly_);
    itemTotals_ = makeChip(QStringLiteral("Item totals"), QStringLiteral("stock.itemTotals"));
    connect(itemTotals_, &QPushButton::toggled, this, [this](bool on) {
        filters_.itemTotals = on;
        showLines();
    });
    flow->addWidget(itemTotals_);
    col->addWidget(filters);

    table_ = new RowTableCard(QStringLiteral("No stock found."), body);
    table_->setObjectName("stock.table");
    table_->setStretchColumn(0);
    // The table hands over a place, not a visible line; openHistory translates a visible line for
    // callers that have one.
    table_->onTap = [this](int place) { return openBucket(place); };
    RowTableModel::Hooks hooks;
    hooks.value = [this](int place, const DocCol& c) -> QVariant {
        // No line stores a rate. It is worked out from value and qty of the same place at each
        // call, so it also fits the sums of grouped lines.
        if (c.key == QLatin1String("rate"))
            return costRate(list_.value(filters_, place, QStringLiteral("value")).toLongLong(),
                            list_.value(filters_, place, QStringLiteral("qty")).toDouble());
        return list_.value(filters_, place, c.key);
    };
    hooks.look = [this](int place, const DocCol& c) {
        RowCellLook look;
        // Goods lines never come out as low, because StockList::fill sets the low marks for
        // material rows only.
        if (c.key == QLatin1String("qty") && list_.isLow(filters_, place)) {
            look.weight = QFont::Bold;
            look.color = theme::colors().error;
        }
        return look;
    };
    table_->model()->setHooks(hooks);
    col->addWidget(table_, 1);
    totals_ = new Totals({}, body);
    totals_->setObjectName("stock.totals");
    col->addWidget(totals_);

    frame_ = new PageFrame(QStringLiteral("Stock in Hand"), {kinds_}, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // The follower has to exist before the first reload, which calls it at once; the pickers,
    // table and totals that reload and showLines use must be built by then too.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

QPushButton* StockPage::kindButton(const QString& kind) const { return kinds_->button(kind); }

// Serves both a click on the kind buttons and calls from code. A kind without a button is ignored,
// which keeps filters_.kind to the keys of kindChoices.
void StockPage::setKind(const QString& kind) {
    if (!kindButton(kind)) return;
    filters_.kind = kind;
    showLines();
}

// Clearing list_ is what forces the new read, since holds is then false in showLines. If the
// rights check or a lookup throws, failure_ is set, and showLines skips the stock read and shows
// that error instead.
void StockPage::reload() {
    follower_->reloaded();
    list_.clear();
    failure_.clear();
    try {
        money_ = app_.can(QStringLiteral("REPORTS"), QStringLiteral("view"));
        category_->setOptions(lookup(app_.db(), masterDef(QStringLiteral("categories")), filters_.category));
        location_->setOptions(lookup(app_.db(), masterDef(QStringLiteral("locations")), filters_.location));
    } catch (const std::exception& e) {
        failure_ = errorText(e);
    }
    showLines();
}

// Brings the whole screen in line with filters_. The order matters: read, then columns, then
// lines, then totals, as each step uses what the one before left in list_ or the table.
void StockPage::showLines() {
    const QString& kind = filters_.kind;
    const bool material = kind == QLatin1String("material");
    const bool ready = kind == QLatin1String("ready");
    kinds_->setValue(kind);
    category_->setVisible(!material);
    location_->setVisible(ready);
    lowOnly_->setVisible(material);
    itemTotals_->setVisible(!material);
    // filters_ is the side that wins: a picker that shows something else is set back to it, and
    // one that agrees is left alone.
    if (category_->value() != filters_.category) category_->setValue(filters_.category);
    if (location_->value() != filters_.location) location_->setValue(filters_.location);

    // Taken before the read, because afterwards holds is true and the choice below between show
    // and filter could no longer tell that the lines are new.
    const bool fresh = !list_.holds(filters_);
    if (fresh && failure_.isEmpty()) {
        try {
            list_.read(app_.db(), app_.reports(), filters_);
        } catch (const std::exception& e) {
            // A failed read shows its error in place of the lines; the
            // filters stay.
            failure_ = errorText(e);
        }
    }
    // The error is moved to a local and failure_ emptied, so it is shown once and does not block
    // the next read. With list_ cleared, holds stays false and the next showLines tries again.
    const QString failure = failure_;
    if (!failure.isEmpty()) list_.clear();
    failure_.clear();

    const QList<DocCol> columns = stockColumns(filters_, money_ && failure.isEmpty());
    const bool newColumns = !sameColumns(columns, table_->model()->columns());
    if (newColumns) table_->setColumns(columns);
    const bool grouped = filters_.itemTotals && !material;
    // Grouping switches between two sets of base lines, so place 3 before and place 3 after are
    // different lines and the table cannot just filter.
    const bool regrouped = grouped != shownGrouped_;
    shownGrouped_ = grouped;
    // A copy, because shown returns a list that totals fills again further down, and because a
    // failure empties it here.
    QList<int> shown = list_.shown(filters_);
    // Anything view made earlier describes the old state; the next call builds it anew.
    view_.reset();
    failed_ = !failure.isEmpty();
    if (failed_) shown.clear();
    table_->setEmptyText(failure.isEmpty() ? QStringLiteral("No stock found.") : failure);
    if (fresh || newColumns || regrouped) {
        const QString k = kind;
        // Names a line by its ids rather than by its place, which can shift with a new read. A
        // grouped line sums several variants, so item and location identify it there.
        table_->show(nullptr, shown, [this, k, grouped](int place) {
            auto t = [&](const char* key) { return list_.value(filters_, place, QString::fromLatin1(key)).toString(); };
            const QString sep = QStringLiteral("|");
            if (k == QLatin1String("material")) return t("material_id") + sep + t("color_id") + sep + t("location_id");
            if (grouped) return t("item") + sep + t("location_id");
            return t("variant_id") + sep + t("location_id");
        });
    } else {
        table_->filter(shown);
    }
    totals_->setItems(failed_ ? TotalItems{} : list_.totals(filters_, money_));
    // The texts a search looks in are made once the lines are drawn.
    QPointer<StockPage> self(this);
    // Runs once control is back in the event loop, with the filters and failed_ of that moment.
    // Several queued calls cost little, as prepareSearch returns early when its texts are made.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->failed_) self->list_.prepareSearch(self->filters_);
    });
}

// Made at the first call after showLines and kept until the next one, which also ends the life of
// the returned reference. The const_cast is needed because StockList builds its bases and shown
// places on demand. After a failure the view has columns without money, no lines and no totals.
const StockView& StockPage::view() const {
    if (!view_) {
        auto& list = const_cast<StockList&>(list_);
        view_ = failed_ ? StockView{stockColumns(filters_, false), {}, false, {}} : list.view(filters_, money_);
    }
    return *view_;
}

// Tells whether the tap was dealt with: false for grouped lines or a place out of range, but true
// after a failed read, since the user has been shown the error.
bool StockPage::openBucket(int place) {
    if (!list_.tappable(filters_)) return false;
    if (place < 0 || place >= list_.baseCount(filters_)) return false;
    const Row picked = list_.row(filters_, place);
    QList<HistoryLine> history;
    try {
        history = readHistory(app_.reports(), bucketOf(filters_.kind, picked));
    } catch (const std::exception& e) {
        showMessage(this, errorText(e), true);
        return true;
    }
    // The dialog lives on the heap because open returns at once; it keeps its own copy of the
    // lines and is deleted when closed.
    auto* dialog = new StockHistoryDialog(historyTitle(picked), history, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return true;
}

bool StockPage::openHistory(int line) {
    if (line < 0 || line >= table_->model()->rowCount()) return false;
    return openBucket(table_->model()->place(line));
}

// --- history ------------------------------------------------------------------

StockHistoryDialog::StockHistoryDialog(const QString& title, const QList<HistoryLine>& lines, QWidget* parent)
    : QDialog(parent), lines_(lines) {
    setObjectName("stockHistory");
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(12);
    table_ = new RowTableCard(QStringLiteral("No records found."), this);
    table_->setColumns({{QStringLiteral("date"), QStringLiteral("Date")},
                        {QStringLiteral("detail"), QStringLiteral("Detail")},
                        {QStringLiteral("in"), QStringLiteral("In"), C::qty},
                        {QStringLiteral("out"), QStringLiteral("Out"), C::qty},
                        {QStringLiteral("balance"), QStringLiteral("Balance"), C::qty}});
    RowTableModel::Hooks hooks;
    // The array must keep the order of the columns set above, as the column number indexes it:
    // column 2 gives the "In" text. The place is the index into lines_.
    hooks.text = [this](int place, int column) {
        const HistoryLine& h = lines_[place];
        const QString* texts[] = {&h.date, &h.detail, &h.in, &h.out, &h.balance};
        return *texts[column];
    };
    table_->model()->setHooks(hooks);
    table_->show(nullptr, RowTableModel::allPlaces(lines_.size()));
    table_->setObjectName("stockHistory.table");
    table_->setFixedSize(640, 460);
    outer->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeButton(QStringLiteral("Close"), ButtonKind::text, this);
    close->setObjectName("stockHistory.close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
}

#include "stock_page.h"

#include "core/app.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/table_card.h"
#include "data/reports.h"
#include "features/masters/lookup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QList<QPair<QString, QString>>& kindChoices() {
    static const QList<QPair<QString, QString>> kinds{
        {QStringLiteral("material"), QStringLiteral("Material")},
        {QStringLiteral("wip"), QStringLiteral("Cut Goods")},
        {QStringLiteral("ready"), QStringLiteral("Ready Goods")},
    };
    return kinds;
}

// A chip that shows whether its filter is on.
QPushButton* chip(const QString& text, const char* name) {
    QPushButton* b = makeButton(text, ButtonKind::outlined);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    return b;
}

QString lineKey(const QString& kind, bool grouped, const Row& r) {
    auto t = [&r](const char* k) { return r.text(QString::fromLatin1(k)); };
    const QString sep = QStringLiteral("|");
    if (kind == QLatin1String("material")) return t("material_id") + sep + t("color_id") + sep + t("location_id");
    if (grouped) return t("item") + sep + t("location_id");
    return t("variant_id") + sep + t("location_id");
}

bool sameColumns(const QList<TableColumn>& a, const QList<TableColumn>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].heading != b[i].heading || a[i].numeric != b[i].numeric) return false;
    return true;
}

}  // namespace

StockPage::StockPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("stock");

    auto* segments = new QWidget;
    segments->setObjectName("stock.kind");
    auto* seg = new QHBoxLayout(segments);
    seg->setContentsMargins(0, 0, 0, 0);
    seg->setSpacing(0);
    for (const auto& [kind, label] : kindChoices()) {
        QPushButton* b = makeButton(label, ButtonKind::outlined, segments);
        b->setObjectName("stock.kind." + kind);
        b->setCheckable(true);
        const QString k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { setKind(k); });
        seg->addWidget(b);
        kinds_ << b;
    }

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* filters = new QWidget(body);
    filters->setObjectName("stock.filters");
    auto* flow = new FlowLayout(filters, 12, 8);
    search_ = new QLineEdit(filters);
    search_->setObjectName("stock.search");
    search_->setPlaceholderText(QStringLiteral("Search..."));
    search_->setFixedWidth(220);
    search_->setClearButtonEnabled(true);
    search_->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString key = stockSearchKey(t);
        if (key == filters_.search) return;
        filters_.search = key;
        reload();
    });
    flow->addWidget(search_);

    const QString none = QStringLiteral("Nothing defined yet");
    category_ = new Pick(QStringLiteral("Category"), none, {}, std::nullopt, false, filters);
    category_->setObjectName("stock.category");
    category_->setFixedWidth(210);
    category_->onChange = [this](const std::optional<QString>& id) {
        filters_.category = id;
        reload();
    };
    flow->addWidget(category_);
    location_ = new Pick(QStringLiteral("Location"), none, {}, std::nullopt, false, filters);
    location_->setObjectName("stock.location");
    location_->setFixedWidth(210);
    location_->onChange = [this](const std::optional<QString>& id) {
        filters_.location = id;
        reload();
    };
    flow->addWidget(location_);

    lowOnly_ = chip(QStringLiteral("Low stock only"), "stock.lowOnly");
    connect(lowOnly_, &QPushButton::toggled, this, [this](bool on) {
        filters_.lowOnly = on;
        reload();
    });
    flow->addWidget(lowOnly_);
    itemTotals_ = chip(QStringLiteral("Item totals"), "stock.itemTotals");
    connect(itemTotals_, &QPushButton::toggled, this, [this](bool on) {
        filters_.itemTotals = on;
        reload();
    });
    flow->addWidget(itemTotals_);
    col->addWidget(filters);

    table_ = new TableCard({}, {}, QStringLiteral("No stock found."), body);
    table_->setObjectName("stock.table");
    col->addWidget(table_, 1);
    totals_ = new Totals({}, body);
    totals_->setObjectName("stock.totals");
    col->addWidget(totals_);

    frame_ = new PageFrame(QStringLiteral("Stock in Hand"), {segments}, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    connect(&app_, &App::changed, this, [this] {
        if (isVisible()) reload();
        else stale_ = true;
    });
    reload();
}

QPushButton* StockPage::kindButton(const QString& kind) const {
    for (qsizetype i = 0; i < kindChoices().size(); ++i)
        if (kindChoices()[i].first == kind) return kinds_[i];
    return nullptr;
}

void StockPage::setKind(const QString& kind) {
    if (!kindButton(kind)) return;
    filters_.kind = kind;
    reload();
}

void StockPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) reload();
}

void StockPage::reload() {
    stale_ = false;
    const QString& kind = filters_.kind;
    const bool material = kind == QLatin1String("material");
    const bool ready = kind == QLatin1String("ready");
    for (qsizetype i = 0; i < kinds_.size(); ++i) {
        const bool on = kindChoices()[i].first == kind;
        kinds_[i]->setChecked(on);
    }
    category_->setVisible(!material);
    location_->setVisible(ready);
    lowOnly_->setVisible(material);
    itemTotals_->setVisible(!material);

    QString failure;
    try {
        const bool money = app_.can(QStringLiteral("REPORTS"), QStringLiteral("view"));
        category_->setOptions(lookup(app_.db(), masterDef(QStringLiteral("categories")), filters_.category));
        category_->setValue(filters_.category);
        location_->setOptions(lookup(app_.db(), masterDef(QStringLiteral("locations")), filters_.location));
        location_->setValue(filters_.location);
        view_ = readStock(app_.reports(), filters_, money);
    } catch (const std::exception& e) {
        // A failed read shows its error in place of the lines; the filters stay.
        failure = errorText(e);
        view_ = StockView{stockColumns(filters_, false), {}, false, {}};
    }

    QList<TableColumn> columns;
    for (const DocCol& c : view_.columns) columns << TableColumn{c.label, c.numeric()};
    if (!sameColumns(columns, table_->model()->columns())) {
        table_->setColumns(columns);
        // The name column takes the spare width, the numbers keep theirs.
        QHeaderView* header = table_->view()->horizontalHeader();
        header->setStretchLastSection(false);
        for (int i = 0; i < columns.size(); ++i)
            header->setSectionResizeMode(i, i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }

    const QColor error = theme::colors().error;
    QList<TableRow> rows;
    rows.reserve(view_.lines.size());
    for (qsizetype i = 0; i < view_.lines.size(); ++i) {
        const Row& line = view_.lines[i];
        TableRow t;
        t.key = lineKey(kind, filters_.itemTotals && !material, line);
        for (const DocCol& c : view_.columns) {
            TableCell cell(c.show(line));
            if (c.key == QLatin1String("qty") && line.integer(QStringLiteral("is_low")) == 1) {
                cell.bold = true;
                cell.color = error;
            }
            t.cells << cell;
        }
        if (view_.tappable) t.onTap = [this, i] { openHistory(int(i)); };
        rows << t;
    }
    table_->setEmptyText(failure.isEmpty() ? QStringLiteral("No stock found.") : failure);
    table_->setRows(rows);
    totals_->setItems(view_.totals);
}

bool StockPage::openHistory(int line) {
    if (!view_.tappable || line < 0 || line >= view_.lines.size()) return false;
    const Row picked = view_.lines[line];
    QList<HistoryLine> lines;
    try {
        lines = readHistory(app_.reports(), bucketOf(filters_.kind, picked));
    } catch (const std::exception& e) {
        showMessage(this, errorText(e), true);
        return true;
    }
    auto* dialog = new StockHistoryDialog(historyTitle(picked), lines, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return true;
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
    QList<TableRow> rows;
    int n = 0;
    for (const HistoryLine& h : lines_)
        rows << TableRow{QString::number(n++), {h.date, h.detail, h.in, h.out, h.balance}, {}};
    table_ = new TableCard({{QStringLiteral("Date"), false},
                            {QStringLiteral("Detail"), false},
                            {QStringLiteral("In"), true},
                            {QStringLiteral("Out"), true},
                            {QStringLiteral("Balance"), true}},
                           rows, QStringLiteral("No records found."), this);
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

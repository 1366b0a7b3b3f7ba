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
#include "core/widgets/table_card.h"
#include "data/reports.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QList<TableColumn> tableColumns(const QList<DocCol>& columns) {
    QList<TableColumn> out;
    for (const DocCol& c : columns) out << TableColumn{c.label, c.numeric()};
    return out;
}

QLabel* plainLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

// --- row buttons --------------------------------------------------------------

RowButtonsDelegate::RowButtonsDelegate(Buttons buttons, QObject* parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)) {}

QList<QRect> RowButtonsDelegate::places(const QRect& cell, const QList<RowButton>& buttons,
                                        const QFontMetrics& fm) {
    QList<QRect> out;
    int right = cell.right() - padding + 1;
    const int top = cell.center().y() - height / 2 + 1;
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        const int w = fm.horizontalAdvance(buttons[i].label) + 2 * padding;
        out.prepend(QRect(right - w, top, w, height));
        right -= w + gap;
    }
    return out;
}

void RowButtonsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem bg = option;
    initStyleOption(&bg, index);
    bg.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, option.widget);

    const QList<RowButton> buttons = buttons_ ? buttons_(index.row()) : QList<RowButton>{};
    const QList<QRect> rects = places(option.rect, buttons, option.fontMetrics);
    const theme::Colors& c = theme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const RowButton& b = buttons[i];
        const QRect& r = rects[i];
        if (b.tonal) {
            QColor fill = b.enabled ? c.primary : c.disabled;
            fill.setAlpha(b.enabled ? 36 : 40);
            QPainterPath path;
            path.addRoundedRect(QRectF(r), height / 2.0, height / 2.0);
            p->fillPath(path, fill);
        }
        p->setPen(b.enabled ? c.primary : c.disabled);
        p->setFont(option.font);
        p->drawText(r, Qt::AlignCenter, b.label);
    }
    p->restore();
}

QSize RowButtonsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QList<RowButton> buttons = buttons_ ? buttons_(index.row()) : QList<RowButton>{};
    int w = 2 * padding;
    for (const RowButton& b : buttons) w += option.fontMetrics.horizontalAdvance(b.label) + 2 * padding + gap;
    return QSize(w, height + 8);
}

// --- page ---------------------------------------------------------------------

BalancesPage::BalancesPage(App& app, bool workers, bool customers, QWidget* parent)
    : QWidget(parent), app_(app), setup_(balancesSetup(workers, customers)) {
    setObjectName("balances." + setup_.key);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    QList<TableColumn> columns = tableColumns(setup_.columns);
    columns << TableColumn{QString(), true};  // the buttons
    table_ = new TableCard(columns, {}, setup_.emptyText, body);
    table_->setObjectName("balances.table");
    QTableView* view = table_->view();
    view->setItemDelegateForColumn(int(columns.size()) - 1,
                                   new RowButtonsDelegate([this](int row) { return buttons(row); }, view));
    view->verticalHeader()->setDefaultSectionSize(RowButtonsDelegate::height + 10);
    view->viewport()->installEventFilter(this);  // after the card's own: sees presses first
    totals_ = new Totals({}, body);
    totals_->setObjectName("balances.totals");
    col->addWidget(table_, 1);
    col->addWidget(totals_);

    frame_ = new PageFrame(setup_.title, {}, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void BalancesPage::reload() {
    follower_->reloaded();
    try {
        rows_ = balanceRows(app_.reports(), setup_);
        canAdd_ = app_.can(setup_.module, QStringLiteral("add"));
        table_->setEmptyText(setup_.emptyText);
    } catch (const std::exception& e) {
        // A failed read shows its error instead of rows; nothing is lost.
        rows_.clear();
        table_->setEmptyText(errorText(e));
    }
    QList<TableRow> rows;
    for (const Row& r : rows_) {
        TableRow t;
        t.key = r.text(QStringLiteral("id"));
        for (const DocCol& c : setup_.columns) t.cells << TableCell(c.show(r));
        t.cells << TableCell();
        rows << t;
    }
    table_->setRows(rows);
    totals_->setItems(balanceTotals(setup_.columns, rows_));
}

QList<RowButton> BalancesPage::buttons(int row) const {
    if (row < 0 || row >= rows_.size()) return {};
    return rowButtons(setup_, rows_[row], canAdd_);
}

bool BalancesPage::press(int row, const QString& label) {
    for (const RowButton& b : buttons(row)) {
        if (b.label != label) continue;
        if (!b.enabled) return false;
        const Row r = rows_[row];  // a copy: the rows are read again meanwhile
        if (b.kind.isEmpty())
            showLedger(this, r.text(QStringLiteral("name")), setup_.account, r.text(QStringLiteral("id")),
                       setup_.secondAccount);
        else
            pay(b.kind, r);
        return true;
    }
    return false;
}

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

bool BalancesPage::eventFilter(QObject* watched, QEvent* event) {
    QTableView* view = table_->view();
    if (watched == view->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid() && index.column() == table_->model()->columnCount() - 1) {
            const QList<RowButton> list = buttons(index.row());
            const QList<QRect> rects = RowButtonsDelegate::places(view->visualRect(index), list, view->fontMetrics());
            for (qsizetype i = 0; i < list.size(); ++i)
                if (rects[i].contains(pos)) {
                    if (me->button() == Qt::LeftButton) press(index.row(), list[i].label);
                    return true;  // a button never selects the row
                }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- ledger -------------------------------------------------------------------

LedgerDialog::LedgerDialog(App& app, const QString& name, const QString& account, const QString& partyId,
                           const std::optional<QString>& secondAccount, QWidget* parent)
    : QDialog(parent), app_(app), account_(account), partyId_(partyId), second_(secondAccount) {
    setObjectName("ledger");
    setWindowTitle(QStringLiteral("Ledger: ") + name);
    setModal(true);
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
    connect(fromField_, &DateField::changed, this, [this](const QString& d) { setPeriod(d, to_); });
    connect(toField_, &DateField::changed, this, [this](const QString& d) { setPeriod(from_, d); });
    col->addWidget(new FieldRow({fromField_, toField_}, {}, content));
    table_ = new TableCard({{QStringLiteral("Date"), false},
                            {QStringLiteral("Detail"), false},
                            {QStringLiteral("Debit"), true},
                            {QStringLiteral("Credit"), true},
                            {QStringLiteral("Balance"), true}},
                           {}, QStringLiteral("No records found."), content);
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
    reload();
}

void LedgerDialog::setPeriod(const QString& from, const QString& to) {
    from_ = from;
    to_ = to;
    fromField_->setValue(from_);
    toField_->setValue(to_);
    reload();
}

void LedgerDialog::reload() {
    QList<TableRow> rows;
    try {
        view_ = readLedger(app_.reports(), account_, partyId_, from_, to_, second_);
        table_->setEmptyText(QStringLiteral("No records found."));
    } catch (const std::exception& e) {
        view_ = LedgerView{};
        table_->setEmptyText(errorText(e));
    }
    int n = 0;
    for (const LedgerLine& l : view_.lines)
        rows << TableRow{QString::number(n++), {l.date, l.detail, l.debit, l.credit, l.balance}, {}};
    table_->setRows(rows);
    balance_->setText(view_.balanceLine);
}

LedgerDialog* showLedger(QWidget* context, const QString& name, const QString& account,
                         const QString& partyId, const std::optional<QString>& secondAccount,
                         std::function<void()> closed) {
    auto* dialog = new LedgerDialog(App::of(context), name, account, partyId, secondAccount, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(context);
    QObject::connect(dialog, &QDialog::finished, dialog, [guard, closed = std::move(closed)](int) {
        if (guard && closed) closed();
    });
    dialog->open();
    return dialog;
}

#include "master_list_page.h"

#include "master_form.h"
#include "master_table_model.h"

#include "core/app.h"
#include "core/registry.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/chip.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/table_card.h"
#include "data/factory.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDefines = QStringLiteral("DEFINES");
}  // namespace

MasterListPage::MasterListPage(App& app, const MasterDef& def, QWidget* parent)
    : QWidget(parent), app_(app), list_(app.db(), def) {
    const MasterDef& d = list_.definition();
    setObjectName("masterList." + d.key);
    QList<QWidget*> actions;
    if (d.managed) {
        search_ = new QLineEdit;
        search_->setObjectName("masterList.search");
        search_->setPlaceholderText(QStringLiteral("Search..."));
        search_->setFixedWidth(260);
        search_->setClearButtonEnabled(true);
        search_->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
            const QString key = MasterList::searchKey(t);
            if (key == key_) return;
            key_ = key;
            filter();
        });
        inactive_ = makeChip(QStringLiteral("Show inactive"), QStringLiteral("masterList.showInactive"));
        connect(inactive_, &QPushButton::toggled, this, [this](bool on) {
            showInactive_ = on;
            reload();
        });
        new_ = makeButton("New " + d.singular, ButtonKind::filled);
        new_->setObjectName("masterList.new");
        new_->setIcon(icon(Icon::plus, theme::colors().onPrimary));
        connect(new_, &QPushButton::clicked, this, [this] { openRow(std::nullopt); });
        actions << search_ << inactive_ << new_;
    }

    auto* card = new QFrame;
    card->setObjectName("masterList.card");
    theme::setKind(card, "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    stack_ = new QStackedWidget(card);
    cardLayout->addWidget(stack_);
    model_ = new MasterTableModel(list_, this);
    view_ = new QTableView(stack_);
    view_->setObjectName("masterList.table");
    view_->setModel(model_);
    // Cells get the padding of the other tables; the last column its buttons.
    view_->setItemDelegate(new TableActionsDelegate(view_));
    view_->setItemDelegateForColumn(model_->buttonsColumn(), new MasterButtonsDelegate(*model_, view_));
    setUpCardTable(view_);
    fixCardTableSizes(view_);  // measured in fitColumns
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() != model_->buttonsColumn()) tap(i.row());
    });
    empty_ = makeCardEmptyLabel(stack_);
    empty_->setObjectName("masterList.empty");
    stack_->addWidget(view_);
    stack_->addWidget(empty_);

    frame_ = new PageFrame(d.title, actions, card, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void MasterListPage::reload() {
    follower_->reloaded();
    canEdit_ = app_.can(kDefines, QStringLiteral("edit"));
    canDelete_ = app_.can(kDefines, QStringLiteral("delete"));
    if (new_) new_->setVisible(app_.can(kDefines, QStringLiteral("add")));
    list_.read(showInactive_);
    filter();
}

void MasterListPage::filter() {
    // The selected row stays selected when it is still shown.
    QString currentId;
    const QModelIndex cur = view_->currentIndex();
    const int column = std::max(0, cur.column());
    if (cur.isValid() && cur.row() < model_->rowCount()) currentId = rowAt(cur.row()).text(QStringLiteral("id"));
    model_->show(list_.matches(key_), canEdit_, canDelete_);
    if (!currentId.isEmpty())
        for (int r = 0; r < model_->rowCount(); ++r)
            if (rowAt(r).text(QStringLiteral("id")) == currentId) {
                view_->setCurrentIndex(model_->index(r, column));
                break;
            }
    empty_->setText(list_.emptyText(key_));
    widthsStale_ = true;  // measured once, here or when the table is shown
    stack_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(empty_) : view_);
    if (widthsStale_) fitColumns();
}

void MasterListPage::fitColumns() {
    // A hidden table measures with the fonts it will have once shown.
    if (!view_->isVisible()) {
        widthsStale_ = true;
        return;
    }
    widthsStale_ = false;
    // The last column stretches over what is left.
    for (int c = 0; c + 1 < model_->columnCount(); ++c) view_->resizeColumnToContents(c);
}

QString MasterListPage::emptyText() const { return empty_->text(); }
bool MasterListPage::isEmptyShown() const { return stack_->currentWidget() == empty_; }

const Row& MasterListPage::rowAt(int row) const { return list_.rows()[model_->listIndex(row)]; }

QStringList MasterListPage::buttons(int row) const {
    QStringList out;
    for (const auto& b : model_->buttons(row)) out << b.tooltip;
    return out;
}

bool MasterListPage::tap(int row) {
    if (!canEdit_ || row < 0 || row >= model_->rowCount()) return false;
    openRow(rowAt(row));
    return true;
}

bool MasterListPage::trigger(int row, const QString& tooltip) {
    if (!buttons(row).contains(tooltip)) return false;
    const Row listed = rowAt(row);  // a copy: the list is read again meanwhile
    if (tooltip == QLatin1String("Edit")) openRow(listed);
    else toggle(listed);
    return true;
}

bool MasterListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid() && index.column() == model_->buttonsColumn()) {
            const QStringList tips = buttons(index.row());
            const int i = TableActionsDelegate::actionAt(view_->visualRect(index), int(tips.size()), pos);
            if (i >= 0 && me->button() == Qt::LeftButton) {
                trigger(index.row(), tips[i]);
                return true;  // a button never taps the row
            }
        }
    }
    if (watched == view_) {
        switch (event->type()) {
        case QEvent::Show:
            if (widthsStale_) fitColumns();
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            fitColumns();
            break;
        default:
            break;
        }
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
            tap(view_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MasterListPage::openRow(const OptRow& listed) {
    const MasterDef& d = definition();
    // The form edits the row as it is stored now, with all its columns.
    OptRow row;
    if (listed) {
        try {
            row = app_.db().get(d.key, listed->text(QStringLiteral("id")));
        } catch (...) {
            showMessage(this, errorText(std::current_exception()), true);
            reload();
            return;
        }
    }
    QPointer<MasterListPage> guard(this);
    auto done = [this, guard, &d](bool saved) {
        if (!guard) return;
        reload();
        if (!saved) return;
        showMessage(this, d.singular + QStringLiteral(" saved."));
        if (d.key == QLatin1String("units")) app_.refresh();
    };
    if (const ItemFormOpener& itemForm = app_.registry().itemFormOpener();
        d.key == QLatin1String("items") && itemForm) {
        itemForm(app_, this, row, done);
        return;
    }
    showMasterForm(app_, this, d, row, done);
}

void MasterListPage::toggle(const Row& row) {
    const MasterDef& d = definition();
    const QString id = row.text(QStringLiteral("id"));
    const QString name = row.text(QStringLiteral("name"));
    if (row.integer(QStringLiteral("is_active")) == 0) {
        attempt(
            this,
            [&] { app_.factory().saveMaster(d.key, Row{{QStringLiteral("is_active"), qint64(1)}}, id); },
            name + QStringLiteral(" is active again."));
        reload();
        return;
    }
    QPointer<MasterListPage> guard(this);
    confirmDialog(this, "Deactivate " + d.singular + "?",
                  "\"" + name + "\" will be hidden from new entries. Old records and reports stay as they are.",
                  QStringLiteral("Deactivate"), [this, guard, &d, id, name](bool yes) {
                      if (!yes || !guard) return;
                      attempt(this, [&] { app_.factory().deactivateMaster(d.key, id); },
                              name + QStringLiteral(" deactivated."));
                      reload();
                  });
}

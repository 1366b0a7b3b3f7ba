/*
 * Shows the documents of one kind over a period as a filterable table, and opens the forms and the
 * details dialog that belong to its rows. Each reload() starts a numbered load: a first batch is
 * read at once, then readMore() takes a slice per turn of the event loop until the period is read,
 * or until a newer reload makes its number stale. Search and "Show void" pick places among the
 * rows already in list_, and the totals are summed over the places the table holds. Forms go
 * through openForm(), whose watcher reports back once so that the page can reload.
 */
#include "doc_list_page.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/form.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/chip.h"
#include "core/widgets/cover.h"
#include "core/widgets/date_field.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/icons.h"
#include "core/widgets/search_input.h"
#include "core/widgets/row_table.h"
#include "data/app_db.h"
#include "data/app_error.h"
#include "data/factory.h"
#include "data/schema.h"
#include "core/registry.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

const QString kBullet = QString(QChar(0x2022));

// Turns a caught exception into text for the user. The handlers are tried in order, so an AppError
// gives its own message before the general what() is considered, and something thrown that is
// neither still gives a text. The pointer must not be null, which holds when it is taken inside a
// catch block.
QString failureText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const AppError& a) {
        return a.message();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// --- opening entry forms -------------------------------------------------

namespace {

// Reports once how a form closed: with its result, or not saved when it
// went away without one.
class FormWatcher : public QObject {
    Q_OBJECT
public:
    // The watcher is a child of the form, so it lives exactly as long as the form does and needs
    // no owner of its own.
    FormWatcher(QWidget* form, std::function<void(bool)> done) : QObject(form), form_(form), done_(std::move(done)) {}
    // Covers a form that is destroyed without having reported, for example along with its parent.
    // After a normal close done_ is already empty and this does nothing.
    ~FormWatcher() override { finish(false); }

public slots:
    // The form is hidden at once but deleted later, because this slot runs inside a signal the
    // form itself is emitting; deleting it here would destroy the sender in the middle of its own
    // call.
    void pageClosed(bool saved) {
        form_->hide();
        form_->deleteLater();
        finish(saved);
    }

private:
    // May be reached from the destructor, when the form is already being torn down, so it must not
    // touch form_.
    void finish(bool saved) {
        if (!done_) return;
        // The callback is taken out and the field emptied before the call. If done leads to the
        // form's destruction, the destructor's finish(false) then finds nothing to call and the
        // caller hears one answer. The explicit nullptr is needed because a moved-from
        // std::function has no guaranteed state.
        auto done = std::move(done_);
        done_ = nullptr;
        done(saved);
    }
    QWidget* form_;
    std::function<void(bool)> done_;
};

}  // namespace

// Takes over the form: from here on it is deleted when it closes. A null form returns at once,
// without calling done. Dialogs report through QDialog::finished, other widgets through their own
// closed(bool), and both end in FormWatcher::pageClosed().
void openForm(QWidget* context, QWidget* form, std::function<void(bool)> done) {
    if (!form) return;
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        // The flags are passed along because setParent() with a parent alone resets them, and the
        // dialog would become a plain child widget inside the context instead of a window.
        if (!dialog->parentWidget() && context) dialog->setParent(context, dialog->windowFlags() | Qt::Dialog);
        dialog->setModal(true);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* watcher = new FormWatcher(dialog, std::move(done));
        QObject::connect(dialog, &QDialog::finished, watcher,
                         [watcher](int result) { watcher->pageClosed(result == QDialog::Accepted); });
        dialog->open();
        return;
    }
    // The form is known here as a plain QWidget, so its signal can be looked up by text alone. A
    // string-based connect to a missing signal merely logs a warning, and the page would then
    // cover the window without its close ever being noticed. The form is deleted before the throw
    // because the caller has already handed it over.
    if (form->metaObject()->indexOfSignal("closed(bool)") < 0) {
        delete form;
        throw std::logic_error("openForm: a page form needs the signal closed(bool)");
    }
    coverWindow(form, context);
    auto* watcher = new FormWatcher(form, std::move(done));
    QObject::connect(form, SIGNAL(closed(bool)), watcher, SLOT(pageClosed(bool)));
    form->show();
    form->raise();
    focusFirstInput(form);
}

// --- the screen ----------------------------------------------------------

DocListPage::DocListPage(App& app, const DocConfig& config, QWidget* parent)
    : QWidget(parent), app_(app), config_(config), list_(config) {
    // config_ is a reference, not a copy, so the DocConfig must outlive the page.
    setObjectName(QStringLiteral("docList.") + config.key);
    from_ = periodStart(app_.db(), config_);
    to_ = today();

    QList<QWidget*> actions;
    for (qsizetype i = 0; i < config_.newForms.size(); ++i) {
        const NewForm& nf = config_.newForms[i];
        QPushButton* b = makeButton(nf.label, ButtonKind::filled);
        b->setObjectName(QStringLiteral("docList.new.") + QString::number(i));
        b->setIcon(icon(Icon::plus, theme::colors().onPrimary));
        // The button keeps the index, not the form request. newButtons_ and config_.newForms share
        // the same order, and reload() relies on that to decide which buttons show.
        connect(b, &QPushButton::clicked, this, [this, i] { openNew(config_.newForms[i]); });
        newButtons_ << b;
        actions << b;
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* bar = new QWidget;
    auto* filters = new QHBoxLayout(bar);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(12);
    fromField_ = new DateField(QStringLiteral("From"), from_);
    fromField_->setObjectName(QStringLiteral("docList.from"));
    fromField_->setFixedWidth(170);
    connect(fromField_, &DateField::changed, this, [this](const QString& d) { setPeriod(d, to_); });
    toField_ = new DateField(QStringLiteral("To"), to_);
    toField_->setObjectName(QStringLiteral("docList.to"));
    toField_->setFixedWidth(170);
    connect(toField_, &DateField::changed, this, [this](const QString& d) { setPeriod(from_, d); });
    QPushButton* todayButton = makeButton(QStringLiteral("Today"), ButtonKind::text);
    todayButton->setObjectName(QStringLiteral("docList.today"));
    connect(todayButton, &QPushButton::clicked, this, [this] { setPeriod(today(), today()); });
    QPushButton* monthButton = makeButton(QStringLiteral("This Month"), ButtonKind::text);
    monthButton->setObjectName(QStringLiteral("docList.thisMonth"));
    connect(monthButton, &QPushButton::clicked, this, [this] { setPeriod(monthStart(), today()); });
    searchInput_ = makeSearchInput(QStringLiteral("docList.search"), 240);
    connect(searchInput_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Keys are compared, not the typed text: an edit that leaves the key as it was costs no
        // new filtering.
        const QString key = docSearchKey(t);
        if (key == search_) return;
        search_ = key;
        filter();
    });
    showVoidChip_ = makeChip(QStringLiteral("Show void"), QStringLiteral("docList.showVoid"));
    connect(showVoidChip_, &QPushButton::toggled, this, [this](bool on) {
        showVoid_ = on;
        filter();
    });
    filters->addWidget(fromField_, 0, Qt::AlignBottom);
    filters->addWidget(toField_, 0, Qt::AlignBottom);
    filters->addWidget(todayButton, 0, Qt::AlignBottom);
    filters->addWidget(monthButton, 0, Qt::AlignBottom);
    filters->addWidget(searchInput_, 0, Qt::AlignBottom);
    filters->addWidget(showVoidChip_, 0, Qt::AlignBottom);
    filters->addStretch(1);
    loadingText_ = new QLabel;
    loadingText_->setObjectName(QStringLiteral("docList.loading"));
    loadingText_->setTextFormat(Qt::PlainText);
    loadingText_->hide();
    filters->addWidget(loadingText_, 0, Qt::AlignBottom);
    column->addWidget(bar);

    table_ = new RowTableCard(QStringLiteral("No entries in this period."));
    table_->setObjectName(QStringLiteral("docList.table"));
    table_->setColumns(config_.columns, true);  // the actions last
    RowTableModel::Hooks hooks;
    // A place is an index into list_.rows(), not the row's position on the screen. The hooks look
    // the row up when they are called, so they follow list_ through each reload.
    hooks.struck = [this](int place, const DocCol&) { return list_.isVoid(place); };
    hooks.actionText = [this](int place) { return list_.isVoid(place) ? QStringLiteral("Void") : QString(); };
    hooks.actions = [this](int place) { return rowActions(place); };
    table_->model()->setHooks(hooks);
    table_->onTap = [this](int place) {
        // False tells the table that the tap did nothing, as for a kind without details or a place
        // outside the rows.
        if (!config_.details || place < 0 || place >= list_.rows().size()) return false;
        openDetails(list_.fullRow(app_.db(), list_.rows()[place]));
        return true;
    };
    column->addWidget(table_, 1);

    totals_ = new Totals;
    totals_->setObjectName(QStringLiteral("docList.totals"));
    column->addWidget(totals_);

    frame_ = new PageFrame(config_.title, actions, body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // reload() uses the follower, the table, the totals and the loading label, so the first call
    // has to come after all of them exist.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

DocListPage::~DocListPage() { list_.clearLater(); }

// reload() reads from_ and to_. The fields are set as well so that a period chosen with "Today" or
// "This Month" also appears in them.
void DocListPage::setPeriod(const QString& from, const QString& to) {
    from_ = from;
    to_ = to;
    fromField_->setValue(from_);
    toField_->setValue(to_);
    reload();
}

bool DocListPage::canEdit() const { return canEdit_; }

// A budget of 0 leaves the row count as the limit of a slice, so slices come out the same size
// however fast the machine is.
void DocListPage::setSlices(int sliceRows, int firstRows) {
    sliceRows_ = sliceRows;
    firstRows_ = firstRows;
    budgetMs_ = 0;
}

// Starts a new load and drops the one under way. Rights are asked for again each time, so a
// changed right shows in the buttons and row actions after the next reload. Edit and Print also
// need the kind to supply the matching function, which lets the later code call it without
// checking for an empty one.
void DocListPage::reload() {
    follower_->reloaded();
    const QString& module = config_.module;
    canAdd_ = app_.can(module, QStringLiteral("add"));
    canEdit_ = bool(config_.editForm) && app_.can(module, QStringLiteral("edit"));
    canDelete_ = app_.can(module, QStringLiteral("delete"));
    canPrint_ = bool(config_.print) && app_.db().can(module, QStringLiteral("print"));
    for (qsizetype i = 0; i < newButtons_.size(); ++i)
        newButtons_[i]->setVisible(canAdd_ && app_.registry().hasFormFactory(config_.newForms[i].request.form));

    // Slices queued earlier carry the old number. If load 1 still has a slice waiting when this
    // makes the count 2, that slice compares 1 with 2 and returns without adding rows to the new
    // list.
    const quint64 load = ++loadCount_;
    list_.clearLater();
    load_ = DocListLoad(from_, to_, sliceRows_, budgetMs_);
    try {
        load_.first(app_.db(), list_, firstRows_);
    } catch (...) {
        // A failed first read may have left some rows behind; they are dropped so that the table
        // shows an empty list along with the message.
        list_.clear();
        load_ = DocListLoad();
        showMessage(this, errorText(std::current_exception()), true);
    }
    table_->show(&list_.rows(), list_.shown(search_, showVoid_),
                 [this](int place) { return list_.rows()[place].text(QStringLiteral("id")); });
    // The table has just taken every row read so far, so nothing is waiting, and the interval
    // until the next refresh counts from here.
    unshown_ = false;
    shownAt_.start();
    showRead();
    // The texts a search looks in are made once the list is drawn, so the
    // list shows first and the first keystroke finds them made; each slice
    // read later adds its own. Then the rest of the period, slice by slice.
    QTimer::singleShot(0, this, [this, load] {
        // Another reload may have come before this timer ran; that one has queued its own search
        // preparation. With the page as context object, the timer is also dropped when the page is
        // destroyed.
        if (load != loadCount_) return;
        list_.prepareSearch();
        QTimer::singleShot(0, this, [this, load] { readMore(load); });
    });
    // A short period is complete after the first read and is announced here; a longer one is
    // announced by readMore(). For the reload inside the constructor nobody can be connected yet,
    // so a creator has to ask loading() as well as wait for the signal.
    if (!loading()) emit loaded();
}

// Reads one slice, then queues itself again with the same number, so clicks and repaints are
// handled in between. It stops when the load is stale or done, and a stale load does not emit
// loaded().
void DocListPage::readMore(quint64 load) {
    if (load != loadCount_ || load_.done()) return;
    qsizetype added = 0;
    try {
        added = load_.step(app_.db(), list_);
    } catch (...) {
        // Never a part of the period shown as if it were the whole.
        list_.clear();
        load_ = DocListLoad();
        // The table gets an empty set of places at once, since those it held pointed into rows
        // that are now gone. No further slice is queued after this, so the read ends here.
        table_->show(&list_.rows(), {});
        showRead();
        showMessage(this, errorText(std::current_exception()), true);
        emit loaded();
        return;
    }
    // The table and its totals take the rows read a few times a second:
    // each time costs the table a new layout.
    if (added > 0) unshown_ = true;
    // With a limit of 200 ms, slices that end 60 and 130 ms after the last refresh just leave
    // unshown_ set; one that ends at 210 ms brings the rows of all three into the table. The last
    // slice passes whatever the time, so no rows stay waiting when the load ends.
    if (unshown_ && (load_.done() || !shownAt_.isValid() || shownAt_.elapsed() >= kShowEveryMs)) {
        table_->filter(list_.shown(search_, showVoid_));
        unshown_ = false;
        shownAt_.start();
    }
    // Runs after each slice, even when the table was not refreshed, so the percentage keeps
    // moving.
    showRead();
    if (load_.done()) {
        emit loaded();
        return;
    }
    QTimer::singleShot(0, this, [this, load] { readMore(load); });
}

void DocListPage::showRead() {
    // The totals go over the places in the table, not over all rows read, so they agree with what
    // is on the screen while newer rows are still waiting.
    totals_->setItems(list_.totals(table_->model()->places()));
    loadingText_->setVisible(loading());
    if (loading())
        loadingText_->setText(QStringLiteral("Reading earlier entries... ") +
                              QString::number(int(load_.progress() * 100)) + u'%');
}

void DocListPage::filter() {
    // shown() goes over all rows read so far, including those the table had not taken yet, so none
    // are waiting after this.
    unshown_ = false;
    table_->filter(list_.shown(search_, showVoid_));
    totals_->setItems(list_.totals(table_->model()->places()));
}

// Builds the buttons of one row from the rights found at the last reload. A void row can at most
// be printed; a live one may also offer Edit and Void. Each action captures its own copy of the
// row, because list_ may have been reloaded by the time the button is pressed.
QList<TableAction> DocListPage::rowActions(int place) {
    QList<TableAction> out;
    if (place < 0 || place >= list_.rows().size()) return out;
    const Row& row = list_.rows()[place];
    const bool isVoid = list_.isVoid(place);
    // The list keeps only its own columns: the actions read the whole row.
    if (canPrint_)
        out << TableAction{Icon::print, QStringLiteral("Print"),
                           [this, row] { printDoc(list_.fullRow(app_.db(), row)); }};
    // The order of the tests matters: canEdit_ is true only when config_.editForm is set, and
    // calling an empty std::function would throw.
    if (!isVoid && canEdit_ && app_.registry().hasFormFactory(config_.editForm(row).form))
        out << TableAction{Icon::edit, QStringLiteral("Edit"), [this, row] { openEdit(list_.fullRow(app_.db(), row)); }};
    if (!isVoid && canDelete_) out << TableAction{Icon::voidDoc, QStringLiteral("Void"), [this, row] { voidDoc(row); }};
    return out;
}

// The tooltips returned here are the names by which trigger() finds an action.
QStringList DocListPage::actions(int row) const {
    QStringList tips;
    for (const TableAction& a : table_->model()->actions(row)) tips << a.tooltip;
    return tips;
}

bool DocListPage::trigger(int row, const QString& tooltip) { return table_->trigger(row, tooltip); }

bool DocListPage::tap(int row) { return table_->tap(row); }

// Shared by New and Edit. The list is read again however the form closed; the message appears only
// after a save.
void DocListPage::open(const FormRequest& request) {
    QWidget* form = makeForm(app_, request, this);
    if (!form) return;
    QPointer<DocListPage> guard(this);
    openForm(this, form, [this, guard](bool saved) {
        // FormWatcher also reports when a form is destroyed, which can happen as the page itself
        // goes away. The guard is null then, and the page must not be touched.
        if (!guard) return;
        reload();
        if (saved) showMessage(this, QStringLiteral("Entry saved."));
    });
}

void DocListPage::openNew(const NewForm& form) { open(form.request); }

void DocListPage::openEdit(const Row& row) {
    if (config_.editForm) open(config_.editForm(row));
}

// Asks first, and voids the document only on a yes. The number and id are copied out because the
// answer comes later, when the row passed in may no longer exist.
void DocListPage::voidDoc(const Row& row) {
    const QString docNo = row.text(QStringLiteral("doc_no"));
    const QString id = row.text(QStringLiteral("id"));
    QPointer<DocListPage> guard(this);
    confirmDialog(this, QStringLiteral("Void ") + docNo + u'?',
                  QStringLiteral("Stock and accounts of this entry will be reversed. "
                                 "The entry stays in the list as void."),
                  QStringLiteral("Void"), [this, guard, docNo, id](bool yes) {
                      if (!yes || !guard) return;
                      attempt(this, [&] { app_.factory().voidDoc(config_.table, id); },
                              docNo + QStringLiteral(" is void."));
                      reload();
                  });
}

// Printing may throw anything, so each failure becomes a message instead of leaving the click
// handler. The page is guarded because it may have been closed while the print function ran.
void DocListPage::printDoc(const Row& row) {
    if (!config_.print) return;
    QPointer<DocListPage> guard(this);
    try {
        config_.print(app_, row);
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (guard) showMessage(this, QStringLiteral("Printing failed: ") + text, true);
    }
}

// Returns null when the kind has no details or when reading them failed. The dialog deletes itself
// on closing, so a caller must not keep the pointer beyond that.
QDialog* DocListPage::openDetails(const Row& row) {
    if (!config_.details) return nullptr;
    DocDetailsDialog* dialog = nullptr;
    try {
        dialog = new DocDetailsDialog(app_, config_, row, this);
    } catch (...) {
        showMessage(this, errorText(std::current_exception()), true);
        return nullptr;
    }
    dialog->open();
    return dialog;
}

// --- details dialog ------------------------------------------------------

QString DocDetailsDialog::summary(const DocConfig& config, const Row& row) {
    QStringList parts;
    // The first two columns are skipped because the title already gives number and date. With four
    // columns the line holds the third and fourth, each as "label: value", with a bullet between
    // them; with two or fewer it is empty.
    for (qsizetype i = 2; i < config.columns.size(); ++i)
        parts << config.columns[i].label + QStringLiteral(": ") + config.columns[i].show(row);
    return parts.join(QStringLiteral("   ") + kBullet + QStringLiteral("   "));
}

DocDetailsDialog::DocDetailsDialog(App& app, const DocConfig& config, const Row& row, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("docDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title = row.text(QStringLiteral("doc_no")) + QStringLiteral("  ") + kBullet +
                          QStringLiteral("  ") + showDate(row.value(QStringLiteral("doc_date")));
    setWindowTitle(title);
    // The sections are read before anything is shown, so a failing read
    // leaves no half-made dialog.
    const QList<DetailSection> sections = config.details ? config.details(app, row) : QList<DetailSection>{};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("docDetails.title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(theme::headlineSmall());
    outer->addWidget(heading);

    auto* content = new QWidget;
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QLabel(summary(config, row));
    line->setObjectName(QStringLiteral("docDetails.summary"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    column->addWidget(line);
    if (!row.isNull(QStringLiteral("notes"))) {
        auto* notes = new QLabel(QStringLiteral("Notes: ") + row.text(QStringLiteral("notes")));
        notes->setObjectName(QStringLiteral("docDetails.notes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        column->addWidget(notes);
    }
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const DetailSection& section = sections[s];
        column->addSpacing(12);
        auto* name = new QLabel(section.title);
        name->setObjectName(QStringLiteral("docDetails.section"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(theme::titleSmall());
        column->addWidget(name);
        auto* model = new RowTableModel(this);
        model->setColumns(section.columns);
        RowTableModel::Hooks hooks;
        // The rows are copied into the hook because sections is local to this constructor, while
        // the model goes on asking for values as long as the dialog lives.
        hooks.value = [rows = section.rows](int place, const DocCol& c) { return rows[place].value(c.key); };
        model->setHooks(hooks);
        // There is no row list to hand over, hence the null: the model gets just the places, and
        // the value hook supplies each cell.
        model->show(nullptr, RowTableModel::allPlaces(section.rows.size()));
        auto* table = new QTableView;
        table->setObjectName(QStringLiteral("docDetails.table.") + QString::number(s));
        table->setModel(model);
        table->setFrameShape(QFrame::NoFrame);
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The last column takes the spare width: no empty heading after it.
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->setHighlightSections(false);
        // The whole section shows; only the dialog scrolls up and down.
        table->resizeRowsToContents();
        // Must come after resizeRowsToContents(), as it adds up the final row heights. With a
        // heading of 30, three rows of 24 and a scroll bar of 14, the table becomes 30 + 2 + 72 +
        // 14 = 118 high.
        int height = table->horizontalHeader()->sizeHint().height() + 2;
        for (int r = 0; r < model->rowCount(); ++r) height += table->rowHeight(r);
        // Room for the horizontal scroll bar is kept in advance; when wide columns make it appear,
        // it would otherwise take its height from the last row.
        if (model->columnCount() > 0) height += table->horizontalScrollBar()->sizeHint().height();
        table->setFixedHeight(height);
        column->addWidget(table);
    }
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("docDetails.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set once the content has its layout and all its widgets, because the scroll area takes its
    // size from them.
    scroll->setWidget(content);
    // The width of the vertical bar is added because horizontal scrolling is off: without it, a
    // showing bar would cover the right edge of the content.
    scroll->setMinimumWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());
    // Content 300 high asks for 300 and needs no scrolling; content 900 high asks for 520 and
    // scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 520));
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeButton(QStringLiteral("Close"), ButtonKind::text);
    close->setObjectName(QStringLiteral("docDetails.close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
}

#include "doc_list_page.moc"

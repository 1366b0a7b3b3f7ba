/*
 * Ranks options against typed words and lets the user pick one, through a one-off dialog or a form
 * input that opens it. Text typed in the dialog goes through PickDialog::setSearch to the model,
 * which recomputes its matches as indexes into a fixed option list; refresh then shows the list or
 * a placeholder and lights the first row. Row numbers inside the dialog are positions among the
 * matches, so they go through matches() before an option is read. The choice is stored before the
 * dialog is accepted, because the finished handlers read it for their callback. The form input
 * only reports a choice; its own value changes through setValue.
 */
#include "picker.h"

#include "format.h"
#include "theme.h"
#include "widgets/focus_rules.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QStringList searchWords(const QString& search) {
    // "  White  L" gives "white" and "l". A search of blanks gives an empty list, which
    // pickMatches takes as no filter at all.
    return search.toLower().split(u' ', Qt::SkipEmptyParts);
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

// How well a word sits in a name: 2 a whole word of it, 1 the start of one
// of its words, 0 only inside a word, -1 not at all.
int fit(const QString& name, const QString& word) {
    int best = -1;
    // Looks at further occurrences until one is a whole word, since the first hit may be the
    // worst: "l" in "polo white l" is first found inside "polo" (0), then as the last word (2).
    // Moving on by one character also finds overlapping hits.
    for (qsizetype at = name.indexOf(word); at >= 0 && best < 2; at = name.indexOf(word, at + 1)) {
        const bool starts = at == 0 || !isWordChar(name[at - 1]);
        const qsizetype after = at + word.size();
        const bool ends = after >= name.size() || !isWordChar(name[after]);
        // Ending at a word's end earns nothing without also starting at a word's start: "shirt"
        // scores 0 in "tshirt" but 2 in "t-shirt", where the hyphen is no word character.
        best = std::max(best, starts ? (ends ? 2 : 1) : 0);
    }
    return best;
}

}  // namespace

QList<int> pickMatches(const QStringList& lowerNames, const QStringList& words) {
    QList<int> out;
    out.reserve(lowerNames.size());
    if (words.isEmpty()) {
        for (int i = 0; i < lowerNames.size(); ++i) out.append(i);
        return out;
    }
    // Matches go into one bucket per rank (words at a word's start, then
    // whole words), each in the options' order; the buckets are read best
    // first. Linear, however long the list.
    const int w = int(words.size());
    // Both counts run from 0 to w, so every pair has a slot of its own. For "white l", w is 2 and
    // there are 9 buckets: "polo white l" has starts 2 and whole 2 and lands in 2 * 3 + 2 = 8,
    // while "polo white s" holds the "l" only inside "polo" and lands in 1 * 3 + 1 = 4.
    QList<QList<int>> buckets((w + 1) * (w + 1));
    for (int i = 0; i < lowerNames.size(); ++i) {
        int starts = 0, whole = 0;
        bool all = true;
        for (const QString& word : words) {
            const int f = fit(lowerNames[i], word);
            // One missing word rules the name out, whatever the other words scored.
            if (f < 0) {
                all = false;
                break;
            }
            starts += f >= 1;
            whole += f == 2;
        }
        // The factor w + 1 makes starts outweigh whole: with two words, two mere beginnings
        // (bucket 6) come before one whole word and one inner hit (bucket 4).
        if (all) buckets[starts * (w + 1) + whole].append(i);
    }
    for (qsizetype b = buckets.size() - 1; b >= 0; --b) out.append(buckets[b]);
    return out;
}

// --- model ------------------------------------------------------------------

PickModel::PickModel(const PickOptions& options, QObject* parent)
    : QAbstractListModel(parent), options_(options) {
    // lower_ runs parallel to options_, so an index from pickMatches is valid in both.
    // Lower-casing once here spares each search the work.
    lower_.reserve(options_.size());
    for (const auto& o : options_) lower_.append(o.second.toLower());
    matches_ = pickMatches(lower_, {});
}

void PickModel::setSearch(const QString& search) {
    QList<int> next = pickMatches(lower_, searchWords(search));
    // An unchanged result skips the reset, which would make the view drop its current row and lay
    // out its rows again.
    if (next == matches_) return;
    beginResetModel();
    matches_ = std::move(next);
    endResetModel();
}

int PickModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has a row count of zero.
    return parent.isValid() ? 0 : int(matches_.size());
}

QVariant PickModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= matches_.size()) return {};
    // The row is a position among the matches; matches_ turns it into the option's index.
    if (role == Qt::DisplayRole) return options_[matches_[index.row()]].second;
    if (role == Qt::UserRole) return options_[matches_[index.row()]].first;
    return {};
}

// --- dialog -----------------------------------------------------------------

PickDialog::PickDialog(const QString& title, const QString& emptyText,
                       const PickOptions& options, QWidget* parent)
    : QDialog(parent), emptyText_(emptyText) {
    setObjectName("pickDialog");
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    auto* content = new QWidget(this);
    // The fixed size keeps the dialog still while the list shrinks or gives way to the
    // placeholder.
    content->setFixedSize(440, 420);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    search_ = new QLineEdit(content);
    search_->setObjectName("pick.search");
    search_->setPlaceholderText(QStringLiteral("Type to search, Enter to select first"));
    search_->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
    col->addWidget(search_);
    stack_ = new QStackedWidget(content);
    model_ = new PickModel(options, this);
    list_ = new QListView(stack_);
    list_->setObjectName("pick.list");
    theme::setKind(list_, "pickList");
    list_->setModel(model_);
    // Uniform heights let the view measure one row for all, and batched layout places 200 rows at
    // a time, so a long list does not hold up the dialog.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(200);
    empty_ = new QLabel(stack_);
    empty_->setObjectName("pick.empty");
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    col->addWidget(stack_, 1);
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, this);
    cancel->setObjectName("pick.cancel");
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, &PickDialog::setSearch);
    // With nothing matching, highlighted() is -1 and choose() ignores it, so Enter leaves the
    // dialog open.
    connect(search_, &QLineEdit::returnPressed, this, [this] { choose(highlighted()); });
    search_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { choose(i.row()); });
    search_->setFocus();
    // Comes last because it needs the model, the list and the stack in place.
    refresh();
}

void PickDialog::setSearch(const QString& search) {
    // A call from code first goes through the input, so that the typed text and the matches agree.
    // The second call, from textChanged, finds equal text and goes on to the model, so the detour
    // happens only once.
    if (search_->text() != search) {
        search_->setText(search);  // comes back here through textChanged
        return;
    }
    model_->setSearch(search);
    refresh();
}

QString PickDialog::search() const { return search_->text(); }

QStringList PickDialog::shownNames() const {
    QStringList names;
    for (int i : model_->matches()) names.append(model_->options()[i].second);
    return names;
}

QString PickDialog::emptyShown() const {
    return stack_->currentWidget() == empty_ ? empty_->text() : QString();
}

void PickDialog::refresh() {
    if (model_->matches().isEmpty()) {
        // The caller's text is for a list with no options at all; a search that filters everything
        // out gets its own message.
        empty_->setText(model_->options().isEmpty() ? emptyText_
                                                    : QStringLiteral("Nothing matches."));
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(list_);
    }
    // The first match is lit: Enter takes it.
    highlight(0);
}

int PickDialog::highlighted() const {
    const QModelIndex current = list_->currentIndex();
    // Without a current row the first match counts as lit.
    return current.isValid() ? current.row() : (model_->matches().isEmpty() ? -1 : 0);
}

void PickDialog::highlight(int match) {
    // Must come before the clamp, whose upper bound would be -1 and below its lower bound, which
    // std::clamp does not allow.
    if (model_->matches().isEmpty()) return;
    // Steps past either end stop at the last or first row: with 3 matches, a request for row 8
    // lights row 2.
    const QModelIndex index = model_->index(std::clamp(match, 0, int(model_->matches().size()) - 1));
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
}

bool PickDialog::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down in the search move the lit row, PageUp and PageDown by a
    // page; the typing stays in the search.
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A page is the rows that fit less one, so one row stays in sight as a landmark: a height
        // of 380 with rows of 24 gives 15 - 1 = 14. sizeHintForRow is -1 for an empty list, so the
        // inner max keeps the divisor positive; the outer one keeps the step at one row or more.
        const int page = std::max(1, list_->height() / std::max(1, list_->sizeHintForRow(0)) - 1);
        const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : key == Qt::Key_PageDown ? page
                         : key == Qt::Key_PageUp ? -page : 0;
        if (step != 0) {
            highlight(highlighted() + step);
            // Consumed, so the line edit does not act on the key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickDialog::choose(int match) {
    if (match < 0 || match >= model_->matches().size()) return;
    // Set before accept(), which emits finished; the handlers connected there read chosen().
    chosen_ = model_->options()[model_->matches()[match]].first;
    accept();
}

PickDialog* showPick(QWidget* context, const PickOptions& options,
                     std::function<void(const std::optional<QString>&)> done) {
    auto* dialog = new PickDialog(QStringLiteral("Item"), QStringLiteral("Nothing defined yet"),
                                  options, context ? context->window() : nullptr);
    // The dialog deletes itself when closed, so the returned pointer must not be kept beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(context);
    // A null guard alone cannot tell a context that was never given from one that has since been
    // destroyed. Only the second case suppresses `done`.
    const bool hadContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, guard, hadContext, done = std::move(done)](int) {
                         if (hadContext && !guard) return;
                         if (done) done(dialog->chosen());
                     });
    // Returns at once; the result arrives later through `done`, which also runs, with none, after
    // a cancel.
    dialog->open();
    return dialog;
}

// --- input ------------------------------------------------------------------

Pick::Pick(const QString& label, const QString& emptyText, const PickOptions& options,
           const std::optional<QString>& value, bool required, QWidget* parent)
    : FormField(required ? label + QStringLiteral(" *") : label, parent),
      title_(label),
      emptyText_(emptyText),
      options_(options),
      value_(value),
      required_(required) {
    box_ = new QFrame(this);
    box_->setObjectName("pick.box");
    static_cast<QFrame*>(box_)->setFrameShape(QFrame::StyledPanel);
    box_->setFocusPolicy(Qt::StrongFocus);
    markInput(box_);
    box_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(8, 4, 4, 4);
    text_ = new QLabel(box_);
    text_->setObjectName("pick.text");
    text_->setTextFormat(Qt::PlainText);
    // The label's text has no say in its width, so a long name is shortened by redraw instead of
    // widening the form.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    arrow_ = new QLabel(box_);
    arrow_->setObjectName("pick.arrow");
    arrow_->setPixmap(icon(Icon::dropDown).pixmap(18, 18));
    arrow_->setAlignment(Qt::AlignCenter);
    clear_ = new QToolButton(box_);
    clear_->setObjectName("pick.clear");
    clear_->setIcon(icon(Icon::clear, theme::colors().muted, 18));
    clear_->setIconSize(QSize(18, 18));
    // The arrow and the clear button take one place of one size, so the
    // input keeps its height when a value is chosen or cleared.
    arrow_->setFixedSize(22, 22);
    clear_->setFixedSize(22, 22);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setAutoRaise(true);
    row->addWidget(text_, 1);
    row->addWidget(arrow_);
    row->addWidget(clear_);
    setInput(box_);
    setFocusProxy(box_);
    box_->installEventFilter(this);
    text_->installEventFilter(this);
    // Only reports the wish to clear: value_ and the display stay as they are until the caller
    // answers with setValue.
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (onChange) onChange(std::nullopt);
    });
    redraw();
}

void Pick::setValue(const std::optional<QString>& value) {
    value_ = value;
    // A new value makes a new input: an earlier check's message goes.
    reset();
    redraw();
}

void Pick::setOptions(const PickOptions& options) {
    // The value is kept even when the new options lack it. The shown name is then empty, yet the
    // input still counts as having a value for the clear button and the required check.
    options_ = options;
    redraw();
}

QString Pick::shownText() const {
    if (!value_) return QString();
    for (const auto& o : options_)
        if (o.first == *value_) return o.second;
    return QString();
}

// The arrow shows exactly when this is false, so one of the two always fills the shared place.
bool Pick::hasClearButton() const { return !required_ && value_.has_value(); }
bool Pick::hasDropDown() const { return !hasClearButton(); }

void Pick::redraw() {
    const QString name = shownText();
    text_->setToolTip(plainTip(name));
    // Assumes at least 40 pixels even for a narrower label; eventFilter shortens again to the real
    // width on a resize.
    const int room = std::max(40, text_->width());
    text_->setText(text_->fontMetrics().elidedText(name, Qt::ElideRight, room));
    // Keeps the whole name readable, since the label's own text may be shortened.
    text_->setProperty("fullText", name);
    arrow_->setVisible(hasDropDown());
    clear_->setVisible(hasClearButton());
}

bool Pick::eventFilter(QObject* watched, QEvent* event) {
    // Does not return, so the label still handles its resize. The new text cannot change the width
    // again, thanks to the label's Ignored size policy.
    if (watched == text_ && event->type() == QEvent::Resize) {
        text_->setText(text_->fontMetrics().elidedText(shownText(), Qt::ElideRight, text_->width()));
    }
    if (watched == box_ || watched == text_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openDialog();
            // Consuming the release on the label keeps it from travelling on to the box, which is
            // watched too and would open a second dialog. The clear button is not watched, so its
            // clicks stay its own.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_F4 || key == Qt::Key_Return ||
                key == Qt::Key_Enter) {
                openDialog();
                return true;
            }
        }
    }
    return FormField::eventFilter(watched, event);
}

PickDialog* Pick::openDialog() {
    auto* dialog = new PickDialog(title_, emptyText_, options_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Pick> self(this);
    connect(dialog, &QDialog::finished, dialog, [self, dialog](int) {
        // A cancelled dialog has no choice and reports nothing; only the clear button reports
        // none.
        if (self && dialog->chosen() && self->onChange) self->onChange(dialog->chosen());
    });
    dialog->open();
    return dialog;
}

// The text to check is the identifier, not the shown name.
QString Pick::checkedText() const { return value_.value_or(QString()); }

std::optional<QString> Pick::defaultCheck(const QString&) const {
    // Looks at value_ itself and not at the text handed in.
    if (required_ && !value_) return QStringLiteral("Required");
    return std::nullopt;
}

/*
 * Keeps number inputs to a fixed form and wraps such an input into a form field. The input asks
 * the filter's validate() about each edit; the filter lets it pass, cuts it or refuses it, and
 * shows a hint if a key of the user caused it. It compares against the text before the edit, which
 * it follows through textChanged, and its event filter tracks whether a key is being handled.
 */
#include "num_field.h"

#include "../format.h"
#include "../theme.h"

#include <QApplication>
#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

NumberFilter::NumberFilter(QLineEdit* input, int decimals)
    : QValidator(input), input_(input), decimals_(decimals), before_(input->text()) {
    connect(input, &QLineEdit::textChanged, this, [this](const QString& t) {
        before_ = t;
        // A cut edit changes the text to exactly hintFor_, so its own hint survives that change;
        // the next different text hides it.
        if (t != hintFor_) hideHint();
    });
    input->installEventFilter(this);
}

// The hint is a child of the window, not of the filter. If the window has already deleted it, the
// pointer is null and nothing happens.
NumberFilter::~NumberFilter() { delete hint_; }

// The signature is const, but a refusal has to show the hint, hence the cast. With two decimals,
// "1.25" before and "1.255" after the key, a kept text of "1.25" equals the old one and the edit
// is Invalid. Any other kept text replaces the edit and is accepted.
QValidator::State NumberFilter::validate(QString& text, int& pos) const {
    const QString kept = filterNumberEdit(before_, text, decimals_);
    if (kept == text) return Acceptable;
    auto* self = const_cast<NumberFilter*>(this);
    // A refused key: the input puts its previous text and cursor back.
    if (kept == before_ && fitsDecimals(before_, decimals_)) {
        self->refuse(text, before_);
        return Invalid;
    }
    // Also reached when the old text itself does not fit: Invalid would bring that text back, so
    // the cut one is taken instead.
    self->refuse(text, kept);
    text = kept;
    // The cut text may end before the cursor.
    pos = std::min<int>(pos, int(text.size()));
    return Acceptable;
}

QLabel* NumberFilter::shownHint() const { return hint_ && hint_->isVisible() ? hint_.data() : nullptr; }

void NumberFilter::refuse(const QString& text, const QString& kept) {
    // Only keys the user types (a paste by Ctrl+V among them): a text set
    // by code is cut without a word.
    if (!keyed_) return;
    const QString hint = numberHint(text, decimals_);
    QWidget* window = input_->window();
    if (!hint_) {
        hint_ = new QLabel(window);
        hint_->setObjectName("numberHint");
        hint_->setTextFormat(Qt::PlainText);
        hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        const theme::Colors& c = theme::colors();
        hint_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; "
                                            "padding: 2px 6px; }")
                                 .arg(c.errorContainer.name(), c.onErrorContainer.name()));
    } else if (hint_->parentWidget() != window) {
        hint_->setParent(window);
    }
    hint_->setText(hint);
    // The placing below needs the hint's final size.
    hint_->adjustSize();
    // Below the input, its right edge on the input's; above it when the
    // window ends first; inside it when the input is the window.
    QPoint at(input_->width() - hint_->width(), input_->height() + 2);
    if (window != input_) {
        at = input_->mapTo(window, at);
        // In a window 600 high, an input at y 560 and 30 high puts the hint at 592. A hint 20 high
        // would end at 612, so it moves to 560 - 20 - 2 = 538.
        if (at.y() + hint_->height() > window->height())
            at.setY(input_->mapTo(window, QPoint(0, 0)).y() - hint_->height() - 2);
    } else {
        at.setY(0);
    }
    // The inner max keeps the upper bound from going below 0 when the hint is wider than the
    // window, as clamp requires.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - hint_->width())));
    at.setY(std::max(0, at.y()));
    hint_->move(at);
    hint_->show();
    hint_->raise();
    hintFor_ = kept;
    QApplication::beep();
    emit refused(hint);
}

void NumberFilter::hideHint() {
    if (hint_) hint_->hide();
    hintFor_.clear();
}

// Sees each event before the input does, so keyed_ is already set when the key leads to
// validate(). Losing the focus clears it too, since the release may then go to another widget. No
// event is held back.
bool NumberFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_) switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod: keyed_ = true; break;
        case QEvent::KeyRelease: keyed_ = false; break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            keyed_ = false;
            hideHint();
            break;
        default: break;
        }
    return QValidator::eventFilter(watched, event);
}

NumberFilter* decimals(QLineEdit* input, int n) {
    auto* filter = new NumberFilter(input, n);
    // The filter exists by now and follows this change, so its previous text is the fitting one.
    // The validator is set after that.
    input->setText(longestFitting(input->text(), n));
    input->setValidator(filter);
    return filter;
}

NumField::NumField(const QString& label, int decimals, bool required, QWidget* parent)
    : FormField(label, parent), required_(required) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    input_ = new QLineEdit(box);
    input_->setObjectName("numField.input");
    input_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The parameter of the same name hides the function, hence the leading colons.
    filter_ = ::decimals(input_, decimals);
    suffix_ = new QLabel(box);
    suffix_->setObjectName("numField.suffix");
    suffix_->setTextFormat(Qt::PlainText);
    suffix_->hide();
    row->addWidget(input_, 1);
    row->addWidget(suffix_);
    // The whole box is the field's input, so the suffix stays beside the number; the focus goes to
    // the line edit.
    setInput(box);
    setFocusProxy(input_);
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) {
        userEdited();
        emit changed(t);
    });
}

QString NumField::text() const { return input_->text(); }

void NumField::setText(const QString& text) {
    input_->setText(longestFitting(text, filter_->decimals()));
}

void NumField::setStartText(const QString& text) {
    start_ = longestFitting(text, filter_->decimals());
    setText(start_);
}

double NumField::number() const { return numOf(text()); }
qint64 NumField::integer() const { return intOf(text()); }

void NumField::setSuffix(const QString& suffix) {
    suffix_->setText(suffix);
    suffix_->setVisible(!suffix.isEmpty());
}

QString NumField::checkedText() const { return text(); }

void NumField::restoreStart() { setText(start_); }

std::optional<QString> NumField::defaultCheck(const QString& text) const {
    // Written as a negation so that a value that is not a number fails too. required_ is read at
    // each check, so setRequired counts from the next one.
    if (required_ && !(numOf(text) > 0)) return QStringLiteral("Required");
    return std::nullopt;
}

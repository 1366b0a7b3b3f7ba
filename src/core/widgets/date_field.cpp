/*
 * Takes a date typed by hand or picked from a calendar and reports it as ISO text through
 * changed(). The form's check and takeTyped both ask typedProblem, so they accept the same texts,
 * and the picker limits its calendar to the same range. value_ is written only in setValue, so
 * whoever listens to changed() must call it, or the field goes on comparing with the old date.
 */
#include "date_field.h"

#include "../format.h"
#include "icons.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DateField::DateField(const QString& label, const QString& value, QWidget* parent)
    : FormField(label, parent) {
    input_ = new QLineEdit(this);
    input_->setObjectName("dateField.input");
    input_->setPlaceholderText(QStringLiteral("dd-mm-yyyy"));
    QAction* cal = input_->addAction(icon(Icon::calendar, QColor(0x5f, 0x6b, 0x78), 18),
                                     QLineEdit::TrailingPosition);
    cal->setObjectName("dateField.calendar");
    cal->setToolTip(QStringLiteral("Choose from the calendar"));
    connect(cal, &QAction::triggered, this, [this] { openPicker(); });
    // Enter and leaving the input take what was typed; Enter then goes on to
    // the dialog's default button, which sees the new date.
    connect(input_, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
    // textEdited fires for typing but not for setText, so setValue and takeTyped can rewrite the
    // text without it counting as an edit by the user.
    connect(input_, &QLineEdit::textEdited, this, [this] { userEdited(); });
    input_->installEventFilter(this);
    setInput(input_);
    setFocusProxy(input_);
    setValue(value);
}

QDate DateField::earliest() { return QDate(2020, 1, 1); }

void DateField::setValue(const QString& isoDate) {
    value_ = isoDate;
    input_->setText(showDate(isoDate));
    showMessage(std::nullopt);
}

std::optional<QString> DateField::typedProblem() const {
    const QString text = input_->text().trimmed();
    // This comes before the range test, so an untouched field passes even when its stored date
    // lies outside the range.
    if (text == showDate(value_)) return std::nullopt;  // as shown, possibly a later date
    const std::optional<QDate> d = readTypedDate(text);
    if (!d) return QStringLiteral("Not a date. Type it day first, as 31-12-2024.");
    if (*d < earliest() || *d > QDate::fromString(today(), Qt::ISODate))
        return QStringLiteral("Choose a date from 01-Jan-2020 to today.");
    return std::nullopt;
}

// The check is about the text in the input, which may differ from the stored value that
// checkedText returns, so the argument is not used.
std::optional<QString> DateField::defaultCheck(const QString&) const { return typedProblem(); }

bool DateField::takeTyped() {
    if (typedProblem()) {
        // Shows why, and checks again as the text is mended.
        validate();
        return false;
    }
    showMessage(std::nullopt);
    const QString text = input_->text().trimmed();
    if (text == showDate(value_)) {
        input_->setText(showDate(value_));
        return true;
    }
    // There is a date to read here: text that differs from the shown one gets past typedProblem
    // only if it parses.
    const QString iso = isoDate(*readTypedDate(text));
    input_->setText(showDate(iso));
    // Comes last, so that a setValue called by the listener has the final say on the text.
    emit changed(iso);
    return true;
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            openPicker();
            return true;
        }
    }
    return FormField::eventFilter(watched, event);
}

QDialog* DateField::openPicker() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("datePicker");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label());
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName("datePicker.calendar");
    calendar->setMinimumDate(earliest());
    calendar->setMaximumDate(QDate::fromString(today(), Qt::ISODate));
    calendar->setGridVisible(false);
    // Its own typing reads dates in the locale's order (month first here):
    // dates are typed in the field, day first.
    calendar->setDateEditEnabled(false);
    // Keeps the date part only: 2025-03-07T10:15 becomes 2025-03-07.
    const QDate current = QDate::fromString(value_.left(10), Qt::ISODate);
    if (current.isValid()) calendar->setSelectedDate(current);
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, dialog);
    cancel->setObjectName("datePicker.cancel");
    QPushButton* ok = makeButton(QStringLiteral("OK"), ButtonKind::filled, dialog);
    ok->setObjectName("datePicker.ok");
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The connection belongs to the dialog, not to the field, so the guarded pointer tells whether
    // the field still exists before it emits.
    QPointer<DateField> self(this);
    connect(dialog, &QDialog::accepted, dialog, [self, calendar] {
        if (self) emit self->changed(isoDate(calendar->selectedDate()));
    });
    // open() returns at once and the choice arrives later through accepted; the returned pointer
    // is good only until the dialog closes and deletes itself.
    dialog->open();
    return dialog;
}

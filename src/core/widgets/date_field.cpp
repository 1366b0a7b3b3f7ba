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
    input_->setReadOnly(true);
    input_->setCursor(Qt::PointingHandCursor);
    QAction* cal = input_->addAction(icon(Icon::calendar, QColor(0x5f, 0x6b, 0x78), 18),
                                     QLineEdit::TrailingPosition);
    connect(cal, &QAction::triggered, this, [this] { openPicker(); });
    input_->installEventFilter(this);
    setInput(input_);
    setFocusProxy(input_);
    setValue(value);
}

QDate DateField::earliest() { return QDate(2020, 1, 1); }

void DateField::setValue(const QString& isoDate) {
    value_ = isoDate;
    input_->setText(showDate(isoDate));
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openPicker();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_F4) {
                openPicker();
                return true;
            }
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
    QPointer<DateField> self(this);
    connect(dialog, &QDialog::accepted, dialog, [self, calendar] {
        if (self) emit self->changed(isoDate(calendar->selectedDate()));
    });
    dialog->open();
    return dialog;
}

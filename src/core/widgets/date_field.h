#pragma once
#include "../form.h"

class QDialog;
class QLineEdit;

// A read-only input showing a date as 07-Mar-2025 with a calendar icon. A
// tap opens a date picker from 1 January 2020 to today with the value
// selected; a picked date is reported through changed() as ISO text. The
// field keeps no date of its own: the caller stores the new value and sets
// it back with setValue.
class DateField : public FormField {
    Q_OBJECT
public:
    DateField(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString& isoDate);
    QLineEdit* input() const { return input_; }
    // Opens the picker (what a tap does) and returns it.
    QDialog* openPicker();

    static QDate earliest();

signals:
    void changed(const QString& isoDate);

protected:
    QString checkedText() const override { return value_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString value_;
    QLineEdit* input_;
};

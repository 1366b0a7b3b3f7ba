#pragma once
#include "../form.h"

class QDialog;
class QLineEdit;

// A date input showing its date as 07-Mar-2025 with a calendar icon. The
// date can be typed, day first (15-12-2024, 15/12/24, 15 Dec 2024; see
// readTypedDate), and is taken when the input is left or Enter is pressed;
// a text that is not a date from 1 January 2020 to today is refused with a
// message under the field (and fails the form's check) until it is mended.
// The icon, F4 or Alt+Down open a date picker over the same range instead.
// A taken date is reported through changed() as ISO text. The field keeps
// no date of its own: the caller stores the new value and sets it back
// with setValue.
class DateField : public FormField {
    Q_OBJECT
public:
    DateField(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString& isoDate);
    QLineEdit* input() const { return input_; }
    // Opens the picker (what the icon does) and returns it.
    QDialog* openPicker();
    // Takes the typed text (what leaving the input does): reports a new
    // date, or shows why the text is refused. True when the text is a date
    // the field takes.
    bool takeTyped();

    static QDate earliest();

signals:
    void changed(const QString& isoDate);

protected:
    QString checkedText() const override { return value_; }
    std::optional<QString> defaultCheck(const QString& text) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Why the typed text is refused; none when it is a date in range.
    std::optional<QString> typedProblem() const;
    QString value_;
    QLineEdit* input_;
};

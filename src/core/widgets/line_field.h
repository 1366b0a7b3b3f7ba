#pragma once
#include "core/form.h"
#include "icons.h"

class QLineEdit;

// A one-line text input in a form: the label above, the check's message
// under it. Without a check of its own it takes any text.
class LineField : public FormField {
    Q_OBJECT
public:
    explicit LineField(const QString& label, QWidget* parent = nullptr);
    // A field that starts with that text (see setStartText).
    LineField(const QString& label, const QString& startText, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QString text() const;
    // Sets the text; it is also what reset() puts back.
    void setStartText(const QString& text);
    // A picture in front of the text (a phone before a phone number).
    void setLeadingIcon(Icon which);

signals:
    // The user changed the text (not setStartText or reset).
    void edited(const QString& text);
    // Enter was pressed in the input. While something listens, Enter does
    // only that (it does not reach the dialog's default button).
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString checkedText() const override { return text(); }
    void restoreStart() override;

private:
    QLineEdit* input_;
    QString start_;
};

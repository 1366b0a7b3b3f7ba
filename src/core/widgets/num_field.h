#pragma once
#include "../form.h"

#include <QPointer>
#include <QValidator>

class QLabel;
class QLineEdit;

// The input filter of number inputs: at most nine digits, then optionally
// a point and at most `decimals` digits. A typed key that would break that
// form is refused and the text stays as it was; a paste keeps its longest
// fitting beginning. Either way, for a key the user typed (Ctrl+V among
// them), the desktop beeps and a short hint (numberHint) lies over the window
// just below the input, taking no room of the layout, until the text changes
// or the focus leaves.
class NumberFilter : public QValidator {
    Q_OBJECT
public:
    NumberFilter(QLineEdit* input, int decimals);
    ~NumberFilter() override;
    State validate(QString& text, int& pos) const override;
    int decimals() const { return decimals_; }
    // The hint shown now, or nullptr.
    QLabel* shownHint() const;

signals:
    // An edit refused or cut, with the hint shown for it.
    void refused(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(const QString& text, const QString& kept);
    void hideHint();

    QLineEdit* input_;
    int decimals_;
    QString before_;  // the input's text before the edit being checked
    QPointer<QLabel> hint_;
    QString hintFor_;  // the text the input keeps while the hint is shown
    bool keyed_ = false;  // a key of the user is being handled
};

// Puts the filter for that many decimals on an input (forms that use a plain
// QLineEdit for a number); the filter belongs to the input.
NumberFilter* decimals(QLineEdit* input, int n);

// A right-aligned number input with the filter, an optional suffix (a unit)
// at its end and helper text below. When required, its check wants the
// number (0 when empty or unreadable) to be above 0 ("Required").
class NumField : public FormField {
    Q_OBJECT
public:
    NumField(const QString& label, int decimals, bool required = false,
             QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QString text() const;
    // Sets the text; a text that does not fit is cut to its fitting beginning.
    void setText(const QString& text);
    // The text that reset() puts back (empty unless set); also sets it now.
    void setStartText(const QString& text);
    double number() const;
    qint64 integer() const;
    bool isRequired() const { return required_; }
    void setRequired(bool required) { required_ = required; }
    void setSuffix(const QString& suffix);

signals:
    // Every edit by the user, with the new text.
    void changed(const QString& text);

protected:
    QString checkedText() const override;
    void restoreStart() override;
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    QLineEdit* input_;
    QLabel* suffix_;
    NumberFilter* filter_;
    QString start_;
    bool required_;
};

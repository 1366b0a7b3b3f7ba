#pragma once
#include "../form.h"

class QAction;
class QLineEdit;

// A masked text input with a lock in front and a button at its end that
// shows or hides the password. Without a check of its own it requires a
// text that is not empty (blanks count).
class PasswordField : public FormField {
    Q_OBJECT
public:
    explicit PasswordField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QString text() const;
    void setText(const QString& text);
    bool isShown() const { return shown_; }
    // Shows or hides the characters (what the end button does).
    void toggle();
    QAction* toggleAction() const { return toggle_; }

signals:
    // Enter was pressed in the field. While something listens, Enter does
    // only that (it does not reach the dialog's default button).
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString checkedText() const override;
    void restoreStart() override;
    std::optional<QString> defaultCheck(const QString& text) const override;

private:
    void redraw();
    QLineEdit* input_;
    QAction* toggle_;
    bool shown_ = false;
};

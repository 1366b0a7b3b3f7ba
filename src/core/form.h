#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A field check: the message to show under the field, or none when valid.
using FieldCheck = std::function<std::optional<QString>(const QString&)>;

enum class ButtonKind { text, outlined, filled, danger };

// A push button drawn as the kind says, showing the text as it is (an "&"
// is doubled, so text() of "Save & New" is "Save && New"). It is never an
// auto-default button, so a focused "Cancel" does not take over Enter; a
// filled or danger button is the default one, so Enter anywhere in its
// dialog (but in a multi-line input) presses it, as long as it is enabled.
// A dialog therefore has exactly one filled or danger button: its primary.
QPushButton* makeButton(const QString& text, ButtonKind kind, QWidget* parent = nullptr);
// Turns auto-default off on every push button under root (for dialogs
// whose buttons were made elsewhere); the default button stays.
void noAutoDefault(QWidget* root);

// Whether the event is a press of Enter (either key).
bool isEnterPress(const QEvent* event);

// An input that takes part in the checks of the form around it: a label,
// the input, an optional helper text and the message of a failed check
// under it. The check runs when the form is validated; once it has failed,
// the field checks itself again on every edit until the form is reset.
class FormField : public QWidget {
    Q_OBJECT
public:
    explicit FormField(const QString& label, QWidget* parent = nullptr);

    void setCheck(FieldCheck check) { check_ = std::move(check); }
    // Runs the check and shows or hides its message; true when valid.
    bool validate();
    // The message shown under the field, none while it is valid.
    std::optional<QString> message() const { return message_; }
    // Hides the message, stops re-checking and puts the start value back.
    void reset();

    QString label() const;
    void setLabel(const QString& label);
    void setHelper(const QString& helper);

protected:
    // The text the check looks at.
    virtual QString checkedText() const = 0;
    // Puts the field's start value back (reset).
    virtual void restoreStart() {}
    // The check used when none was set.
    virtual std::optional<QString> defaultCheck(const QString&) const { return std::nullopt; }
    // Subclasses call this after every edit by the user.
    void userEdited();
    // Places the input between label and helper.
    void setInput(QWidget* input);
    void showMessage(const std::optional<QString>& message);

private:
    FieldCheck check_;
    std::optional<QString> message_;
    bool failedOnce_ = false;
    QLabel* label_;
    QLabel* helper_;
    QLabel* messageLabel_;
    QVBoxLayout* layout_;
};

// The checks of every field under one widget, the way a form is saved:
// validate all, show all messages, and reset after "Save & New".
class Form {
public:
    explicit Form(QWidget* root) : root_(root) {}
    // Checks every field under the root that is not hidden; true when all
    // are valid.
    bool validate();
    void reset();

private:
    QPointer<QWidget> root_;
};

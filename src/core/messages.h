#pragma once
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QTimer;

// The message that floats at the bottom of a window: 480 wide, 2 seconds,
// or 6 seconds in the error colour. A window has at most one; a new message
// replaces the one shown.
class MessageBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int barWidth = 480;
    static constexpr int normalMs = 2000;
    static constexpr int errorMs = 6000;

    // The bar of that window, made on first use.
    static MessageBar* of(QWidget* window);
    void show(const QString& text, bool error);
    QString text() const;
    bool isError() const { return error_; }
    QTimer* timer() const { return timer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBar(QWidget* window);
    void place();
    QLabel* label_;
    QTimer* timer_;
    bool error_ = false;
};

// The window whose bottom shows the messages of a screen part: its own
// window, or for a dialog the window it was opened over.
QWidget* messageWindow(QWidget* context);

// Shows text at the bottom of the context's window (see MessageBar).
void showMessage(QWidget* context, const QString& text, bool error = false);

// Runs the action at once. On success shows `done` (when given) and gives
// true; on any error shows errorText of it as an error message and gives
// false. Nothing is rethrown.
bool attempt(QWidget* context, const std::function<void()>& action,
             const std::optional<QString>& done = std::nullopt);

// Makes a dialog wide enough for the window's title bar to show its whole
// title beside the window's icon and buttons (a short question under a long
// title would otherwise read "Leave ...aving?").
void fitTitle(QDialog* dialog);
// The width that title needs.
int titleRoom(const QString& title);

// A modal question that destroys or discards: "Cancel" and a confirming
// button in the error colour. Enter presses "Cancel"; the confirming button
// takes a click, Space or Alt with its first letter. `answered` gets true
// only when the confirming button was pressed,
// false when the dialog was cancelled or closed otherwise; it is not called
// when the context has gone away meanwhile. Returns the open dialog.
QDialog* confirmDialog(QWidget* context, const QString& title, const QString& message,
                       const QString& confirmLabel, std::function<void(bool)> answered);

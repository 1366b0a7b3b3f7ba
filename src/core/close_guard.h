#pragma once
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class App;
class QWidget;

// A screen that holds input the user would lose when it goes: an entry
// page, the item form, the counter's bill. The window asks each one before
// it closes.
class UnsavedInput {
public:
    // True while going now would lose what the user has entered.
    virtual bool hasUnsavedInput() const = 0;
    // Asks the screen's own leave question; `answered` gets true when the
    // user chose to leave. Returns the open question.
    virtual QDialog* askToLeave(std::function<void(bool leave)> answered) = 0;

protected:
    ~UnsavedInput() = default;
};

// "Leave without saving?" with the message and "Leave" over the widget
// (confirmDialog); `answered` gets true on "Leave".
QDialog* askLeave(QWidget* over, const QString& message, std::function<void(bool leave)> answered);
// The message of the counter's bill that has not been paid.
QString unpaidBillMessage();

// Stands between the window's close and the user's input: a close while a
// screen under the window has unsaved input, or while the counter's bill is
// kept with lines in the App, is held back and the screen's own leave
// question asked (one screen after the other, the latest opened first). The
// window closes once every one was answered "Leave"; a "Cancel" keeps it
// open, and the next close asks again.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    // Puts a guard on the window, in place of one put there before.
    static CloseGuard* install(App& app, QWidget* window);

    // The question now open, none when none is.
    QDialog* question() const { return question_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CloseGuard(App& app, QWidget* window);
    // Asks the next question; false when nothing is left to ask.
    bool askNext();
    void answered(bool leave);

    QPointer<App> app_;
    QWidget* window_;
    QPointer<QDialog> question_;
    QList<QPointer<QWidget>> agreed_;  // screens answered "Leave" in this close
    bool keptBillAgreed_ = false;
};

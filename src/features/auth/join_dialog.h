#pragma once
#include <QDialog>

class App;
class ErrorBox;
class LineField;
class QProgressBar;
class QPushButton;

// Joins this PC, which has no unit yet, to the unit of another PC through
// the sync server: the server's address and the one-time code that the
// first PC hands out. A failure keeps both inputs and shows the service's
// sentence; a success closes the dialog, has the App announce the joined
// unit (the root view moves on to sign-in) and takes the first automatic
// backup.
class JoinDialog : public QDialog {
    Q_OBJECT
public:
    explicit JoinDialog(App& app, QWidget* parent = nullptr);

    // "Connect" (also Enter in the code). Does nothing while busy.
    void join();
    bool isBusy() const { return busy_; }
    // The sentence of the last failed attempt; empty when there is none.
    QString errorText() const;

    // Closing is refused while a join runs.
    void reject() override;

private:
    void setBusy(bool busy);

    App& app_;
    ErrorBox* error_;
    LineField* address_;
    LineField* code_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPushButton* connect_;
    bool busy_ = false;
};

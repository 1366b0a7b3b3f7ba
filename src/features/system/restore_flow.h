#pragma once
#include <QDialog>
#include <QString>

class QWidget;

// The file dialogs' filter of backup files.
extern const QString kBackupFilter;

// Restores a backup over the open database after the user has seen what it
// holds: the file is chosen through the host's file dialogs, checked and
// described off the event loop, and confirmed with "Restore this backup?".
// While the check and the restore run the window shows RestoreBusy and
// takes no input. The restore signs the user out and
// the application announces it, so the root view shows the sign-in page of
// the restored data; "Backup restored. Please log in." then stays 8 seconds
// in the window's message area. Cancelling the file choice or the question
// changes nothing; an error is shown as an error message and changes
// nothing. Returns at once; the flow goes on as the user answers.
void restoreFlow(QWidget* context);

// What the window shows while a backup is checked or restored: a line of
// text and a moving bar, over every window of the program, which cannot be
// closed until the work has ended.
class RestoreBusy : public QDialog {
    Q_OBJECT
public:
    static const QString kRestoringText;  // "Restoring the backup. Please wait..."
    static const QString kCheckingText;   // "Checking the backup. Please wait..."
    explicit RestoreBusy(QWidget* window, const QString& text = kRestoringText);
    // Closes it once the restore has ended.
    void finish();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool finished_ = false;
};

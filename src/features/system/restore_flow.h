#pragma once
#include <QString>

class QWidget;

// The file dialogs' filter of backup files.
extern const QString kBackupFilter;

// Restores a backup over the open database after the user has seen what it
// holds: the file is chosen through the host's file dialogs, described, and
// confirmed with "Restore this backup?". The restore signs the user out and
// the application announces it, so the root view shows the sign-in page of
// the restored data; "Backup restored. Please log in." then stays 8 seconds
// in the window's message area. Cancelling the file choice or the question
// changes nothing; an error is shown as an error message and changes
// nothing. Returns at once; the flow goes on as the user answers.
void restoreFlow(QWidget* context);

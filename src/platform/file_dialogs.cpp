/*
 * Shows Qt's file dialogs and reports the choice through a callback. The three public methods
 * differ in start folder, file mode and accept mode; each makes a dialog on the heap and passes it
 * to openDialog(), which owns the rest: deletion, modality and the single result.
 */
#include "file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPointer>

namespace {

// Opens the dialog without a nested event loop; the dialog deletes itself
// when it closes, and goes away with its parent.
void openDialog(QFileDialog* dialog, FileDialogs::Done done) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // finished comes for accepting and for cancelling alike, so one handler covers both. The
    // dialog is also the connection's context, so the handler goes away with it.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, done = std::move(done)](int result) {
                         std::optional<QString> chosen;
                         // An accepted dialog with an empty selection counts as cancelled, which
                         // keeps first() off an empty list.
                         if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                             chosen = dialog->selectedFiles().first();
                         if (done) done(chosen);
                     });
    dialog->open();
}

}  // namespace

void QtFileDialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter, Done done) {
    // A folder that is missing, or a path that names a plain file, falls back to the home folder.
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    auto* dialog = new QFileDialog(parent, title, start, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog(dialog, std::move(done));
}

void QtFileDialogs::pickFolder(QWidget* parent, const QString& title, Done done) {
    auto* dialog = new QFileDialog(parent, title, QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog(dialog, std::move(done));
}

void QtFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggested,
                             const QString& filter, Done done) {
    const QFileInfo file(suggested);
    // "list.pdf" has no slash and opens in the home folder; without that test it would resolve
    // against the process's current folder. "/data/out/list.pdf" opens in /data/out if that
    // exists, else also at home.
    const QString folder = suggested.contains(QLatin1Char('/')) && file.absoluteDir().exists()
                               ? file.absolutePath()
                               : QDir::homePath();
    auto* dialog = new QFileDialog(parent, title, folder, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Just the name is passed, so the suggestion survives even when its folder was replaced by the
    // home folder.
    dialog->selectFile(file.fileName());
    openDialog(dialog, std::move(done));
}

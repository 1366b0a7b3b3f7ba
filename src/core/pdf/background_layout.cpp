/*
 * Runs a layout job on a worker thread while a local event loop keeps the windows responsive, and
 * shows a progress dialog if the job outlasts the delay. The shared LayoutProgress carries page
 * counts from the worker to the dialog and the cancel flag the other way. The worker's end quits
 * the loop. Result, error and cancelled state are plain shared values without a lock, so they are
 * read only after the worker has finished.
 */
#include "background_layout.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace printing {

namespace {

// In milliseconds; zero or less shows the dialog at once.
int g_delay = 500;

// A positive toWrite marks the writing stage: 3 written of 12 reads "Writing the pages: 3 of 12
// done". Relaxed loads are enough for counts that are merely displayed.
QString progressText(const LayoutProgress& p) {
    const int toWrite = p.toWrite.load(std::memory_order_relaxed);
    if (toWrite > 0)
        return QStringLiteral("Writing the pages: %1 of %2 done")
            .arg(p.written.load(std::memory_order_relaxed))
            .arg(toWrite);
    return QStringLiteral("Laying out the pages: %1 done").arg(p.laidOut.load(std::memory_order_relaxed));
}

}  // namespace

int progressDelay() { return g_delay; }
void setProgressDelay(int ms) { g_delay = ms; }

std::optional<QByteArray> layOutBesideTheLoop(QWidget* parent, const LayoutJob& job) {
    // Shared with the worker, which may outlive this call only while it is
    // waited for below.
    auto progress = std::make_shared<LayoutProgress>();
    auto result = std::make_shared<QByteArray>();
    auto error = std::make_shared<std::exception_ptr>();
    auto cancelled = std::make_shared<bool>(false);

    // No exception may leave the thread's function, as that would end the program. Errors are
    // stored here and thrown again on the calling thread.
    std::unique_ptr<QThread> worker(QThread::create([job, progress, result, error, cancelled] {
        try {
            *result = job(*progress);
        } catch (const LayoutCancelled&) {
            *cancelled = true;
        } catch (...) {
            *error = std::current_exception();
        }
    }));

    QEventLoop loop;
    // Queued, so that the quit of a very quick job waits in this thread's event queue until exec()
    // runs; a quit before exec() would be lost.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    // The loop delivers events, so the parent may be destroyed meanwhile, and the dialog with it.
    // Both are held by guarded pointers.
    QPointer<QWidget> owner(parent);
    QPointer<QProgressDialog> dialog;
    QTimer show;
    show.setSingleShot(true);
    QTimer update;
    const auto showDialog = [&] {
        dialog = new QProgressDialog(owner);
        dialog->setObjectName(QStringLiteral("print.progress"));
        dialog->setWindowTitle(QStringLiteral("Print / PDF"));
        dialog->setWindowModality(Qt::WindowModal);
        // Otherwise the dialog would reset and hide itself on reaching its maximum, with the
        // worker perhaps still running.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        // An empty range shows a busy bar until the number of pages to write is known.
        dialog->setRange(0, 0);
        dialog->setLabelText(progressText(*progress));
        dialog->setCancelButtonText(QStringLiteral("Cancel"));
        // Cancelling only raises the flag. The loop runs on until the job notices it and ends.
        QObject::connect(dialog, &QProgressDialog::canceled, &loop, [progress, &dialog] {
            progress->cancel.store(true);
            if (dialog) dialog->setLabelText(QStringLiteral("Cancelling..."));
        });
        dialog->show();
        update.start(100);
    };
    QObject::connect(&show, &QTimer::timeout, &loop, showDialog);
    QObject::connect(&update, &QTimer::timeout, &loop, [&] {
        if (!dialog || progress->cancel.load()) return;
        if (dialog->wasCanceled()) {
            progress->cancel.store(true);
            return;
        }
        const int toWrite = progress->toWrite.load(std::memory_order_relaxed);
        if (toWrite > 0) {
            dialog->setMaximum(toWrite);
            dialog->setValue(progress->written.load(std::memory_order_relaxed));
        }
        dialog->setLabelText(progressText(*progress));
    });

    QApplication::setOverrideCursor(Qt::BusyCursor);
    worker->start();
    if (g_delay > 0) show.start(g_delay);
    else showDialog();
    loop.exec();
    if (!worker->isFinished()) {
        // The event loop was told to end (the program is closing): stop the
        // layout and wait for it.
        progress->cancel.store(true);
        worker->wait();
        *cancelled = true;
    }
    show.stop();
    update.stop();
    QApplication::restoreOverrideCursor();
    if (dialog) {
        if (dialog->wasCanceled()) progress->cancel.store(true);
        dialog->hide();
        delete dialog;
    }
    // An error comes before a cancel, so a failure is reported even if the user cancelled too.
    if (*error) std::rethrow_exception(*error);
    // A cancel that came after the job had completed still discards the result.
    if (*cancelled || progress->cancel.load()) return std::nullopt;
    return *result;
}

}  // namespace printing

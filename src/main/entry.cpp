#include "entry.h"

#include "core/app.h"
#include "core/close_guard.h"
#include "core/form.h"
#include "core/format.h"
#include "core/theme.h"
#include "data/backup.h"
#include "data/owner_folders.h"
#include "data/sync_service.h"
#include "entry_api.h"
#include "platform/known_folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>
#include <memory>

QWidget* makeStartupErrorPage(const QString& errorLine, std::function<QString()> setAside) {
    auto* page = new QWidget;
    page->setObjectName("startupErrorPage");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* label = new QLabel(page);
    label->setObjectName("startupError");
    // The error's text may quote paths and data: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(QStringLiteral("Database could not be opened.\n") + errorLine);
    layout->addWidget(label);
    if (setAside) {
        auto* note = new QLabel(QStringLiteral("Set the file aside to start without it: it is kept unchanged under "
                                               "another name in its folder, and the set-up page can then restore a "
                                               "backup."),
                                page);
        note->setObjectName("startupError.note");
        note->setTextFormat(Qt::PlainText);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        theme::setTextColor(note, theme::colors().muted);
        layout->addSpacing(12);
        layout->addWidget(note);
        auto* button = makeButton(QStringLiteral("Set This File Aside"), ButtonKind::outlined, page);
        button->setObjectName("startupError.setAside");
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        row->addStretch(1);
        layout->addLayout(row);
        QObject::connect(button, &QPushButton::clicked, page, [note, setAside = std::move(setAside)] {
            const QString refused = setAside();
            if (refused.isEmpty()) return;  // the page is gone: the start-up went on
            note->setText(refused);
            theme::setTextColor(note, theme::colors().error);
        });
        button->setFocus();
    }
    layout->addStretch(1);
    return page;
}

QString setAsideName(const QString& dbPath, const QDateTime& at) {
    return dbPath + QStringLiteral(".set-aside-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QWidget* makePreparingPage() {
    auto* page = new QWidget;
    page->setObjectName("preparingPage");
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Preparing..."), page);
    label->setObjectName("preparing");
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

void setWindowContent(QWidget* window, QWidget* content) {
    auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
    if (!layout) {
        delete window->layout();
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    layout->addWidget(content);
    content->show();
}

namespace {

// Starts the backup and sync services, in that order, after the first paint
// of the root view (or after a few seconds if it never paints, as for a
// window that stays hidden). With LOOMDESK_TRACE set, that paint is said on
// standard error ("loomdesk: first usable frame"): the first frame the user
// can work in, after any "Preparing..." (benchmarks wait for it).
class StartAfterFirstFrame : public QObject {
public:
    StartAfterFirstFrame(App* app, QWidget* root) : QObject(root), app_(app) {
        root->installEventFilter(this);
        QTimer::singleShot(3000, this, &StartAfterFirstFrame::start);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] {
                if (!qEnvironmentVariableIsEmpty("LOOMDESK_TRACE")) {
                    std::fprintf(stderr, "loomdesk: first usable frame\n");
                    std::fflush(stderr);
                }
                start();
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void start() {
        if (started_ || !app_) return;
        started_ = true;
        parent()->removeEventFilter(this);
        app_->backup().start();
        app_->sync().start();
        deleteLater();
    }

    QPointer<App> app_;
    bool painted_ = false;
    bool started_ = false;
};

void startServicesAfterFirstFrame(App* app, QWidget* root) { new StartAfterFirstFrame(app, root); }

}  // namespace

namespace {

// Steps 5 to 9 of the start-up, once the database is open and ready.
void finishStart(StartResult& result, QWidget* window, std::unique_ptr<AppDb> db, const QString& documents,
                 QObject* appParent, RootPages pages, FileDialogs* dialogs, PrintPlatform* printing) {
    // 5. The default backup folder; the backup service makes it when it
    //    first writes.
    const QString backupDir = QDir(documents).filePath(QString::fromLatin1(backupFolderName));
    // 6. The application state.
    result.app = new App(std::move(db), backupDir, appParent);
    result.app->setPlatform(dialogs, printing);
    // 7. The root view as the window's whole content.
    result.root = new LoomdeskApp(*result.app, std::move(pages));
    setWindowContent(window, result.root);
    // Closing the window asks before it drops unsaved input.
    CloseGuard::install(*result.app, window);
    // 8. Backup service: the hourly timer and one automatic backup;
    // 9. sync service: the 60-second timer and one attempt. Both run
    //    once the root view has painted its first frame: the first
    //    automatic backup copies the whole file on this thread, which on
    //    years of data takes many seconds, and the window must not wait
    //    for it. Neither start throws.
    startServicesAfterFirstFrame(result.app, result.root);
}

void showStartError(StartResult& result, QWidget* window, std::exception_ptr error,
                    std::function<QString()> setAside = {}) {
    result.root = nullptr;
    result.error = errorText(error);
    setWindowContent(window, makeStartupErrorPage(result.error, std::move(setAside)));
}

// Renames the data file (with its write-ahead log and index, which keep
// their pairing under the new name) out of the way. Empty when done, else
// the sentence why not.
QString moveAside(const QString& dbPath) {
    const QString aside = setAsideName(dbPath, QDateTime::currentDateTime());
    if (QFileInfo::exists(aside) || (!QFile::rename(dbPath, aside) && !QDir().rename(dbPath, aside)))
        return QStringLiteral("The file could not be set aside (") + QDir::toNativeSeparators(dbPath) +
               QStringLiteral("). Check that its folder can be written to.");
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString part = dbPath + QLatin1String(suffix);
        if (QFileInfo::exists(part)) QFile::rename(part, aside + QLatin1String(suffix));
    }
    return {};
}

// What the error page offers when the data file is there but cannot be
// used: set it aside and start again without it.
std::function<QString()> setAsideAndRestart(const QString& dbPath, QWidget* window, const KnownFolders& folders,
                                         QObject* appParent, const RootPages& pages, FileDialogs* dialogs,
                                         PrintPlatform* printing) {
    if (dbPath.isEmpty() || !QFileInfo::exists(dbPath)) return {};
    // The folders as they were read for this start (the caller's object may
    // not outlive the page).
    const auto found = std::make_shared<FixedKnownFolders>(folders.appData(), folders.documents());
    return [=] {
        const KnownFolders& folders = *found;
        const QString refused = moveAside(dbPath);
        if (refused.isEmpty()) startApp(window, folders, appParent, pages, dialogs, printing);
        return refused;
    };
}

// Builds the balance tables of a database that lacks them on a thread of
// its own (nothing else touches the connection meanwhile), then finishes
// the start-up on the window's thread. Lives as long as the window.
class Preparer : public QObject {
public:
    Preparer(QWidget* window, std::unique_ptr<AppDb> db, QString documents, QObject* appParent, RootPages pages,
             FileDialogs* dialogs, PrintPlatform* printing, std::function<QString()> setAside)
        : QObject(window), window_(window), db_(std::move(db)), documents_(std::move(documents)),
          appParent_(appParent), pages_(std::move(pages)), dialogs_(dialogs), printing_(printing),
          setAside_(std::move(setAside)) {
        AppDb* connection = db_.get();
        thread_ = QThread::create([this, connection] {
            try {
                connection->buildBalances();
            } catch (...) {
                error_ = std::current_exception();
            }
        });
        connect(thread_, &QThread::finished, this, &Preparer::finish);
        thread_->start();
    }
    ~Preparer() override {
        thread_->wait();
        delete thread_;
    }

private:
    void finish() {
        StartResult result;
        if (error_) {
            // The file goes out of this connection's hands before it can be
            // set aside.
            db_.reset();
            showStartError(result, window_, error_, setAside_);
        } else {
            try {
                finishStart(result, window_, std::move(db_), documents_, appParent_, std::move(pages_), dialogs_,
                            printing_);
            } catch (...) {
                showStartError(result, window_, std::current_exception());
            }
        }
        deleteLater();
    }

    QWidget* window_;
    std::unique_ptr<AppDb> db_;
    QString documents_;
    QObject* appParent_;
    RootPages pages_;
    FileDialogs* dialogs_;
    PrintPlatform* printing_;
    std::function<QString()> setAside_;
    QThread* thread_ = nullptr;
    std::exception_ptr error_;
};

}  // namespace

StartResult startApp(QWidget* window, const KnownFolders& folders, QObject* appParent,
                     RootPages pages, FileDialogs* dialogs, PrintPlatform* printing) {
    // 1. The toolkit: English (United States) for every number and date,
    //    and the application's look.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(*gui);

    StartResult result;
    QString dbPath;
    const RootPages again = pages;
    try {
        // 2. The application-data folder, made with its parents if missing.
        const QString dataDir = folders.appData();
        ensureFolder(dataDir);
        // 3. The documents folder; not made here.
        const QString documents = folders.documents();
        checkFolderUsable(documents, QStringLiteral("documents"));
        // 4. The database. A file that lacks the balance tables (made by an
        //    older version) gets them first: on years of history that takes
        //    seconds, so the window shows "Preparing..." meanwhile.
        dbPath = QDir(dataDir).filePath(QString::fromLatin1(databaseFileName));
        std::unique_ptr<AppDb> db = AppDb::open(dbPath, AppDb::Balances::later);
        if (db->needsBalances()) {
            setWindowContent(window, makePreparingPage());
            new Preparer(window, std::move(db), documents, appParent, std::move(pages), dialogs, printing,
                         setAsideAndRestart(dbPath, window, folders, appParent, again, dialogs, printing));
            result.preparing = true;
            return result;
        }
        finishStart(result, window, std::move(db), documents, appParent, std::move(pages), dialogs, printing);
    } catch (...) {
        // Once the App is made the file opened; a later step's failure is
        // not the file's.
        showStartError(result, window, std::current_exception(),
                       result.app ? std::function<QString()>()
                                  : setAsideAndRestart(dbPath, window, folders, appParent, again, dialogs, printing));
    }
    return result;
}

extern "C" Q_DECL_EXPORT int loomdeskAppMain(const HostServices* services) {
    if (!services || !services->window) return 1;
    static const SystemKnownFolders folders;
    // The App lives as long as the process: it goes with the application
    // object, after the window and its pages.
    startApp(services->window, folders, QCoreApplication::instance(), appPages(),
             services->fileDialogs, services->printing);
    return 0;
}

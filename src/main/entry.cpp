#include "entry.h"

#include "core/app.h"
#include "core/format.h"
#include "core/theme.h"
#include "data/backup.h"
#include "data/sync_service.h"
#include "entry_api.h"
#include "platform/known_folders.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <memory>

QWidget* makeStartupErrorPage(const QString& errorLine) {
    auto* page = new QWidget;
    page->setObjectName("startupErrorPage");
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(page);
    label->setObjectName("startupError");
    // The error's text may quote paths and data: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(QStringLiteral("Database could not be opened.\n") + errorLine);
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

StartResult startApp(QWidget* window, const KnownFolders& folders, QObject* appParent,
                     RootPages pages, FileDialogs* dialogs, PrintPlatform* printing) {
    // 1. The toolkit: English (United States) for every number and date,
    //    and the application's look.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(*gui);

    StartResult result;
    try {
        // 2. The application-data folder, made with its parents if missing.
        const QString dataDir = folders.appData();
        ensureFolder(dataDir);
        // 3. The documents folder; not made here.
        const QString documents = folders.documents();
        checkFolderUsable(documents, QStringLiteral("documents"));
        // 4. The database.
        std::unique_ptr<AppDb> db =
            AppDb::open(QDir(dataDir).filePath(QString::fromLatin1(databaseFileName)));
        // 5. The default backup folder; the backup service makes it when it
        //    first writes.
        const QString backupDir = QDir(documents).filePath(QString::fromLatin1(backupFolderName));
        // 6. The application state.
        result.app = new App(std::move(db), backupDir, appParent);
        result.app->setPlatform(dialogs, printing);
        // 7. The root view as the window's whole content.
        result.root = new LoomdeskApp(*result.app, std::move(pages));
        setWindowContent(window, result.root);
        // 8. Backup service: the hourly timer and one automatic backup now.
        result.app->backup().start();
        // 9. Sync service: the 60-second timer and one attempt now.
        result.app->sync().start();
    } catch (...) {
        result.root = nullptr;
        result.error = errorText(std::current_exception());
        setWindowContent(window, makeStartupErrorPage(result.error));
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

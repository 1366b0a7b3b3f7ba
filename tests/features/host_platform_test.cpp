// The host's stand-ins for the desktop: the named mutex, finding and raising
// the running window, the title bar's light or dark setting, folders.
#include "data/owner_folders.h"
#include "platform/file_dialogs.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "platform/title_bar.h"
#include "platform/window_activation.h"
#include "platform/window_place.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

TEST(NamedMutexTest, FirstTakesItLaterOnesFindItUntilItIsGone) {
    QTemporaryDir dir;
    auto first = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    EXPECT_EQ(first->state(), NamedMutex::State::created);
    auto second = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    EXPECT_EQ(second->state(), NamedMutex::State::alreadyExists);
    auto otherName = NamedMutex::create("SomethingElse", dir.path());
    EXPECT_EQ(otherName->state(), NamedMutex::State::created);

    first.reset();
    second.reset();
    auto third = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    EXPECT_EQ(third->state(), NamedMutex::State::created);
}

TEST(NamedMutexTest, UnusableFolderFailsRatherThanClaimingAnotherCopy) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("run"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(NamedMutex::create("VelmoraLoomdeskHost", dir.filePath("run"))->state(),
              NamedMutex::State::failed);
    EXPECT_EQ(NamedMutex::create("a/b", dir.path())->state(), NamedMutex::State::failed);
}

// A later copy's look-up runs on a thread of its own while this thread
// serves it, as the first copy's event loop would.
FindResult lookUpFromAnotherThread(const NamedMutex& mutex, const QString& cls,
                                   const QString& title) {
    std::atomic<int> result{-1};
    std::unique_ptr<QThread> t(QThread::create([&] {
        result = static_cast<int>(findAndRaiseRunning(mutex, cls, title, 10000));
    }));
    t->start();
    const QDeadlineTimer deadline(30000);
    while (!t->isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t->wait(5);
    }
    EXPECT_TRUE(t->wait(30000));
    return static_cast<FindResult>(result.load());
}

TEST(WindowFinderTest, RaisesTheWindowOfThatClassAndTitleOnly) {
    QTemporaryDir dir;
    auto mutex = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    ASSERT_EQ(mutex->state(), NamedMutex::State::created);

    QWidget other;
    other.setWindowTitle("Velmora Loomdesk");  // right title, no class
    QWidget window;
    window.setWindowTitle("Velmora Loomdesk");
    setWindowClass(&window, "RUNNER_WIN32_WINDOW");
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    // Nobody listens yet: the first copy has not made its window.
    EXPECT_EQ(lookUpFromAnotherThread(*mutex, "RUNNER_WIN32_WINDOW", "Velmora Loomdesk"),
              FindResult::noAnswer);

    WindowFinderServer server;
    ASSERT_TRUE(server.listen(*mutex));
    QWidget* raised = nullptr;
    QObject::connect(&server, &WindowFinderServer::raised, [&](QWidget* w) { raised = w; });

    EXPECT_EQ(lookUpFromAnotherThread(*mutex, "RUNNER_WIN32_WINDOW", "Other Title"),
              FindResult::notFound);
    EXPECT_EQ(raised, nullptr);
    EXPECT_TRUE(window.isMinimized());

    EXPECT_EQ(lookUpFromAnotherThread(*mutex, "RUNNER_WIN32_WINDOW", "Velmora Loomdesk"),
              FindResult::raised);
    EXPECT_EQ(raised, &window);
    EXPECT_FALSE(window.isMinimized());
}

// The window is behind another and a modal dialog is up in it: the dialog,
// the one that takes input, gets the focus, and the later copy's token
// reaches the first.
TEST(WindowFinderTest, AModalDialogTakesTheFocusWhenTheWindowIsRaised) {
    QTemporaryDir dir;
    auto mutex = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    QWidget window;
    window.setWindowTitle("Velmora Loomdesk");
    setWindowClass(&window, "RUNNER_WIN32_WINDOW");
    window.show();
    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->setWindowTitle("Restore Backup");
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    QWidget other;
    other.setWindowTitle("Another program");
    other.show();
    other.activateWindow();
    const auto settle = [] {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    ASSERT_TRUE(other.isActiveWindow());

    WindowFinderServer server;
    ASSERT_TRUE(server.listen(*mutex));
    QString handed;
    QObject::connect(&server, &WindowFinderServer::raised,
                     [&](QWidget*, const QString& activation) { handed = activation; });
    std::atomic<int> result{-1};
    std::unique_ptr<QThread> t(QThread::create([&] {
        result = static_cast<int>(
            findAndRaiseRunning(*mutex, "RUNNER_WIN32_WINDOW", "Velmora Loomdesk", 10000, "launcher_TIME77"));
    }));
    t->start();
    const QDeadlineTimer deadline(30000);
    while (!t->isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t->wait(5);
    }
    ASSERT_TRUE(t->wait(30000));
    settle();
    EXPECT_EQ(static_cast<FindResult>(result.load()), FindResult::raised);
    EXPECT_EQ(handed, "launcher_TIME77");
    EXPECT_TRUE(dialog->isActiveWindow());
    EXPECT_FALSE(other.isActiveWindow());
}

TEST(WindowActivationTest, TheUsersTimeIsReadFromAStartupId) {
    const struct {
        const char* id;
        quint32 time;
    } cases[] = {
        {"launcher-1_TIME4242", 4242},
        {"kde/12345-0-host_TIME4294967295", 4294967295u},
        {"x_TIME4294967296", 0},  // beyond the 32 bits of an X time
        {"no-time-here", 0},
        {"_TIME12x", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(startupIdTime(c.id), c.time) << c.id;
}

TEST(WindowFinderTest, OnlyTheHolderOfTheMutexListens) {
    QTemporaryDir dir;
    auto first = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    auto second = NamedMutex::create("VelmoraLoomdeskHost", dir.path());
    WindowFinderServer server;
    EXPECT_FALSE(server.listen(*second));
    // A socket file left behind by a copy that died does not stop the next.
    QFile stale(first->socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(server.listen(*first));
}

class FakeAppearance : public DesktopAppearance {
public:
    std::optional<bool> prefersDark() const override { return value; }
    void set(std::optional<bool> v) {
        value = v;
        emit changed();
    }
    std::optional<bool> value;
};

TEST(TitleBarTest, FollowsTheDesktopWhereItTellsAndKeepsItOtherwise) {
    FakeAppearance desktop;
    QWidget window;
    followDesktopAppearance(&window, &desktop);
    EXPECT_EQ(titleBarDark(&window), std::nullopt) << "unknown leaves the default";
    desktop.set(true);
    EXPECT_EQ(titleBarDark(&window), std::optional<bool>(true));
    desktop.set(false);
    EXPECT_EQ(titleBarDark(&window), std::optional<bool>(false));
    desktop.set(std::nullopt);
    EXPECT_EQ(titleBarDark(&window), std::optional<bool>(false)) << "unknown changes nothing";
}

TEST(TitleBarTest, PortalColourSchemeValues) {
    const struct {
        std::optional<uint> value;
        std::optional<bool> dark;
    } cases[] = {{std::nullopt, std::nullopt}, {0u, std::nullopt}, {1u, true}, {2u, false}, {7u, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(PortalAppearance::fromColorScheme(c.value), c.dark) << c.value.value_or(99);
}

// The window and its frame fit inside the available area: moved in first,
// shrunk only where the area is smaller.
TEST(WindowPlaceTest, AWindowIsFittedIntoTheAvailableArea) {
    const QRect area(0, 0, 1280, 688);  // a 1280 x 720 screen less a panel of 32
    const QMargins frame(4, 32, 4, 4);
    const struct {
        QRect wanted;
        QRect fitted;
    } cases[] = {
        {{10, 10, 800, 500}, {10, 32, 800, 500}},     // the title bar moves onto the screen
        {{10, 10, 1280, 720}, {4, 32, 1272, 652}},    // too large: as large as the area
        {{900, 400, 800, 500}, {476, 184, 800, 500}},  // moved in from the edge, not shrunk
        {{-300, 50, 600, 400}, {4, 50, 600, 400}},
    };
    for (const auto& c : cases) EXPECT_EQ(fitInto(c.wanted, area, frame), c.fitted) << c.wanted.x();
}

// What the window was at the last start comes back: its place and size,
// and its maximized state with the size it goes back to.
TEST(WindowPlaceTest, ThePlaceSizeAndMaximizedStateComeBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath("config/Velmora/window.ini");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QWidget w;
        WindowPlaceKeeper keeper(&w, WindowPlaceStore(file));
        EXPECT_FALSE(keeper.place(QPoint(10, 10), QSize(1280, 720)));
        EXPECT_TRUE(screen.contains(w.geometry())) << "the first start overhangs the screen";
        w.show();
        QCoreApplication::processEvents();
        w.setGeometry(50, 60, 600, 400);
        QCoreApplication::processEvents();
        w.close();  // as the user closes it
    }
    QRect kept;
    {
        QWidget w;
        WindowPlaceKeeper keeper(&w, WindowPlaceStore(file));
        EXPECT_FALSE(keeper.place(QPoint(10, 10), QSize(1280, 720)));
        EXPECT_EQ(w.geometry(), QRect(50, 60, 600, 400));
        kept = w.geometry();
        w.showMaximized();
        QCoreApplication::processEvents();
        w.close();
    }
    {
        QWidget w;
        WindowPlaceKeeper keeper(&w, WindowPlaceStore(file));
        EXPECT_TRUE(keeper.place(QPoint(10, 10), QSize(1280, 720)));
        EXPECT_EQ(w.geometry(), kept) << "the size it goes back to from maximized";
    }
    // A place on a screen that is gone gives the default place.
    ASSERT_TRUE(WindowPlaceStore(file).save(WindowPlace{QRect(9000, 9000, 600, 400), false}));
    QWidget w;
    WindowPlaceKeeper keeper(&w, WindowPlaceStore(file));
    EXPECT_FALSE(keeper.place(QPoint(10, 10), QSize(300, 200)));
    EXPECT_EQ(w.geometry(), QRect(10, 10, 300, 200));
}

// The program's working folder, where the print dialog proposes its file:
// the documents folder, or home when there is none, never the program's own.
TEST(KnownFoldersTest, TheProgramWorksInTheDocumentsFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Documents"));
    EXPECT_EQ(workingFolder(FixedKnownFolders(dir.filePath("data"), dir.filePath("Documents"))),
              dir.filePath("Documents"));
    EXPECT_EQ(workingFolder(FixedKnownFolders(dir.filePath("data"), dir.filePath("missing"))), QDir::homePath());
}

TEST(KnownFoldersTest, EnsureFolderMakesMissingOnesAndRefusesFiles) {
    QTemporaryDir dir;
    const QString nested = dir.filePath("a/b/c");
    ensureFolder(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    // Every folder it made is the owner's only: the database inside holds the server token.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const char* made : {"a", "a/b", "a/b/c"}) {
        const auto perms = QFileInfo(dir.filePath(made)).permissions();
        EXPECT_EQ(perms & (ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                  ownerOnly) << made;
    }
    EXPECT_NO_THROW(ensureFolder(nested));

    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(ensureFolder(dir.filePath("file")), std::runtime_error);
    EXPECT_THROW(ensureFolder(dir.filePath("file/below")), std::runtime_error);
    EXPECT_THROW(ensureFolder(QString()), std::runtime_error);
    EXPECT_TRUE(QFileInfo(dir.filePath("file")).isFile());

    EXPECT_NO_THROW(checkFolderUsable(dir.filePath("not/yet"), "documents"));
    EXPECT_NO_THROW(checkFolderUsable(nested, "documents"));
    EXPECT_THROW(checkFolderUsable(dir.filePath("file"), "documents"), std::runtime_error);
}

// The dialogs answer later, once; a parent that goes away takes its dialog
// with it and nobody is called back.
TEST(FileDialogsTest, AnswerOnceWithTheChoiceOrNone) {
    QTemporaryDir dir;
    QFile backup(dir.filePath("Velmora_auto_2026-01-02.db"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.close();
    QtFileDialogs dialogs;
    QWidget parent;
    QList<std::optional<QString>> answers;
    auto record = [&](std::optional<QString> chosen) { answers << chosen; };
    auto openDialog = [&] { return parent.findChild<QFileDialog*>(); };

    dialogs.openFile(&parent, "Restore", dir.path(), "Backups (*.db)", record);
    QPointer<QFileDialog> d = openDialog();
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(QDir(d->directory()).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(answers.isEmpty()) << "answered before the user chose";
    d->setDirectory(dir.path());
    d->selectFile(backup.fileName());
    static_cast<QDialog*>(d.data())->accept();  // as the Open button does
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], std::optional<QString>(backup.fileName()));

    // A suggested path opens in its folder with its name and the filter.
    dialogs.saveFile(&parent, "Backup", dir.filePath("copy.db"), "Velmora backup (*.db)", record);
    d = openDialog();
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(d->nameFilters(), QStringList{"Velmora backup (*.db)"});
    EXPECT_EQ(QFileInfo(d->selectedFiles().value(0)).fileName(), "copy.db");
    d->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1], std::nullopt);

    auto* gone = new QWidget;
    dialogs.pickFolder(gone, "Folder", record);
    ASSERT_NE(gone->findChild<QFileDialog*>(), nullptr);
    delete gone;
    EXPECT_EQ(answers.size(), 2);
}

}  // namespace

// The loomdesk program itself, started as a process on the offscreen
// platform with its own home, data and runtime folders.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString hostProgram = QStringLiteral(LOOMDESK_BINARY_DIR "/bin/loomdesk");
// Captures the title, the class, the position and the size, in that order; a position may be
// negative. A line ending in "frame at 10 10; size 1280 x 720" gives 10, 10, 1280 and 720 as
// captures 3 to 6.
const QRegularExpression firstFrame(
    R"re(first frame; title "([^"]*)"; class (\S+); frame at (-?\d+) (-?\d+); size (\d+) x (\d+))re");

// One running host and what it wrote to standard error.
class Host {
public:
    // Returns without waiting for the start. A program that cannot start shows up later, when
    // waitFor finds no match or finish returns false.
    explicit Host(const QProcessEnvironment& env, const QString& program = hostProgram) {
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start(program, {});
    }
    ~Host() {
        // Reached with the program still running when a test ends or an assertion returns early.
        // Waiting after the kill lets the process end before the fixture removes the folders it
        // uses.
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(10000);
        }
    }
    // Waits, generously, until standard error has a match.
    QRegularExpressionMatch waitFor(const QRegularExpression& re, int ms = 60000) {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            // Output is collected and the whole of it searched each time, so a line that arrives
            // in two pieces still matches, and so does one written before the call.
            err_ += QString::fromUtf8(p_.readAllStandardError());
            QRegularExpressionMatch m = re.match(err_);
            if (m.hasMatch() || deadline.hasExpired() || p_.state() == QProcess::NotRunning) {
                // The process may write its last lines and exit after the read above, so what is
                // left is read once more before the final answer.
                err_ += QString::fromUtf8(p_.readAllStandardError());
                return re.match(err_);
            }
            // Waits in short steps, so the deadline and the process state are looked at again at
            // least about every 200 ms.
            p_.waitForReadyRead(200);
        }
    }
    // False when the process has not ended in time. Standard error is collected either way, so the
    // failure message can show it.
    bool finish(int ms = 60000) {
        const bool done = p_.waitForFinished(ms);
        err_ += QString::fromUtf8(p_.readAllStandardError());
        return done;
    }
    QProcess& process() { return p_; }
    const QString& err() const { return err_; }

private:
    QProcess p_;
    QString err_;
};

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(hostProgram).isExecutable())
            << "build the loomdesk target first: " << hostProgram.toStdString();
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("run"));
        // The runtime folder is made accessible to its owner alone, as XDG_RUNTIME_DIR is required
        // to be.
        QFile::setPermissions(tmp.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Own folders for each test keep the host away from the data of whoever runs it, and from
        // a copy started by another test.
        env.insert("HOME", tmp.filePath("home"));
        env.insert("XDG_DATA_HOME", tmp.filePath("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", tmp.filePath("home/.config"));
        env.insert("XDG_RUNTIME_DIR", tmp.filePath("run"));
        env.insert("LOOMDESK_TRACE", "1");
        // Values inherited from the desktop running the tests would leak in: its session bus, its
        // startup id or token, and a scale that changes the frame numbers expected below.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("DESKTOP_STARTUP_ID");
        env.remove("XDG_ACTIVATION_TOKEN");
        env.remove("QT_SCALE_FACTOR");
    }
    // The offscreen platform with one screen of that size.
    QString screenOf(int width, int height) {
        // The size is part of the name, so screens of different sizes in one test do not overwrite
        // each other's file.
        const QString file = tmp.filePath(QStringLiteral("screen-%1x%2.json").arg(width).arg(height));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << file.toStdString();
        // With 96 dpi and a ratio of 1 the screen adds no scaling of its own; only QT_SCALE_FACTOR
        // changes the numbers.
        f.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,)"
                               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
        return QStringLiteral("offscreen:configfile=") + file;
    }
    QTemporaryDir tmp;
    QProcessEnvironment env;
};

TEST_F(HostProcessTest, SecondCopyRaisesTheFirstAndExitsWithZero) {
    Host first(env);
    // The second copy may start only when the first has its window; before that there would be
    // nothing to raise.
    ASSERT_TRUE(first.waitFor(firstFrame).hasMatch()) << first.err().toStdString();
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("home/.local/share/Velmora/loomdesk/VelmoraLoomdesk.db")));

    // Started as a desktop starts it, with the id of the user's action,
    // which the first copy takes to bring its window forward with the focus.
    QProcessEnvironment launched = env;
    launched.remove("XDG_ACTIVATION_TOKEN");
    launched.insert("DESKTOP_STARTUP_ID", "launcher-1_TIME4242");
    Host second(launched);
    ASSERT_TRUE(second.finish()) << second.err().toStdString();
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.err().contains("its window was raised")) << second.err().toStdString();
    // Exit code 0 alone would not tell a copy that gave way from one that opened a window and
    // closed it.
    EXPECT_FALSE(firstFrame.match(second.err()).hasMatch()) << "the second copy opened a window";

    // The id is the one given to the second process, so finding it in the first one's output shows
    // that it was passed between them.
    EXPECT_TRUE(first.waitFor(QRegularExpression(
                                  R"re(raised by another copy; activation "launcher-1_TIME4242"; active window "Velmora Loomdesk")re"))
                    .hasMatch())
        << first.err().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(HostProcessTest, WindowTitlePlaceAndSizeFollowTheScale) {
    // The reported frame is in device pixels, so scale 2 doubles place and size alike: 10 becomes
    // 20 and 1280 x 720 becomes 2560 x 1440. That ends at 2580 x 1460, well inside the 3840 x 2160
    // screen, so nothing is moved or shrunk.
    const struct {
        const char* scale;
        int x, y, width, height;
    } cases[] = {{"1", 10, 10, 1280, 720}, {"2", 20, 20, 2560, 1440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        QProcessEnvironment e = env;
        e.insert("QT_QPA_PLATFORM", screenOf(3840, 2160));  // room for both
        e.insert("QT_SCALE_FACTOR", c.scale);
        Host host(e);
        const QRegularExpressionMatch m = host.waitFor(firstFrame);
        ASSERT_TRUE(m.hasMatch()) << host.err().toStdString();
        EXPECT_EQ(m.captured(1), "Velmora Loomdesk");
        EXPECT_EQ(m.captured(2), "RUNNER_WIN32_WINDOW");
        EXPECT_EQ(m.captured(3).toInt(), c.x);
        EXPECT_EQ(m.captured(4).toInt(), c.y);
        EXPECT_EQ(m.captured(5).toInt(), c.width);
        EXPECT_EQ(m.captured(6).toInt(), c.height);
    }
}

// On a screen smaller than the default size the window opens inside it;
// where the user left it at the last start it opens there again.
TEST_F(HostProcessTest, TheWindowOpensInsideTheScreenAndWhereItWasLeft) {
    QProcessEnvironment e = env;
    // The default window of 1280 x 720 at 10, 10 would reach to 1290 x 730 and overhang this
    // screen.
    e.insert("QT_QPA_PLATFORM", screenOf(1280, 720));
    {
        Host host(e);
        const QRegularExpressionMatch m = host.waitFor(firstFrame);
        ASSERT_TRUE(m.hasMatch()) << host.err().toStdString();
        const QRect frame(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                                            << "x" << frame.height();
    }
    QDir().mkpath(tmp.filePath("home/.config/Velmora"));
    QFile kept(tmp.filePath("home/.config/Velmora/window.ini"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // The form in which QSettings writes a QRect to an INI file: x, y, width, height. The window
    // ends at 1000 x 640, inside the screen, so it must come back unchanged.
    kept.write("[window]\nnormal=@Rect(100 80 900 560)\nmaximized=false\n");
    kept.close();
    Host host(e);
    const QRegularExpressionMatch m = host.waitFor(firstFrame);
    ASSERT_TRUE(m.hasMatch()) << host.err().toStdString();
    EXPECT_EQ(m.captured(3).toInt(), 100);
    EXPECT_EQ(m.captured(4).toInt(), 80);
    EXPECT_EQ(m.captured(5).toInt(), 900);
    EXPECT_EQ(m.captured(6).toInt(), 560);
}

// No window or no view: exit code 1, and never a frame.
TEST_F(HostProcessTest, NoWindowOrNoApplicationModuleExitsWithOne) {
    // A host without data/app.so beside it.
    const QString lonely = tmp.filePath("bin/loomdesk");
    QDir().mkpath(tmp.filePath("bin"));
    // The copy keeps the permissions of the original and can be started, but its folder holds
    // nothing else.
    ASSERT_TRUE(QFile::copy(hostProgram, lonely));
    QProcessEnvironment noDisplay = env;
    noDisplay.insert("QT_QPA_PLATFORM", "no-such-platform");
    const struct {
        const char* name;
        QString program;
        QProcessEnvironment env;
        const char* says;
    } cases[] = {
        {"no application module", lonely, env, "Failed to create view controller."},
        {"no window system", hostProgram, noDisplay, "no-such-platform"},
    };
    // Both hosts must end by themselves. NormalExit sets an exit with code 1 apart from a crash,
    // and the expected text shows that it failed for the reason meant.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.env, c.program);
        ASSERT_TRUE(host.finish()) << host.err().toStdString();
        EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.process().exitCode(), 1);
        EXPECT_TRUE(host.err().contains(c.says)) << host.err().toStdString();
        EXPECT_FALSE(firstFrame.match(host.err()).hasMatch());
    }
}

}  // namespace

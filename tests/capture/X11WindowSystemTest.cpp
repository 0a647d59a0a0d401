#include "FakeSessionServices.h"
#include "X11TestClientProcess.h"
#include "X11TestDesktop.h"

#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/ProcessName.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// The fake services answer from a thread of their own, which a loaded machine may hold up
// far longer than a desktop's own services take.
constexpr int fakeServiceTimeoutMs = 5000;

QString display()
{
    return qEnvironmentVariable("DISPLAY");
}

// Names from a fixture applications folder only, and no session services unless given.
X11WindowSystem::Services fixtureServices(const QStringList& applicationFolders = {},
    std::shared_ptr<SessionBusReadings> session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {}))
{
    return { std::make_shared<ApplicationNamer>(DesktopEntryIndex(applicationFolders)), std::move(session) };
}

// Windows of this test process are the program's own only where a test says so.
X11WindowSystem::Environment environment(bool isWayland = false, qint64 ownProcess = 0)
{
    return { display(), isWayland, ownProcess };
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

struct SessionCase {
    const char* name;
    X11WindowSystem::Environment environment;
    CaptureSessionProblem expected;
};

TEST(X11WindowSystemTest, SessionsWithoutX11AreNamedNotSampled)
{
    const std::vector<SessionCase> cases {
        { "no display", { QString(), false, 0 }, CaptureSessionProblem::noDisplay },
        { "wayland without X server", { QString(), true, 0 }, CaptureSessionProblem::waylandWindowUnreadable },
        { "display that does not answer", { QStringLiteral(":9876"), false, 0 },
            CaptureSessionProblem::displayUnreachable },
    };
    for (const SessionCase& c : cases) {
        LinuxActivitySampler sampler(c.environment, {}, fixtureServices());
        ActivityWindowSystem& windowSystem = sampler.windowSystem();
        const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 120, false);
        ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(sample)) << c.name;
        EXPECT_EQ(std::get<CaptureSessionProblem>(sample), c.expected) << c.name;
        EXPECT_FALSE(windowSystem.frontApplication()) << c.name;
        EXPECT_EQ(windowSystem.secondsSinceLastInput(), std::nullopt) << c.name;
    }
}

TEST(X11WindowSystemTest, ReportsTheActiveWindowOfARealServer)
{
    if (display().isEmpty())
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    X11TestDesktop desktop;
    ASSERT_TRUE(desktop.isConnected());
    // A larger window of another process must not stand in for ours.
    X11TestClientProcess other({ QStringLiteral("Other window"), QStringLiteral("other"), QStringLiteral("Other") });
    ASSERT_TRUE(other.window()) << qPrintable(other.errors());
    desktop.adopt(*other.window());
    const xcb_window_t window = desktop.openWindow(QStringLiteral("账单 – Pallamo Test"), "pallamo-test", "PallamoTest");
    desktop.activate(window);

    // This process stands for the program: its windows are named as the program's own.
    LinuxActivitySampler sampler(environment(false, getpid()), {}, fixtureServices());
    ActivityWindowSystem& windowSystem = sampler.windowSystem();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A threshold no test run reaches, so the server's idle time cannot turn this into an idle sample.
    const ActivitySample first = sampler.capture(now, 1e9, true);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(first));
    const ActivitySnapshot snapshot = std::get<ActivitySnapshot>(first);

    EXPECT_EQ(snapshot.bundleId, QStringLiteral("PallamoTest"));
    EXPECT_EQ(snapshot.appName, X11WindowSystem::ownApplicationName);
    EXPECT_EQ(snapshot.processIdentifier, static_cast<qint32>(getpid()));
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("账单 – Pallamo Test"));
    EXPECT_EQ(snapshot.windowID, std::optional<quint32>(window));
    EXPECT_EQ(snapshot.identity.windowID, snapshot.windowID);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);

    const std::optional<double> idleBefore = windowSystem.secondsSinceLastInput();
    QThread::msleep(1100);
    const std::optional<double> idleAfter = windowSystem.secondsSinceLastInput();
    ASSERT_TRUE(idleBefore && idleAfter);
    EXPECT_GE(*idleAfter - *idleBefore, 1.0);

    const ActivitySample idle = sampler.capture(now, 0.5, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(idle));
    EXPECT_EQ(std::get<ActivitySnapshot>(idle).identity.eventType, CapturedActivityEventType::idle);
}

// One desktop per test, with the sampler that reads it.
class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        desktop = std::make_unique<X11TestDesktop>();
        ASSERT_TRUE(desktop->isConnected());
    }

    ActivitySnapshot sample(bool isWayland = false, bool visualContextEnabled = true)
    {
        LinuxActivitySampler sampler(environment(isWayland), {}, fixtureServices(applicationFolders));
        const ActivitySample result = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, visualContextEnabled);
        EXPECT_TRUE(std::holds_alternative<ActivitySnapshot>(result));
        return std::holds_alternative<ActivitySnapshot>(result) ? std::get<ActivitySnapshot>(result)
                                                                : ActivitySnapshot {};
    }

    static quint32 own() { return static_cast<quint32>(getpid()); }

    std::unique_ptr<X11TestDesktop> desktop;
    QStringList applicationFolders;
};

TEST_F(X11DesktopTest, WindowWithoutProcessIsNamedByItsClassAndTitledAsFocused)
{
    // A window of another machine has no process here.
    const xcb_window_t window = desktop->openWindow(QStringLiteral("Untracked"), "untracked", "Untracked");
    desktop->setText(window, "WM_CLIENT_MACHINE", "STRING", "pallamo-remote-host.invalid");
    desktop->activate(window);
    const ActivitySnapshot snapshot = sample();

    EXPECT_EQ(snapshot.appName, QStringLiteral("Untracked")) << "no process: the class stands for the name";
    EXPECT_EQ(snapshot.bundleId, QStringLiteral("Untracked"));
    EXPECT_FALSE(snapshot.processIdentifier);
    // Without a process there is no main window, so the focused window gives the title.
    EXPECT_FALSE(snapshot.windowID);
    EXPECT_FALSE(snapshot.identity.windowID);
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Untracked"));
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_source")), QStringLiteral("accessibility"));
    EXPECT_FALSE(snapshot.metadata.contains(QStringLiteral("pid"))) << "no invented process number";
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);
}

TEST_F(X11DesktopTest, WindowOfAnotherMachineNamesNoLocalProcess)
{
    const xcb_window_t window = desktop->openWindow(QStringLiteral("Remote"), "remote", "Remote");
    desktop->setText(window, "WM_CLIENT_MACHINE", "STRING", "pallamo-remote-host.invalid");
    desktop->activate(window);
    ActivitySnapshot snapshot = sample();
    EXPECT_FALSE(snapshot.processIdentifier);
    EXPECT_EQ(snapshot.appName, QStringLiteral("Remote"));

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    desktop->setText(window, "WM_CLIENT_MACHINE", "STRING", QByteArray(host) + ".example.org");
    snapshot = sample();
    EXPECT_EQ(snapshot.processIdentifier, static_cast<qint32>(getpid())) << "the local machine, fully qualified";
    desktop->setText(window, "WM_CLIENT_MACHINE", "STRING", "localhost");
    EXPECT_EQ(sample().processIdentifier, static_cast<qint32>(getpid()));
}

struct NameCase {
    const char* name;
    std::optional<QByteArray> netName; // UTF8_STRING
    std::optional<QByteArray> legacyName; // STRING, Latin-1, unless legacyType says otherwise
    std::optional<QString> expected;
    const char* legacyType = "STRING";
};

TEST_F(X11DesktopTest, TitleFromTheModernNameElseTheLegacyOne)
{
    const xcb_window_t window = desktop->openWindow(QString(), "names", "Names");
    const std::vector<NameCase> cases {
        { "modern name wins", QByteArray("Entwurf – 笔记"), QByteArray("legacy"), QStringLiteral("Entwurf – 笔记") },
        { "legacy Latin-1 name", std::nullopt, QByteArray("Caf\xe9"), QStringLiteral("Café") },
        { "blank modern name", QByteArray("  "), QByteArray("Legacy"), QStringLiteral("Legacy") },
        { "neither", std::nullopt, std::nullopt, std::nullopt },
        { "legacy compound text in Chinese", std::nullopt, QByteArray("\x1b$)A\xd5\xcb\xb5\xa5.txt - xedit"),
            QStringLiteral("账单.txt - xedit"), "COMPOUND_TEXT" },
        { "legacy UTF-8", std::nullopt, QByteArray("\xe7\xac\x94\xe8\xae\xb0"), QStringLiteral("笔记"), "UTF8_STRING" },
    };
    X11WindowSystem windowSystem(environment(), fixtureServices());
    for (const NameCase& c : cases) {
        desktop->remove(window, "_NET_WM_NAME");
        desktop->remove(window, "WM_NAME");
        if (c.netName)
            desktop->setText(window, "_NET_WM_NAME", "UTF8_STRING", *c.netName);
        if (c.legacyName)
            desktop->setText(window, "WM_NAME", c.legacyType, *c.legacyName);
        const std::optional<QString> name = windowSystem.windowName(window);
        EXPECT_EQ(name ? std::optional(name->trimmed()) : std::nullopt,
            c.expected ? std::optional(c.expected->trimmed()) : std::nullopt)
            << c.name;
    }
}

TEST_F(X11DesktopTest, FocusedWindowTitleElseTheMainWindows)
{
    const xcb_window_t focused = desktop->openWindow(QString(), "focus", "Focus", 200, 100);
    const xcb_window_t main = desktop->openWindow(QStringLiteral("Main"), "focus", "Focus", 900, 700);
    X11WindowSystem windowSystem(environment(), fixtureServices());
    FrontApplication application;
    application.focusedWindow = focused;
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(application, main), QStringLiteral("Main"));
    desktop->setText(focused, "_NET_WM_NAME", "UTF8_STRING", "Find");
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(application, main), QStringLiteral("Find"));
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(FrontApplication {}, std::nullopt), std::nullopt);
}

TEST_F(X11DesktopTest, MainWindowIsTheFocusedElseTheLargestOrdinaryVisibleOneFrontFirst)
{
    const xcb_window_t lower = desktop->openWindow(QStringLiteral("Lower"), "stack", "Stack", 600, 400);
    const xcb_window_t upper = desktop->openWindow(QStringLiteral("Upper"), "stack", "Stack", 400, 600);
    const xcb_window_t larger = desktop->openWindow(QStringLiteral("Larger"), "stack", "Stack", 900, 700);

    // Of two windows of one process (two browser windows) the focused one titles the activity,
    // however large the other and wherever it is stacked.
    desktop->activate(upper);
    desktop->stack({ upper, lower, larger });
    ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Upper"));
    EXPECT_EQ(snapshot.windowID, std::optional<quint32>(upper));
    desktop->activate(lower);
    EXPECT_EQ(sample().windowTitle, QStringLiteral("Lower"));

    // A focused dialog never titles it: the largest ordinary window does, of equal areas the one
    // nearer the front.
    const xcb_window_t find = desktop->openWindow(QStringLiteral("Find"), "stack", "Stack", 300, 200);
    desktop->setAtoms(find, "_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_DIALOG" });
    desktop->activate(find);
    EXPECT_EQ(sample().windowTitle, QStringLiteral("Larger"));
    // Without the larger one on the list:
    desktop->stack({ upper, lower, find });
    EXPECT_EQ(sample().windowTitle, QStringLiteral("Lower"));
    desktop->stack({ lower, upper, find });
    EXPECT_EQ(sample().windowTitle, QStringLiteral("Upper"));

    // Larger windows that are no ordinary visible windows never stand in for it.
    const xcb_window_t dialog = desktop->openWindow(QStringLiteral("Dialog"), "stack", "Stack", 1200, 1000);
    desktop->setAtoms(dialog, "_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_DIALOG" });
    const xcb_window_t minimized = desktop->openWindow(QStringLiteral("Minimized"), "stack", "Stack", 1200, 1000);
    desktop->setAtoms(minimized, "_NET_WM_STATE", { "_NET_WM_STATE_HIDDEN" });
    const xcb_window_t unmapped
        = desktop->openWindow(QStringLiteral("Unmapped"), "stack", "Stack", 1200, 1000, own(), false);
    const xcb_window_t dock = desktop->openWindow(QStringLiteral("Panel"), "stack", "Stack", 1200, 1000);
    desktop->setAtoms(dock, "_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_DOCK" });
    desktop->stack({ lower, upper, find, dialog, minimized, unmapped, dock });
    snapshot = sample();
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Upper"));
    EXPECT_EQ(snapshot.windowID, std::optional<quint32>(upper));
}

TEST_F(X11DesktopTest, WaylandSessionSamplesOnlyWhileAnXWindowIsActive)
{
    const xcb_window_t window = desktop->openWindow(QStringLiteral("XWayland app"), "xw", "XWayland");
    LinuxActivitySampler sampler(environment(true), {}, fixtureServices());
    desktop->clearActive();
    const ActivitySample hidden = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(hidden));
    EXPECT_EQ(std::get<CaptureSessionProblem>(hidden), CaptureSessionProblem::waylandWindowUnreadable);

    desktop->activate(window);
    const ActivitySample visible = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(visible));
    EXPECT_EQ(std::get<ActivitySnapshot>(visible).windowTitle, QStringLiteral("XWayland app"));
}

// A fixture applications folder that names the windows of the tests below.
class X11NamedDesktopTest : public X11DesktopTest {
protected:
    void SetUp() override
    {
        X11DesktopTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(folder.isValid());
        const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=/bin/true\n";
        write(folder.filePath(QStringLiteral("applications/code.desktop")),
            entry + "Name=Visual Studio Code\nStartupWMClass=Code\n");
        write(folder.filePath(QStringLiteral("applications/org.gnome.TextEditor.desktop")),
            entry + "Name=Text Editor\nName[zh_CN]=文本编辑器\n");
        write(folder.filePath(QStringLiteral("applications/org.kde.dragonplayer.desktop")),
            entry + "Name=Dragon Player\n");
        write(folder.filePath(QStringLiteral("applications/com.example.Sandboxed.desktop")),
            entry + "Name=Sandboxed Example\nName[zh_CN]=沙盒示例\n");
        write(folder.filePath(QStringLiteral("flatpak-info")), "[Application]\nname=com.example.Sandboxed\n");
        applicationFolders = { folder.filePath(QStringLiteral("applications")) };
    }

    QTemporaryDir folder;
};

struct WindowNameCase {
    const char* name;
    QByteArray instance;
    QByteArray className;
    QString expected;
};

TEST_F(X11NamedDesktopTest, WindowsAreNamedFromTheirDesktopEntries)
{
    const std::vector<WindowNameCase> cases {
        { "StartupWMClass", "code", "Code", QStringLiteral("Visual Studio Code") },
        { "desktop id", "org.gnome.TextEditor", "Org.gnome.TextEditor", QStringLiteral("文本编辑器") },
        { "reverse-DNS suffix", "dragonplayer", "dragonplayer", QStringLiteral("Dragon Player") },
        { "no entry: the class", "gimp-2.10", "Gimp-2.10", QStringLiteral("Gimp-2.10") },
    };
    for (const WindowNameCase& c : cases) {
        const xcb_window_t window = desktop->openWindow(QStringLiteral("Title"), c.instance, c.className);
        desktop->activate(window);
        const ActivitySnapshot snapshot = sample();
        EXPECT_EQ(snapshot.appName, c.expected) << c.name;
        EXPECT_EQ(snapshot.bundleId, QString::fromLatin1(c.className)) << c.name << ": the identifier stays the class";
    }
}

TEST_F(X11NamedDesktopTest, SandboxedClientIsNamedFromItsSandboxWithItsHostProcess)
{
    X11TestClientProcess client({ QStringLiteral("Inside"), QStringLiteral("sandboxed"), QStringLiteral("Sandboxed") },
        X11TestClientProcess::Sandbox::flatpakLike, folder.filePath(QStringLiteral("flatpak-info")));
    if (!client.window())
        GTEST_SKIP() << "bubblewrap cannot run here: " << qPrintable(client.errors());
    desktop->adopt(*client.window());
    desktop->activate(*client.window());
    const ActivitySnapshot snapshot = sample();

    ASSERT_TRUE(snapshot.processIdentifier);
    EXPECT_GT(*snapshot.processIdentifier, 2) << "not the number the client wrote inside its sandbox";
    EXPECT_EQ(ProcessName::of(*snapshot.processIdentifier), QStringLiteral("x11_test_client"));
    EXPECT_EQ(snapshot.appName, QStringLiteral("沙盒示例"));
    EXPECT_EQ(snapshot.bundleId, QStringLiteral("Sandboxed"));
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Inside"));
    EXPECT_EQ(snapshot.windowID, client.window()) << "its own window, found by its host process";
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_source")), QStringLiteral("core_graphics"));
}

TEST_F(X11NamedDesktopTest, ClientsOfOnePidNamespaceNumberAreNotGroupedTogether)
{
    // Both clients write the same in-namespace number; each keeps its own windows.
    X11TestClientProcess small({ QStringLiteral("Small"), QStringLiteral("code"), QStringLiteral("Code") },
        X11TestClientProcess::Sandbox::pidNamespace);
    X11TestClientProcess large({ QStringLiteral("Large"), QStringLiteral("other"), QStringLiteral("Other") },
        X11TestClientProcess::Sandbox::pidNamespace);
    if (!small.window() || !large.window())
        GTEST_SKIP() << "no PID namespaces here: " << qPrintable(small.errors());
    desktop->adopt(*large.window());
    desktop->adopt(*small.window());
    desktop->activate(*small.window());
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.appName, QStringLiteral("Visual Studio Code"));
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Small"));
    EXPECT_EQ(snapshot.windowID, small.window());
    EXPECT_NE(snapshot.processIdentifier, std::optional<qint32>(1));
}

TEST_F(X11DesktopTest, LockedSessionReadsAsTheLockScreen)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    FakeSessionServices services;
    ASSERT_TRUE(services.offerScreenSaver());
    const xcb_window_t window = desktop->openWindow(QStringLiteral("Editor"), "editor", "Editor");
    desktop->activate(window);
    auto session = std::make_shared<SessionBusReadings>(
        SessionBusReadings::Buses { QDBusConnection::sessionBus(), std::nullopt, fakeServiceTimeoutMs });
    LinuxActivitySampler sampler(environment(), {}, fixtureServices({}, session));

    services.screenSaver->active = true;
    const ActivitySample locked = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(locked));
    const ActivitySnapshot snapshot = std::get<ActivitySnapshot>(locked);
    EXPECT_EQ(snapshot.appName, X11WindowSystem::lockScreenName);
    EXPECT_EQ(snapshot.bundleId, std::nullopt);
    EXPECT_EQ(snapshot.windowTitle, X11WindowSystem::lockScreenTitle);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available) << "nothing the user could grant";
    EXPECT_FALSE(snapshot.processIdentifier);

    services.screenSaver->active = false;
    const ActivitySample unlocked = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    EXPECT_EQ(std::get<ActivitySnapshot>(unlocked).appName, QStringLiteral("Editor"));
}

struct LockCase {
    const char* name;
    std::optional<bool> logind;
    std::optional<bool> screenSaver;
    std::optional<bool> expected;
};

TEST(SessionBusReadingsTest, LockFromLogindElseTheScreenSaver)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    const std::vector<LockCase> cases {
        { "nothing answers", std::nullopt, std::nullopt, std::nullopt },
        { "logind locked", true, false, true },
        { "logind unlocked, nothing else", false, std::nullopt, false },
        { "screen saver active", false, true, true },
        { "screen saver alone", std::nullopt, false, false },
    };
    for (const LockCase& c : cases) {
        FakeSessionServices services;
        if (c.logind) {
            ASSERT_TRUE(services.offerLogindSession());
            services.logind->locked = *c.logind;
        }
        if (c.screenSaver) {
            ASSERT_TRUE(services.offerScreenSaver());
            services.screenSaver->active = *c.screenSaver;
        }
        SessionBusReadings readings(
            { QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), fakeServiceTimeoutMs });
        EXPECT_EQ(readings.isSessionLocked(), c.expected) << c.name;
    }
}

TEST(SessionBusReadingsTest, AMissingServiceIsLeftAloneForAWhile)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    // Taken before the first reading: "nothing answers" holds only while no other test offers services.
    FakeSessionServices services;
    auto now = std::chrono::steady_clock::time_point {} + std::chrono::hours(1);
    SessionBusReadings readings(
        { QDBusConnection::sessionBus(), std::nullopt, fakeServiceTimeoutMs }, [&] { return now; });
    EXPECT_EQ(readings.secondsSinceLastInput(), std::nullopt);
    ASSERT_TRUE(services.offerMutterIdleMonitor());
    services.mutter->idleMilliseconds = 2500;
    now += std::chrono::seconds(5);
    EXPECT_EQ(readings.secondsSinceLastInput(), std::nullopt) << "not asked again so soon";
    now += std::chrono::seconds(30);
    EXPECT_EQ(readings.secondsSinceLastInput(), std::optional(2.5));
}

TEST(SessionBusReadingsTest, KdesScreenSaverCountsInMilliseconds)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    FakeSessionServices services;
    ASSERT_TRUE(services.offerScreenSaver());
    services.screenSaver->idleSeconds = 4000;
    EXPECT_EQ(SessionBusReadings({ QDBusConnection::sessionBus(), std::nullopt, fakeServiceTimeoutMs }).secondsSinceLastInput(),
        std::optional(4000.0));
    ASSERT_TRUE(services.offerKdeScreenSaverName());
    EXPECT_EQ(SessionBusReadings({ QDBusConnection::sessionBus(), std::nullopt, fakeServiceTimeoutMs }).secondsSinceLastInput(),
        std::optional(4.0));
}

// An X server of the test's own that lacks the screen saver and resource extensions.
class BareXServer {
public:
    BareXServer()
    {
        m_process.start(QStringLiteral("Xvfb"),
            // -noreset: a server that resets when its last client leaves refuses the next one for a moment.
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"),
                QStringLiteral("-extension"), QStringLiteral("MIT-SCREEN-SAVER"), QStringLiteral("-extension"),
                QStringLiteral("X-Resource"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("640x480x24") });
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
            return;
        bool ok = false;
        const int number = m_process.readLine().trimmed().toInt(&ok);
        if (ok)
            m_display = QStringLiteral(":%1").arg(number);
    }

    ~BareXServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    const QString& display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

TEST(X11BareServerTest, IdleFallsBackToTheSessionServiceAndSaysWhenNothingAnswers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    BareXServer server;
    ASSERT_FALSE(server.display().isEmpty());
    const X11WindowSystem::Environment bare { server.display(), false, 0 };
    const SessionBusReadings::Buses buses { QDBusConnection::sessionBus(), std::nullopt, fakeServiceTimeoutMs };
    // Taken before the first reading: "nothing answers" holds only while no other test offers services.
    FakeSessionServices services;

    {
        // No extension and no service: the time is unknown, and no sample is taken.
        LinuxActivitySampler sampler(bare, {}, fixtureServices({}, std::make_shared<SessionBusReadings>(buses)));
        EXPECT_EQ(sampler.windowSystem().secondsSinceLastInput(), std::nullopt);
        const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 120, false);
        ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(sample));
        EXPECT_EQ(std::get<CaptureSessionProblem>(sample), CaptureSessionProblem::idleTimeUnreadable);
        EXPECT_EQ(captureSessionProblemText(CaptureSessionProblem::idleTimeUnreadable),
            QStringLiteral("无法读取空闲时间，暂不记录活动"));
    }
    ASSERT_TRUE(services.offerMutterIdleMonitor());
    services.mutter->idleMilliseconds = 130'500;
    {
        LinuxActivitySampler sampler(bare, {}, fixtureServices({}, std::make_shared<SessionBusReadings>(buses)));
        EXPECT_EQ(sampler.windowSystem().secondsSinceLastInput(), std::optional(130.5));
        const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 120, false);
        ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(sample));
        EXPECT_EQ(std::get<ActivitySnapshot>(sample).identity.eventType, CapturedActivityEventType::idle);
    }
    // The freedesktop service goes first when both answer.
    ASSERT_TRUE(services.offerScreenSaver());
    services.screenSaver->idleSeconds = 7;
    LinuxActivitySampler sampler(bare, {}, fixtureServices({}, std::make_shared<SessionBusReadings>(buses)));
    EXPECT_EQ(sampler.windowSystem().secondsSinceLastInput(), std::optional(7.0));
}

TEST(X11BareServerTest, WithoutTheResourceExtensionTheClientsOwnNumberIsUsed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    BareXServer server;
    ASSERT_FALSE(server.display().isEmpty());
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.display().toLocal8Bit());
    {
        X11TestDesktop desktop;
        ASSERT_TRUE(desktop.isConnected());
        const xcb_window_t window = desktop.openWindow(QStringLiteral("Claimed"), "claimed", "Claimed", 640, 480, 4242);
        desktop.activate(window);
        X11WindowSystem windowSystem({ server.display(), false, 0 }, fixtureServices());
        const std::optional<FrontApplication> application = windowSystem.frontApplication();
        ASSERT_TRUE(application);
        EXPECT_EQ(application->processIdentifier, std::optional<qint32>(4242));
    }
    qputenv("DISPLAY", previous);
}

} // namespace

#include "moc_FakeSessionServices.cpp"

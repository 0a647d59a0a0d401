#include "X11TestDesktop.h"

#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/ProcessName.h"
#include "platform/linux/X11WindowSystem.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

struct SessionCase {
    const char* name;
    X11WindowSystem::Environment environment;
    CaptureSessionProblem expected;
};

TEST(X11WindowSystemTest, SessionsWithoutX11AreNamedNotSampled)
{
    const std::vector<SessionCase> cases {
        { "no display", { QString(), false }, CaptureSessionProblem::noDisplay },
        { "wayland without X server", { QString(), true }, CaptureSessionProblem::waylandWindowUnreadable },
        { "display that does not answer", { QStringLiteral(":9876"), false },
            CaptureSessionProblem::displayUnreachable },
    };
    for (const SessionCase& c : cases) {
        LinuxActivitySampler sampler(c.environment);
        X11WindowSystem& windowSystem = sampler.windowSystem();
        const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 120, false);
        ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(sample)) << c.name;
        EXPECT_EQ(std::get<CaptureSessionProblem>(sample), c.expected) << c.name;
        EXPECT_FALSE(windowSystem.frontApplication()) << c.name;
        EXPECT_EQ(windowSystem.secondsSinceLastInput(), 0) << c.name;
    }
}

TEST(X11WindowSystemTest, ReportsTheActiveWindowOfARealServer)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    X11TestDesktop desktop;
    ASSERT_TRUE(desktop.isConnected());
    // A larger window of another process must not stand in for ours.
    desktop.openWindow(QStringLiteral("Other window"), "other", "Other", 1000, 900, 1);
    const xcb_window_t window = desktop.openWindow(QStringLiteral("账单 – Pallamo Test"), "pallamo-test", "PallamoTest");
    desktop.activate(window);

    LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false });
    X11WindowSystem& windowSystem = sampler.windowSystem();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A threshold no test run reaches, so the server's idle time cannot turn this into an idle sample.
    const ActivitySample first = sampler.capture(now, 1e9, true);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(first));
    const ActivitySnapshot snapshot = std::get<ActivitySnapshot>(first);

    EXPECT_EQ(snapshot.bundleId, QStringLiteral("PallamoTest"));
    EXPECT_EQ(snapshot.appName, ProcessName::of(getpid()));
    EXPECT_EQ(snapshot.processIdentifier, static_cast<qint32>(getpid()));
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("账单 – Pallamo Test"));
    EXPECT_EQ(snapshot.windowID, std::optional<quint32>(window));
    EXPECT_EQ(snapshot.identity.windowID, snapshot.windowID);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);

    const double idleBefore = windowSystem.secondsSinceLastInput();
    QThread::msleep(1100);
    const double idleAfter = windowSystem.secondsSinceLastInput();
    EXPECT_GE(idleAfter - idleBefore, 1.0);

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
        LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), isWayland });
        const ActivitySample result = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, visualContextEnabled);
        EXPECT_TRUE(std::holds_alternative<ActivitySnapshot>(result));
        return std::holds_alternative<ActivitySnapshot>(result) ? std::get<ActivitySnapshot>(result)
                                                                : ActivitySnapshot {};
    }

    static quint32 own() { return static_cast<quint32>(getpid()); }

    std::unique_ptr<X11TestDesktop> desktop;
};

TEST_F(X11DesktopTest, WindowWithoutProcessIsNamedByItsClassAndTitledAsFocused)
{
    const xcb_window_t window = desktop->openWindow(QStringLiteral("Untracked"), "untracked", "Untracked", 640, 480, 0);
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
    std::optional<QByteArray> legacyName; // STRING, Latin-1
    std::optional<QString> expected;
};

TEST_F(X11DesktopTest, TitleFromTheModernNameElseTheLegacyOne)
{
    const xcb_window_t window = desktop->openWindow(QString(), "names", "Names");
    const std::vector<NameCase> cases {
        { "modern name wins", QByteArray("Entwurf – 笔记"), QByteArray("legacy"), QStringLiteral("Entwurf – 笔记") },
        { "legacy Latin-1 name", std::nullopt, QByteArray("Caf\xe9"), QStringLiteral("Café") },
        { "blank modern name", QByteArray("  "), QByteArray("Legacy"), QStringLiteral("Legacy") },
        { "neither", std::nullopt, std::nullopt, std::nullopt },
    };
    X11WindowSystem windowSystem(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false });
    for (const NameCase& c : cases) {
        desktop->remove(window, "_NET_WM_NAME");
        desktop->remove(window, "WM_NAME");
        if (c.netName)
            desktop->setText(window, "_NET_WM_NAME", "UTF8_STRING", *c.netName);
        if (c.legacyName)
            desktop->setText(window, "WM_NAME", "STRING", *c.legacyName);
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
    X11WindowSystem windowSystem(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), false });
    FrontApplication application;
    application.focusedWindow = focused;
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(application, main), QStringLiteral("Main"));
    desktop->setText(focused, "_NET_WM_NAME", "UTF8_STRING", "Find");
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(application, main), QStringLiteral("Find"));
    EXPECT_EQ(windowSystem.accessibilityWindowTitle(FrontApplication {}, std::nullopt), std::nullopt);
}

TEST_F(X11DesktopTest, MainWindowIsTheLargestOrdinaryVisibleOneFrontFirst)
{
    const xcb_window_t lower = desktop->openWindow(QStringLiteral("Lower"), "stack", "Stack", 600, 400);
    const xcb_window_t upper = desktop->openWindow(QStringLiteral("Upper"), "stack", "Stack", 400, 600);
    desktop->activate(upper);

    // Of equal areas the window nearer the front wins, whatever the order they were opened in.
    desktop->stack({ upper, lower });
    EXPECT_EQ(sample().windowTitle, QStringLiteral("Lower"));
    desktop->stack({ lower, upper });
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
    desktop->stack({ lower, upper, dialog, minimized, unmapped, dock });
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Upper"));
    EXPECT_EQ(snapshot.windowID, std::optional<quint32>(upper));
}

TEST_F(X11DesktopTest, WaylandSessionSamplesOnlyWhileAnXWindowIsActive)
{
    const xcb_window_t window = desktop->openWindow(QStringLiteral("XWayland app"), "xw", "XWayland");
    LinuxActivitySampler sampler(X11WindowSystem::Environment { qEnvironmentVariable("DISPLAY"), true });
    desktop->clearActive();
    const ActivitySample hidden = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(hidden));
    EXPECT_EQ(std::get<CaptureSessionProblem>(hidden), CaptureSessionProblem::waylandWindowUnreadable);

    desktop->activate(window);
    const ActivitySample visible = sampler.capture(QDateTime::currentDateTimeUtc(), 1e9, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(visible));
    EXPECT_EQ(std::get<ActivitySnapshot>(visible).windowTitle, QStringLiteral("XWayland app"));
}

} // namespace

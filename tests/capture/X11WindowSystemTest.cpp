#include "X11TestDesktop.h"

#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/ProcessName.h"
#include "platform/linux/X11WindowSystem.h"

#include <QThread>

#include <gtest/gtest.h>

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

} // namespace

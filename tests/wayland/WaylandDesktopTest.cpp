#include "wayland/support/HeadlessCompositors.h"
#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"
#include "wayland/support/TestWindow.h"

#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"
#include "platform/linux/wayland/WaylandDesktop.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program's own road into a Wayland session: the desktop's factories probe the session,
// choose the backend and build its sources; nothing is handed in but where the session is.
class WaylandDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(session.root().isEmpty());
        ASSERT_TRUE(session.startSessionBus()) << session.lastError().toStdString();
        applications = session.home() + QStringLiteral("/.local/share/applications");
        ASSERT_TRUE(QDir().mkpath(applications));
        QFile entry(applications + QStringLiteral("/org.pallamo.DesktopProbe.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nExec=/bin/true\nName=Probe\nName[zh_CN]=探针窗口\n");
    }

    WaylandDesktopEnvironment environmentFor(const QString& waylandDisplay, const QString& swaySocket)
    {
        WaylandDesktopEnvironment environment;
        environment.waylandDisplay = waylandDisplay;
        environment.runtimeDirectory = session.runtimeDirectory();
        environment.swaySocket = swaySocket;
        environment.dataHome = session.home() + QStringLiteral("/.local/share");
        environment.sessionBus = session.sessionBus(QStringLiteral("wayland-desktop-test"));
        return environment;
    }

    std::unique_ptr<LinuxActivitySampler> samplerFor(WaylandDesktopEnvironment environment)
    {
        SessionBusReadings::Buses buses;
        buses.session = environment.sessionBus;
        return std::make_unique<LinuxActivitySampler>(
            WaylandDesktop::makeWindowSystem(std::move(environment),
                std::make_shared<SessionBusReadings>(buses),
                std::make_shared<ApplicationNamer>(DesktopEntryIndex({ applications }))),
            nullptr);
    }

    static std::optional<ActivitySnapshot> snapshotOf(LinuxActivitySampler& sampler)
    {
        const ActivitySample sample = sampler.capture(QDateTime::currentDateTimeUtc(), 120, false);
        if (!std::holds_alternative<ActivitySnapshot>(sample))
            return std::nullopt;
        return std::get<ActivitySnapshot>(sample);
    }

    // How long a compositor, its window and the program's helpers may take on a loaded
    // machine; every wait ends as soon as what it waits for comes.
    static constexpr int patience = 60000;

    // Samples until the front window shows `title`; the last sample taken.
    static std::optional<ActivitySnapshot> waitForTitle(
        LinuxActivitySampler& sampler, const QString& title, int timeoutMs)
    {
        std::optional<ActivitySnapshot> seen;
        TestSession::waitFor(
            [&] {
                seen = snapshotOf(sampler);
                return seen && seen->windowTitle == title;
            },
            timeoutMs);
        return seen && seen->windowTitle == title ? seen : std::nullopt;
    }

    TestProcesses processes;
    TestSession session { processes };
    QString applications;
};

} // namespace

TEST_F(WaylandDesktopTest, NoCompositorSaysSoAndRecordsNothing)
{
    auto sampler
        = samplerFor(environmentFor(session.runtimeDirectory() + QStringLiteral("/wayland-none"), {}));
    const ActivitySample sample = sampler->capture(QDateTime::currentDateTimeUtc(), 120, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(sample));
    EXPECT_EQ(std::get<CaptureSessionProblem>(sample), CaptureSessionProblem::waylandCompositorUnreachable);
}

TEST_F(WaylandDesktopTest, OnSwayTheSamplerFindsTheFrontWindowThroughTheChosenBackend)
{
    if (TestSession::findProgram(QStringLiteral("sway")).isEmpty())
        GTEST_SKIP() << "sway is not installed";
    const HeadlessSway sway = startSway(processes, session);
    ASSERT_TRUE(sway.ok()) << sway.error.toStdString();
    auto window
        = TestWindow::start(processes, session.root(), sway.environment(session), QStringLiteral("wayland"),
            QStringLiteral("org.pallamo.DesktopProbe"), QStringLiteral("探针 – 第一页"));
    ASSERT_TRUE(window) << processes.lastError().toStdString();

    auto sampler = samplerFor(environmentFor(sway.waylandDisplay, sway.swaySocket));
    const std::optional<ActivitySnapshot> seen
        = waitForTitle(*sampler, QStringLiteral("探针 – 第一页"), patience);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->appName, QStringLiteral("探针窗口"));
    EXPECT_EQ(seen->bundleId, QStringLiteral("org.pallamo.DesktopProbe"));
    EXPECT_EQ(seen->processIdentifier, window->pid()) << "sway's IPC names the host process";
    EXPECT_TRUE(seen->idleSeconds >= 0 && seen->idleSeconds < 120) << "the idle notifications answer";

    sampler->close();
    const ActivitySample closed = sampler->capture(QDateTime::currentDateTimeUtc(), 120, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(closed));
    EXPECT_EQ(std::get<CaptureSessionProblem>(closed), CaptureSessionProblem::waylandWindowUnreadable);
}

TEST_F(WaylandDesktopTest, OnKWinTheSamplerLoadsTheWindowScriptAndTakesItBackAtClose)
{
    if (TestSession::findProgram(QStringLiteral("kwin_wayland")).isEmpty())
        GTEST_SKIP() << "kwin_wayland is not installed";
    const HeadlessKWin kwin = startKWin(processes, session, QStringLiteral("wayland-kw"), false);
    ASSERT_TRUE(kwin.ok()) << kwin.error.toStdString();
    auto window = TestWindow::start(processes, session.root(), kwin.environment(session),
        QStringLiteral("wayland"), QStringLiteral("org.pallamo.DesktopProbe"), QStringLiteral("探针 – KWin"));
    ASSERT_TRUE(window) << processes.lastError().toStdString();

    auto sampler = samplerFor(environmentFor(kwin.waylandDisplay, {}));
    const std::optional<ActivitySnapshot> seen = waitForTitle(*sampler, QStringLiteral("探针 – KWin"), patience);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->appName, QStringLiteral("探针窗口"));
    EXPECT_EQ(seen->processIdentifier, window->pid());

    QDBusConnection bus = session.sessionBus(QStringLiteral("wayland-desktop-test-check"));
    const auto loaded = [&bus] {
        QDBusMessage ask
            = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("isScriptLoaded"));
        ask << QStringLiteral("pallamo-active-window");
        const QDBusMessage answer = bus.call(ask, QDBus::Block, patience);
        return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().value(0).toBool();
    };
    EXPECT_TRUE(loaded());
    sampler->close();
    EXPECT_FALSE(loaded()) << "the script is taken back at quit";
}

TEST_F(WaylandDesktopTest, OnGnomeTheSamplerFollowsTheShellThroughOurExtension)
{
    if (TestSession::findProgram(QStringLiteral("gnome-shell")).isEmpty())
        GTEST_SKIP() << "gnome-shell is not installed";
    // The Shell reads extensions at its start; the program would have installed it before a login.
    const QString installError = installOwnGnomeExtension(session.home() + QStringLiteral("/.local/share"));
    ASSERT_TRUE(installError.isEmpty()) << installError.toStdString();
    ASSERT_TRUE(session.startSystemBus()) << session.lastError().toStdString();
    const HeadlessGnomeShell shell = startGnomeShell(
        processes, session, QStringList { QString::fromLatin1(GnomeShellExtensionBundle::uuid) });
    ASSERT_TRUE(shell.ok()) << shell.error.toStdString();
    // The program's helpers reach the session the way the program's own environment names it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.sessionBusAddress().toUtf8());
    auto window
        = TestWindow::start(processes, session.root(), shell.environment(session), QStringLiteral("wayland"),
            QStringLiteral("org.pallamo.DesktopProbe"), QStringLiteral("探针 – GNOME"));
    ASSERT_TRUE(window) << processes.lastError().toStdString();

    auto sampler = samplerFor(environmentFor(shell.waylandDisplay, {}));
    const std::optional<ActivitySnapshot> seen
        = waitForTitle(*sampler, QStringLiteral("探针 – GNOME"), patience);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->appName, QStringLiteral("探针窗口"));
    EXPECT_EQ(seen->processIdentifier, window->pid());
    EXPECT_TRUE(seen->idleSeconds >= 0 && seen->idleSeconds < 120) << "Mutter's idle monitor answers";
}

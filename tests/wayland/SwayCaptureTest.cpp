#include "capture/FakeActivityEventRepository.h"
#include "wayland/support/HeadlessCompositors.h"
#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"
#include "wayland/support/TestWindow.h"

#include "capture/ActivityCaptureService.h"
#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WaylandSourceSelection.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"
#include "platform/linux/wayland/WlrToplevelSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString firstAppId = QStringLiteral("org.pallamo.SwayFirst");
const QString secondAppId = QStringLiteral("org.pallamo.SwaySecond");
const QString x11AppId = QStringLiteral("pallamo-sway-x11");

// The sampler's whole road on a real sway: our foreign-toplevel source and idle
// notifications, the namer over the session's own applications folder, the lock state and
// last-resort idle time from the session's private bus.
class SwayCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(session->root().isEmpty());
        if (TestSession::findProgram(QStringLiteral("sway")).isEmpty())
            GTEST_SKIP() << "sway is not installed";
        ASSERT_TRUE(session->startSessionBus()) << session->lastError().toStdString();
        writeDesktopEntries();
        sway = startSway(processes, *session);
        ASSERT_TRUE(sway.ok()) << sway.error.toStdString();
    }

    void writeDesktopEntries()
    {
        applications = session->home() + QStringLiteral("/.local/share/applications");
        ASSERT_TRUE(QDir().mkpath(applications));
        const std::vector<std::pair<QString, QByteArray>> entries {
            { firstAppId, "Name=Sway First\nName[zh_CN]=第一窗口\n" },
            { secondAppId, "Name=Sway Second\nName[zh_CN]=第二窗口\n" },
            { x11AppId, "Name=X Window\nName[zh_CN]=旧式窗口\n" },
        };
        for (const auto& [id, names] : entries) {
            QFile file(applications + QLatin1Char('/') + id + QStringLiteral(".desktop"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nExec=/bin/true\n" + names);
        }
    }

    WlrToplevelSource* source() { return static_cast<WlrToplevelSource*>(windowSystem->windowSource()); }

    void makeWindowSystem()
    {
        auto clock = [this] { return WaylandClock::now() + clockOffset; };
        WaylandWindowSystem::Services services;
        services.windows = std::make_unique<WlrToplevelSource>(
            sway.waylandDisplay, session->runtimeDirectory(), sway.swaySocket);
        services.idle = std::make_unique<WaylandIdleNotifications>(sway.waylandDisplay,
            session->runtimeDirectory(), WaylandIdleNotifications::defaultThresholds(), clock);
        services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex({ applications }));
        SessionBusReadings::Buses buses;
        buses.session = session->sessionBus(QStringLiteral("sway-capture-test"));
        services.session = std::make_shared<SessionBusReadings>(buses);
        if (!sway.xDisplay.isEmpty()) {
            auto x11
                = std::make_shared<X11WindowSystem>(X11WindowSystem::Environment { sway.xDisplay, true, 0 });
            services.x11HostProcess = [x11](quint32 window) { return x11->hostProcess(window); };
        }
        services.clock = clock;
        windowSystem = std::make_unique<WaylandWindowSystem>(std::move(services));
        sampler = std::make_unique<ActivitySampler>(*windowSystem, tabs);
    }

    ActivitySample sample() { return sampler->capture(QDateTime::currentDateTimeUtc(), 120, false); }

    std::optional<ActivitySnapshot> snapshot()
    {
        const ActivitySample taken = sample();
        if (!std::holds_alternative<ActivitySnapshot>(taken))
            return std::nullopt;
        return std::get<ActivitySnapshot>(taken);
    }

    // Samples until the front application is `appName` with `title`.
    bool waitForFront(const QString& appName, const QString& title, int timeoutMs = TestSession::patienceMs)
    {
        return TestSession::waitFor(
            [&] {
                const std::optional<ActivitySnapshot> taken = snapshot();
                return taken && taken->appName == appName && taken->windowTitle == title;
            },
            timeoutMs);
    }

    std::unique_ptr<TestWindow> openWindow(
        const QString& platform, const QString& appId, const QString& title)
    {
        auto window = TestWindow::start(
            processes, session->root(), sway.environment(*session), platform, appId, title);
        EXPECT_TRUE(window) << processes.lastError().toStdString();
        return window;
    }

    bool swaymsg(const QStringList& arguments, const QProcessEnvironment& environment = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment.isEmpty() ? sway.environment(*session) : environment);
        process.start(
            QStringLiteral("swaymsg"), QStringList { QStringLiteral("-s"), sway.swaySocket } + arguments);
        return process.waitForFinished(TestSession::patienceMs) && process.exitCode() == 0;
    }

    bool focus(const QString& appId)
    {
        return swaymsg({ QStringLiteral("[app_id=\"%1\"] focus").arg(appId) });
    }

    std::string swayLog() { return processes.logOf(sway.pid).toStdString(); }

    TestProcesses processes;
    std::unique_ptr<TestSession> session = std::make_unique<TestSession>(processes);
    HeadlessSway sway;
    QString applications;
    WaylandClock::duration clockOffset {};
    LinuxBrowserTabReader tabs { nullptr };
    std::unique_ptr<WaylandWindowSystem> windowSystem;
    std::unique_ptr<ActivitySampler> sampler;
};

TEST_F(SwayCaptureTest, TheConnectionListsTheCompositorsGlobals)
{
    const std::unique_ptr<WaylandConnection> connection
        = WaylandConnection::connect(sway.waylandDisplay, session->runtimeDirectory());
    ASSERT_TRUE(connection) << swayLog();
    const QStringList globals = connection->interfaceNames();
    EXPECT_TRUE(globals.contains(QStringLiteral("zwlr_foreign_toplevel_manager_v1")))
        << globals.join(' ').toStdString();
    EXPECT_TRUE(globals.contains(QStringLiteral("wl_seat")));
    EXPECT_EQ(connection->global("zwlr_foreign_toplevel_manager_v1")->version, 3u);
    EXPECT_EQ(connection->compositorProcess(), sway.pid);
    EXPECT_TRUE(connection->dispatchPending());

    // The absolute path reaches the same compositor; a socket nobody serves answers nothing.
    EXPECT_TRUE(WaylandConnection::connect(sway.waylandSocket));
    EXPECT_FALSE(WaylandConnection::connect(QStringLiteral("wayland-77"), session->runtimeDirectory()));
}

TEST_F(SwayCaptureTest, TheRegistryChoosesTheWlrSourcesAndKdeIdle)
{
    auto window = openWindow(QStringLiteral("wayland"), firstAppId, QStringLiteral("Chosen"));
    ASSERT_TRUE(window);
    const QString display = sway.waylandDisplay;
    const QString runtime = session->runtimeDirectory();
    const QString swaySocket = sway.swaySocket;
    WaylandBackendFactories factories;
    factories.probe = [&]() -> std::optional<WaylandSessionFacts> {
        const std::unique_ptr<WaylandConnection> connection = WaylandConnection::connect(display, runtime);
        if (!connection)
            return std::nullopt;
        return WaylandSessionFacts { connection->interfaceNames(), {} };
    };
    factories.window = [&](WaylandWindowBackend backend) -> std::unique_ptr<WaylandWindowSource> {
        if (backend != WaylandWindowBackend::wlrForeignToplevel)
            return nullptr;
        return std::make_unique<WlrToplevelSource>(display, runtime, swaySocket);
    };
    factories.idle = [&](WaylandIdleBackend) -> std::unique_ptr<WaylandIdleSource> {
        return std::make_unique<WaylandIdleNotifications>(display, runtime);
    };
    auto selection = std::make_shared<WaylandSourceSelection>(factories);
    SelectedWaylandWindowSource windows(selection);
    SelectedWaylandIdleSource idle(selection);
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            windows.refresh(WaylandClock::now());
            return windows.frontWindow() && windows.frontWindow()->title == QStringLiteral("Chosen");
        },
        TestSession::patienceMs));
    EXPECT_EQ(selection->windowBackend(), WaylandWindowBackend::wlrForeignToplevel);
    EXPECT_EQ(selection->idleBackend(), WaylandIdleBackend::kdeIdle)
        << "sway 1.7 offers only KDE's idle protocol";
    EXPECT_EQ(windows.problem(), std::nullopt);
    EXPECT_TRUE(idle.secondsSinceLastInput(WaylandClock::now()));
    EXPECT_EQ(windows.frontWindow()->processIdentifier, window->pid());
}

TEST_F(SwayCaptureTest, SwitchingWindowsRecordsTwoEventsWithTheirTitlesAndNames)
{
    auto first = openWindow(QStringLiteral("wayland"), firstAppId, QStringLiteral("第一个 – Pallamo"));
    auto second = openWindow(QStringLiteral("wayland"), secondAppId, QStringLiteral("Second window"));
    ASSERT_TRUE(first && second);
    makeWindowSystem();
    ASSERT_TRUE(focus(firstAppId));
    ASSERT_TRUE(waitForFront(QStringLiteral("第一窗口"), QStringLiteral("第一个 – Pallamo"))) << swayLog();
    EXPECT_EQ(snapshot()->processIdentifier, first->pid()) << "sway's tree gives the process";
    EXPECT_EQ(snapshot()->bundleId, firstAppId);

    auto repository = std::make_shared<FakeActivityEventRepository>();
    ActivityCaptureService::Options options;
    options.recordDiagnostic = [](RuntimeDiagnosticEvent) {};
    ActivityCaptureService service(
        repository,
        [this](const QDateTime& now, double threshold, bool visual) {
            return sampler->capture(now, threshold, visual);
        },
        options);
    service.captureNow();

    ASSERT_TRUE(focus(secondAppId));
    ASSERT_TRUE(waitForFront(QStringLiteral("第二窗口"), QStringLiteral("Second window")));
    EXPECT_EQ(snapshot()->processIdentifier, second->pid());
    service.captureNow();

    std::vector<CapturedActivityEvent> events;
    for (const auto& [id, event] : repository->rows)
        events.push_back(event);
    std::sort(
        events.begin(), events.end(), [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appName, QStringLiteral("第一窗口"));
    EXPECT_EQ(events[0].windowTitle, QStringLiteral("第一个 – Pallamo"));
    EXPECT_EQ(events[0].bundleId, firstAppId);
    EXPECT_TRUE(events[0].endedAt) << "the switch closes the first activity";
    EXPECT_EQ(events[1].appName, QStringLiteral("第二窗口"));
    EXPECT_EQ(events[1].windowTitle, QStringLiteral("Second window"));
    EXPECT_EQ(events[1].bundleId, secondAppId);

    // A title change of the front window reaches the next sample.
    second->setTitle(QStringLiteral("Second window, renamed"));
    EXPECT_TRUE(waitForFront(QStringLiteral("第二窗口"), QStringLiteral("Second window, renamed")));
}

TEST_F(SwayCaptureTest, AnEmptyWorkspaceHasNoFrontApplication)
{
    auto window = openWindow(QStringLiteral("wayland"), firstAppId, QStringLiteral("Only window"));
    ASSERT_TRUE(window);
    makeWindowSystem();
    ASSERT_TRUE(waitForFront(QStringLiteral("第一窗口"), QStringLiteral("Only window")));

    ASSERT_TRUE(swaymsg({ QStringLiteral("workspace 9") }));
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            const std::optional<ActivitySnapshot> taken = snapshot();
            return taken && taken->appName == ActivitySampler::unknownAppName;
        },
        TestSession::patienceMs));
    EXPECT_EQ(source()->frontWindow(), std::nullopt);
    EXPECT_EQ(source()->state().size(), 1u) << "the window still exists, on another workspace";

    ASSERT_TRUE(swaymsg({ QStringLiteral("workspace 1") }));
    EXPECT_TRUE(waitForFront(QStringLiteral("第一窗口"), QStringLiteral("Only window")));
}

TEST_F(SwayCaptureTest, IdleGrowsWithoutInputAndResetsOnInput)
{
    if (TestSession::findProgram(QStringLiteral("wtype")).isEmpty())
        GTEST_SKIP() << "wtype is not installed";
    auto window = openWindow(QStringLiteral("wayland"), firstAppId, QStringLiteral("Idle window"));
    ASSERT_TRUE(window);
    makeWindowSystem();
    ASSERT_TRUE(waitForFront(QStringLiteral("第一窗口"), QStringLiteral("Idle window")));

    double before = 0;
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            before = windowSystem->secondsSinceLastInput().value_or(-1);
            return before >= 2.5;
        },
        TestSession::patienceMs))
        << before;
    const double later = windowSystem->secondsSinceLastInput().value_or(-1);
    EXPECT_GE(later, before);

    QProcess wtype;
    wtype.setProcessEnvironment(sway.environment(*session));
    wtype.start(QStringLiteral("wtype"), QStringList { QStringLiteral("x") });
    ASSERT_TRUE(wtype.waitForFinished(TestSession::patienceMs));
    ASSERT_EQ(wtype.exitCode(), 0) << wtype.readAllStandardError().toStdString();
    double after = before;
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            after = windowSystem->secondsSinceLastInput().value_or(-1);
            return after >= 0 && after < 1.5;
        },
        TestSession::patienceMs))
        << after;
}

TEST_F(SwayCaptureTest, AnXwaylandWindowHasItsClassAndHostProcess)
{
    ASSERT_FALSE(sway.xDisplay.isEmpty());
    auto window = openWindow(QStringLiteral("xcb"), x11AppId, QStringLiteral("X11 title"));
    ASSERT_TRUE(window);
    makeWindowSystem();
    ASSERT_TRUE(waitForFront(QStringLiteral("旧式窗口"), QStringLiteral("X11 title"))) << swayLog();
    const std::optional<ActivitySnapshot> taken = snapshot();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bundleId, x11AppId);
    EXPECT_EQ(taken->processIdentifier, window->pid());

    const std::optional<WaylandFrontWindow> front = source()->frontWindow();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->appId, x11AppId) << "the protocol names an Xwayland window by its class";
    EXPECT_EQ(front->instance, x11AppId);
    EXPECT_TRUE(front->x11Window) << "the X window, whose host process the X server knows";
}

TEST_F(SwayCaptureTest, ACompositorThatGoesAndComesBackIsFollowedWithoutANewSource)
{
    auto window = openWindow(QStringLiteral("wayland"), firstAppId, QStringLiteral("Before"));
    ASSERT_TRUE(window);
    makeWindowSystem();
    ASSERT_TRUE(waitForFront(QStringLiteral("第一窗口"), QStringLiteral("Before")));
    WlrToplevelSource* const before = source();

    const QString socket = sway.waylandSocket;
    processes.stop(window->pid());
    processes.stop(sway.pid);
    EXPECT_TRUE(TestSession::waitFor(
        [&] {
            const ActivitySample taken = sample();
            return std::holds_alternative<CaptureSessionProblem>(taken)
                && std::get<CaptureSessionProblem>(taken)
                == CaptureSessionProblem::waylandCompositorUnreachable;
        },
        TestSession::patienceMs));
    EXPECT_EQ(source()->frontWindow(), std::nullopt);
    // While it stays away, every sample says so.
    EXPECT_EQ(windowSystem->sessionProblem(), CaptureSessionProblem::waylandCompositorUnreachable);

    sway = startSway(processes, *session);
    ASSERT_TRUE(sway.ok()) << sway.error.toStdString();
    ASSERT_EQ(sway.waylandSocket, socket) << "sway came back on another socket";
    auto again = openWindow(QStringLiteral("wayland"), secondAppId, QStringLiteral("After"));
    ASSERT_TRUE(again);
    // The source tries again at most every five seconds; move its clock on rather than wait.
    clockOffset += WlrToplevelSource::reconnectInterval;
    ASSERT_TRUE(waitForFront(QStringLiteral("第二窗口"), QStringLiteral("After"))) << swayLog();
    EXPECT_EQ(source(), before);
    EXPECT_EQ(snapshot()->processIdentifier, again->pid()) << "the restarted sway's IPC socket is found";
}

} // namespace

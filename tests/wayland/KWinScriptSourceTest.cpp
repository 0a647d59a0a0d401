#include "wayland/support/HeadlessCompositors.h"
#include "wayland/support/KWinScripts.h"
#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"
#include "wayland/support/TestWindow.h"

#include "capture/FakeActivityEventRepository.h"

#include "capture/ActivityCaptureService.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/KWinScriptSource.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString alphaId = QStringLiteral("org.pallamo.TestAlpha");
const QString betaId = QStringLiteral("org.pallamo.TestBeta");
const QString gammaId = QStringLiteral("org.pallamo.TestGamma");

bool writeEntry(const QString& folder, const QString& id, const QString& name)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(id + QStringLiteral(".desktop")));
    return file.open(QIODevice::WriteOnly)
        && file.write(
               QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8())
        > 0;
}

// The capture service over `sampler`, at the clock `now` the test moves; no test run reaches
// its idle threshold.
ActivityCaptureService captureService(LinuxActivitySampler& sampler,
    std::shared_ptr<FakeActivityEventRepository> repository, const QDateTime& now)
{
    ActivityCaptureService::Options options;
    options.clock = [&now] { return now; };
    options.recordDiagnostic = [](RuntimeDiagnosticEvent) {};
    options.idleThreshold = 1e9;
    return ActivityCaptureService(
        std::move(repository),
        [&sampler](const QDateTime& at, double threshold, bool visual) {
            return sampler.capture(at, threshold, visual);
        },
        options);
}

class KWinScriptSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestSession::findProgram(QStringLiteral("kwin_wayland")).isEmpty())
            GTEST_SKIP() << "kwin_wayland is not installed";
        ASSERT_FALSE(session.root().isEmpty());
        ASSERT_TRUE(session.startSessionBus()) << session.lastError().toStdString();
        applications = session.home() + QStringLiteral("/.local/share/applications");
        ASSERT_TRUE(writeEntry(applications, alphaId, QStringLiteral("Alpha Notes")));
        ASSERT_TRUE(writeEntry(applications, betaId, QStringLiteral("Beta Editor")));
        ASSERT_TRUE(writeEntry(applications, gammaId, QStringLiteral("Gamma Terminal")));
    }

    bool startKWinNamed(const QString& socket, bool xwayland)
    {
        kwin = startKWin(processes, session, socket, xwayland);
        return kwin.ok();
    }

    std::unique_ptr<TestWindow> window(const QString& platform, const QString& appId, const QString& title)
    {
        return TestWindow::start(
            processes, session.root(), kwin.environment(session), platform, appId, title);
    }

    // The window system as the program builds it on KWin, over this session's bus and folders.
    std::unique_ptr<WaylandWindowSystem> windowSystem()
    {
        WaylandWindowSystem::Services services;
        services.windows = std::make_unique<KWinScriptSource>(
            session.sessionBus(QStringLiteral("capture")), session.runtimeDirectory());
        services.idle
            = std::make_unique<WaylandIdleNotifications>(kwin.waylandDisplay, session.runtimeDirectory());
        services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex(QStringList { applications }));
        services.session = std::make_shared<SessionBusReadings>(
            SessionBusReadings::Buses { session.sessionBus(QStringLiteral("readings")), std::nullopt });
        if (!kwin.xDisplay.isEmpty()) {
            auto x11
                = std::make_shared<X11WindowSystem>(X11WindowSystem::Environment { kwin.xDisplay, true, 0 });
            services.x11HostProcess = [this, x11](quint32 window) {
                askedX11Window = window;
                return x11->hostProcess(window);
            };
        }
        return std::make_unique<WaylandWindowSystem>(std::move(services));
    }

    // Refreshes the source the way samples do until `condition` holds.
    static bool refreshUntil(WaylandWindowSystem& system,
        const std::function<bool(WaylandWindowSource&)>& condition, int timeoutMs = 10000)
    {
        return TestSession::waitFor(
            [&] {
                system.sessionProblem();
                return condition(*system.windowSource());
            },
            timeoutMs);
    }

    static std::function<bool(WaylandWindowSource&)> titled(const QString& title)
    {
        return [title](WaylandWindowSource& source) {
            const std::optional<WaylandFrontWindow> front = source.frontWindow();
            return front && front->title == title;
        };
    }

    QString activate(const QString& resourceClass)
    {
        return KWinTestScripts::activate(
            session.sessionBus(QStringLiteral("focus")), session.root(), resourceClass);
    }

    std::string kwinLog() const { return processes.logOf(kwin.pid).toStdString(); }

    TestProcesses processes;
    TestSession session { processes };
    HeadlessKWin kwin;
    QString applications;
    std::optional<quint32> askedX11Window;
};

TEST_F(KWinScriptSourceTest, SwitchingWindowsRecordsOneEventEachWithItsTitleAndName)
{
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-kw"), false)) << kwin.error.toStdString();
    auto alpha = window(QStringLiteral("wayland"), alphaId, QStringLiteral("Alpha notes"));
    ASSERT_TRUE(alpha) << processes.lastError().toStdString();
    ASSERT_EQ(activate(alphaId), QString());

    std::unique_ptr<WaylandWindowSystem> system = windowSystem();
    WaylandWindowSystem* windows = system.get();
    // The window that is already active is reported when the script loads, before any switch.
    ASSERT_TRUE(refreshUntil(*windows, titled(QStringLiteral("Alpha notes")))) << kwinLog();
    EXPECT_EQ(windows->windowSource()->frontWindow()->processIdentifier, std::optional<qint64>(alpha->pid()));
    EXPECT_EQ(windows->windowSource()->frontWindow()->x11Window, std::nullopt);

    LinuxActivitySampler sampler(std::move(system), {});
    auto repository = std::make_shared<FakeActivityEventRepository>();
    QDateTime now = QDateTime::currentDateTimeUtc();
    ActivityCaptureService service = captureService(sampler, repository, now);
    service.captureNow();

    auto beta = window(QStringLiteral("wayland"), betaId, QStringLiteral("Beta draft"));
    ASSERT_TRUE(beta) << processes.lastError().toStdString();
    ASSERT_EQ(activate(betaId), QString());
    ASSERT_TRUE(refreshUntil(*windows, titled(QStringLiteral("Beta draft")))) << kwinLog();
    now = now.addSecs(5);
    service.captureNow();

    std::vector<CapturedActivityEvent> events
        = repository->loadActivityEvents(now.addSecs(-60), now.addSecs(60));
    std::sort(
        events.begin(), events.end(), [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appName, QStringLiteral("Alpha Notes"));
    EXPECT_EQ(events[0].bundleId, alphaId);
    EXPECT_EQ(events[0].windowTitle, QStringLiteral("Alpha notes"));
    EXPECT_EQ(events[0].endedAt, std::optional<QDateTime>(now));
    EXPECT_EQ(events[1].appName, QStringLiteral("Beta Editor"));
    EXPECT_EQ(events[1].bundleId, betaId);
    EXPECT_EQ(events[1].windowTitle, QStringLiteral("Beta draft"));

    // A new caption of the active window is seen without a switch; KWin's duplicate number is not.
    beta->setTitle(QStringLiteral("Alpha notes"));
    ASSERT_TRUE(refreshUntil(*windows, titled(QStringLiteral("Alpha notes")))) << kwinLog();
    EXPECT_EQ(windows->windowSource()->frontWindow()->appId, betaId);

    // With no window left KWin activates none: no front application.
    beta->quit();
    alpha->quit();
    ASSERT_TRUE(refreshUntil(*windows, [](WaylandWindowSource& source) { return !source.frontWindow(); }))
        << kwinLog();
    EXPECT_EQ(windows->windowSource()->problem(), std::nullopt);
    const ActivitySample empty = sampler.capture(now, 1e9, false);
    ASSERT_TRUE(std::holds_alternative<ActivitySnapshot>(empty));
    EXPECT_EQ(std::get<ActivitySnapshot>(empty).bundleId, std::nullopt);
    EXPECT_EQ(std::get<ActivitySnapshot>(empty).windowTitle, std::nullopt);

    // At quit the program closes the sampler, which takes the script out of KWin.
    QDBusConnection tests = session.sessionBus(QStringLiteral("tests"));
    EXPECT_TRUE(KWinTestScripts::isLoaded(tests, KWinScriptSource::pluginName));
    sampler.close();
    EXPECT_FALSE(KWinTestScripts::isLoaded(tests, KWinScriptSource::pluginName));
}

TEST_F(KWinScriptSourceTest, IdleTimeGrowsAndUserActivityResetsIt)
{
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-ki"), false)) << kwin.error.toStdString();
    std::unique_ptr<WaylandWindowSystem> system = windowSystem();
    std::optional<double> first;
    ASSERT_TRUE(
        TestSession::waitFor([&] { return (first = system->secondsSinceLastInput()).has_value(); }, 15000));
    std::optional<double> later;
    ASSERT_TRUE(TestSession::waitFor(
        [&] {
            later = system->secondsSinceLastInput();
            return later && *later >= *first + 2;
        },
        10000))
        << "idle stayed at " << later.value_or(-1);

    // KWin owns the screen saver's name on Wayland; simulated activity counts as input.
    QDBusMessage activity = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("SimulateUserActivity"));
    const QDBusMessage answer
        = session.sessionBus(QStringLiteral("tests")).call(activity, QDBus::Block, 5000);
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    std::optional<double> reset;
    ASSERT_TRUE(TestSession::waitFor(
        [&] {
            reset = system->secondsSinceLastInput();
            return reset && *reset < 1;
        },
        TestSession::patienceMs))
        << "idle after the activity " << reset.value_or(-1) << ", before " << *later;
}

TEST_F(KWinScriptSourceTest, AnXwaylandWindowIsNamedWithTheHostPidTheXServerKnows)
{
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-kx"), true)) << kwin.error.toStdString();
    ASSERT_FALSE(kwin.xDisplay.isEmpty()) << kwinLog();
    auto gamma = window(QStringLiteral("xcb"), gammaId, QStringLiteral("Gamma shell"));
    ASSERT_TRUE(gamma) << processes.lastError().toStdString();
    ASSERT_EQ(activate(gammaId), QString());

    std::unique_ptr<WaylandWindowSystem> system = windowSystem();
    ASSERT_TRUE(refreshUntil(*system, titled(QStringLiteral("Gamma shell")))) << kwinLog();
    const WaylandFrontWindow front = *system->windowSource()->frontWindow();
    ASSERT_TRUE(front.x11Window);
    // KWin folds an X11 window's class to lower case.
    EXPECT_EQ(front.appId.toStdString(), gammaId.toLower().toStdString());

    const std::optional<FrontApplication> application = system->frontApplication();
    ASSERT_TRUE(application);
    EXPECT_EQ(askedX11Window, front.x11Window);
    EXPECT_EQ(application->processIdentifier, std::optional<qint32>(static_cast<qint32>(gamma->pid())));
    EXPECT_EQ(application->localizedName.value_or(QString()).toStdString(), "Gamma Terminal");
}

TEST_F(KWinScriptSourceTest, OnlyKWinIsHeardAndTheScriptGoesWithTheSource)
{
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-ks"), false)) << kwin.error.toStdString();
    auto alpha = window(QStringLiteral("wayland"), alphaId, QStringLiteral("Alpha notes"));
    ASSERT_TRUE(alpha) << processes.lastError().toStdString();
    ASSERT_EQ(activate(alphaId), QString());

    // A copy left loaded by an earlier run does not stop this one.
    QDBusConnection tests = session.sessionBus(QStringLiteral("tests"));
    const QString stale = session.root() + QStringLiteral("/stale.js");
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::WriteOnly) && staleFile.write("print('stale');\n") > 0);
    staleFile.close();
    ASSERT_EQ(KWinTestScripts::run(tests, stale, KWinScriptSource::pluginName), QString());

    QDBusConnection capture = session.sessionBus(QStringLiteral("capture"));
    auto source = std::make_unique<KWinScriptSource>(capture, session.runtimeDirectory());
    ASSERT_TRUE(TestSession::waitFor(
        [&] {
            source->refresh(WaylandClock::now());
            return source->frontWindow() && source->frontWindow()->title == QStringLiteral("Alpha notes");
        },
        10000))
        << kwinLog();
    const QString scriptPath = source->scriptPath();
    EXPECT_TRUE(scriptPath.startsWith(session.runtimeDirectory() + QStringLiteral("/pallamo/")));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(
        QFileInfo(QFileInfo(scriptPath).absolutePath()).permissions() & others, QFileDevice::Permissions());

    // Another client of the bus calls the receiver: refused, and the window stays.
    QDBusMessage planted
        = QDBusMessage::createMethodCall(capture.baseService(), KWinActiveWindowReceiver::objectPath,
            KWinActiveWindowReceiver::interfaceName, QStringLiteral("Report"));
    planted << QStringLiteral("Planted") << QStringLiteral("evil") << QStringLiteral("evil") << QString() << 1
            << 0 << true;
    const QDBusMessage refused = tests.call(planted, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    source->refresh(WaylandClock::now());
    ASSERT_TRUE(source->frontWindow());
    EXPECT_EQ(source->frontWindow()->title, QStringLiteral("Alpha notes"));

    EXPECT_TRUE(KWinTestScripts::isLoaded(tests, KWinScriptSource::pluginName));
    source.reset();
    EXPECT_FALSE(KWinTestScripts::isLoaded(tests, KWinScriptSource::pluginName));
    EXPECT_FALSE(QFile::exists(scriptPath));
}

TEST_F(KWinScriptSourceTest, CaptureStopsWhenKWinGoesAndResumesWithTheNextOne)
{
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-k1"), false)) << kwin.error.toStdString();
    auto alpha = window(QStringLiteral("wayland"), alphaId, QStringLiteral("Alpha notes"));
    ASSERT_TRUE(alpha) << processes.lastError().toStdString();
    ASSERT_EQ(activate(alphaId), QString());

    std::unique_ptr<WaylandWindowSystem> system = windowSystem();
    WaylandWindowSystem* windows = system.get();
    ASSERT_TRUE(refreshUntil(*windows, titled(QStringLiteral("Alpha notes")))) << kwinLog();
    LinuxActivitySampler sampler(std::move(system), {});
    auto repository = std::make_shared<FakeActivityEventRepository>();
    QDateTime now = QDateTime::currentDateTimeUtc();
    ActivityCaptureService service = captureService(sampler, repository, now);
    service.captureNow();
    ASSERT_TRUE(service.currentDraftID());

    processes.stop(kwin.pid);
    ASSERT_TRUE(refreshUntil(*windows, [](WaylandWindowSource& source) {
        return source.problem() == CaptureSessionProblem::kwinScriptUnavailable;
    }));
    EXPECT_EQ(windows->windowSource()->frontWindow(), std::nullopt);
    now = now.addSecs(5);
    service.captureNow();
    // The open activity is closed where KWin went.
    EXPECT_FALSE(service.currentDraftID());
    ASSERT_EQ(repository->rows.size(), 1u);
    EXPECT_EQ(repository->rows.begin()->second.windowTitle, QStringLiteral("Alpha notes"));
    EXPECT_TRUE(repository->rows.begin()->second.endedAt);

    // A new KWin on the same bus and socket: the script is loaded into it without a restart.
    ASSERT_TRUE(startKWinNamed(QStringLiteral("wayland-k1"), false)) << kwin.error.toStdString();
    auto beta = window(QStringLiteral("wayland"), betaId, QStringLiteral("Beta draft"));
    ASSERT_TRUE(beta) << processes.lastError().toStdString();
    ASSERT_EQ(activate(betaId), QString());
    ASSERT_TRUE(refreshUntil(*windows, titled(QStringLiteral("Beta draft")))) << kwinLog();
    EXPECT_EQ(windows->windowSource()->problem(), std::nullopt);
    // The idle notifications reconnect on their own schedule, to the new KWin's socket.
    ASSERT_TRUE(TestSession::waitFor([&] { return windows->secondsSinceLastInput().has_value(); }, 10000));
    now = now.addSecs(5);
    service.captureNow();
    EXPECT_TRUE(service.currentDraftID());
    ASSERT_EQ(repository->rows.size(), 2u);
}

} // namespace

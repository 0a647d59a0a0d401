#include "platform/linux/wayland/WaylandWindowSystem.h"
#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/WaylandSourceSelection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct FakeWindowSource final : WaylandWindowSource {
    std::optional<WaylandFrontWindow> front;
    std::optional<CaptureSessionProblem> currentProblem;
    int refreshes = 0;

    void refresh(WaylandClock::time_point) override { ++refreshes; }
    std::optional<CaptureSessionProblem> problem() const override { return currentProblem; }
    std::optional<WaylandFrontWindow> frontWindow() const override { return front; }
};

struct FakeIdleSource final : WaylandIdleSource {
    std::optional<double> seconds;
    std::optional<double> secondsSinceLastInput(WaylandClock::time_point) override { return seconds; }
};

// Desktop entries the namer finds, in a folder of the test's own.
class ApplicationsFolder {
public:
    ApplicationsFolder()
    {
        write(QStringLiteral("org.example.Notes.desktop"),
            "[Desktop Entry]\nType=Application\nName=Notes\nName[zh_CN]=笔记\nExec=/bin/true\n");
        write(QStringLiteral("code.desktop"),
            "[Desktop Entry]\nType=Application\nName=Visual Studio "
            "Code\nExec=/bin/true\nStartupWMClass=Code\n");
    }

    QString path() const { return m_dir.path(); }

private:
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
};

struct Desktop {
    ApplicationsFolder applications;
    FakeWindowSource* windows = nullptr;
    FakeIdleSource* idle = nullptr;
    std::vector<quint32> askedX11;
    std::unique_ptr<WaylandWindowSystem> system;

    explicit Desktop(qint64 ownProcess = 0, std::optional<qint64> x11Host = std::nullopt)
    {
        auto windowSource = std::make_unique<FakeWindowSource>();
        auto idleSource = std::make_unique<FakeIdleSource>();
        windows = windowSource.get();
        idle = idleSource.get();
        WaylandWindowSystem::Services services;
        services.windows = std::move(windowSource);
        services.idle = std::move(idleSource);
        services.namer = std::make_shared<ApplicationNamer>(DesktopEntryIndex({ applications.path() }));
        services.session = std::make_shared<SessionBusReadings>(SessionBusReadings::Buses {});
        services.x11HostProcess = [this, x11Host](quint32 window) {
            askedX11.push_back(window);
            return x11Host;
        };
        services.ownProcess = ownProcess;
        system = std::make_unique<WaylandWindowSystem>(std::move(services));
    }
};

ActivitySnapshot snapshotOf(const ActivitySample& sample)
{
    EXPECT_TRUE(std::holds_alternative<ActivitySnapshot>(sample));
    return std::holds_alternative<ActivitySnapshot>(sample) ? std::get<ActivitySnapshot>(sample)
                                                            : ActivitySnapshot {};
}

const QDateTime at = QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC);

} // namespace

TEST(WaylandWindowSystemTest, SamplesTheFrontWindowWithItsDesktopEntryName)
{
    struct Case {
        const char* name;
        WaylandFrontWindow window;
        QString appName;
        std::optional<QString> bundleId;
    };
    WaylandFrontWindow native { QStringLiteral("  购物清单  "), QStringLiteral("org.example.Notes") };
    native.processIdentifier = 4242;
    WaylandFrontWindow byKwin { QStringLiteral("main.cpp"), QStringLiteral("Code"), QStringLiteral("code") };
    byKwin.desktopEntryId = QStringLiteral("code.desktop");
    WaylandFrontWindow byShell { QStringLiteral("Page"), QStringLiteral("unlisted") };
    byShell.desktopEntryId = QStringLiteral("org.example.Unlisted.desktop");
    byShell.desktopEntryName = QStringLiteral("未列出");
    WaylandFrontWindow unmatched { QStringLiteral("x"), QStringLiteral("mystery") };
    unmatched.desktopEntryId = QStringLiteral("window:12");
    unmatched.desktopEntryName = QStringLiteral("mystery-window");
    const std::vector<Case> cases {
        { "app id names the entry", native, QStringLiteral("笔记"), QStringLiteral("org.example.Notes") },
        { "compositor's entry id", byKwin, QStringLiteral("Visual Studio Code"), QStringLiteral("Code") },
        { "the Shell's name where no entry is installed", byShell, QStringLiteral("未列出"),
            QStringLiteral("unlisted") },
        { "a window the Shell could not match keeps its class", unmatched, QStringLiteral("mystery"),
            QStringLiteral("mystery") },
    };
    for (const Case& c : cases) {
        Desktop desktop;
        desktop.windows->front = c.window;
        desktop.idle->seconds = 3;
        LinuxBrowserTabReader tabs(nullptr);
        ActivitySampler sampler(*desktop.system, tabs);
        const ActivitySnapshot snapshot = snapshotOf(sampler.capture(at, 120, true));
        EXPECT_EQ(snapshot.appName, c.appName) << c.name;
        EXPECT_EQ(snapshot.bundleId, c.bundleId) << c.name;
        EXPECT_EQ(snapshot.windowTitle, c.window.title.trimmed()) << c.name;
        EXPECT_EQ(snapshot.idleSeconds, 3) << c.name;
        EXPECT_EQ(snapshot.identity.windowID, std::nullopt) << c.name << ": no window images on Wayland";
        EXPECT_EQ(
            snapshot.metadata.at(CapturedEventMetadata::windowTitleSource), QStringLiteral("accessibility"))
            << c.name;
    }
}

TEST(WaylandWindowSystemTest, NoFrontWindowIsNoFrontApplicationAndAProblemRecordsNothing)
{
    Desktop desktop;
    desktop.idle->seconds = 1;
    LinuxBrowserTabReader tabs(nullptr);
    ActivitySampler sampler(*desktop.system, tabs);
    const ActivitySnapshot empty = snapshotOf(sampler.capture(at, 120, false));
    EXPECT_EQ(empty.appName, ActivitySampler::unknownAppName);
    EXPECT_EQ(empty.access, ActivityCaptureAccess::limited);

    desktop.windows->front = WaylandFrontWindow { QStringLiteral("t"), QStringLiteral("org.example.Notes") };
    desktop.windows->currentProblem = CaptureSessionProblem::kwinScriptUnavailable;
    const ActivitySample lost = sampler.capture(at, 120, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(lost));
    EXPECT_EQ(std::get<CaptureSessionProblem>(lost), CaptureSessionProblem::kwinScriptUnavailable);
    EXPECT_GE(desktop.windows->refreshes, 2) << "every sample first takes in what the compositor pushed";
}

TEST(WaylandWindowSystemTest, IdleFallsBackToTheSessionBusAndUnknownIdleRecordsNothing)
{
    Desktop desktop;
    desktop.windows->front = WaylandFrontWindow { QStringLiteral("t"), QStringLiteral("org.example.Notes") };
    LinuxBrowserTabReader tabs(nullptr);
    ActivitySampler sampler(*desktop.system, tabs);
    // Neither the compositor nor (here absent) session bus can tell.
    const ActivitySample unknown = sampler.capture(at, 120, false);
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(unknown));
    EXPECT_EQ(std::get<CaptureSessionProblem>(unknown), CaptureSessionProblem::idleTimeUnreadable);

    desktop.idle->seconds = 130;
    const ActivitySnapshot idle = snapshotOf(sampler.capture(at, 120, false));
    EXPECT_EQ(idle.identity.eventType, CapturedActivityEventType::idle);
    EXPECT_EQ(idle.suggestedStartAt, at.addSecs(-130));
}

TEST(WaylandWindowSystemTest, ProcessOfXwaylandWindowsComesFromTheXServerAndOwnWindowsAreThePrograms)
{
    {
        Desktop desktop(0, 5151);
        WaylandFrontWindow x11 { QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("xterm") };
        x11.processIdentifier = 2; // the client's claim inside its sandbox
        x11.x11Window = 0x1200007;
        desktop.windows->front = x11;
        const std::optional<FrontApplication> application = desktop.system->frontApplication();
        ASSERT_TRUE(application);
        EXPECT_EQ(application->processIdentifier, 5151);
        EXPECT_EQ(desktop.askedX11, std::vector<quint32> { 0x1200007 });
    }
    {
        Desktop desktop(0, std::nullopt);
        WaylandFrontWindow x11 { QStringLiteral("xterm"), QStringLiteral("XTerm") };
        x11.processIdentifier = 77;
        x11.x11Window = 9;
        desktop.windows->front = x11;
        EXPECT_EQ(desktop.system->frontApplication()->processIdentifier, 77)
            << "without XRes the claim stays";
    }
    {
        Desktop desktop(4242);
        WaylandFrontWindow own { QStringLiteral("Pallamo"), QStringLiteral("pallamo") };
        own.processIdentifier = 4242;
        desktop.windows->front = own;
        EXPECT_EQ(desktop.system->frontApplication()->localizedName, X11WindowSystem::ownApplicationName);
    }
    {
        Desktop desktop;
        WaylandFrontWindow bad { QStringLiteral("t"), QStringLiteral("a") };
        bad.processIdentifier = qint64(1) << 40;
        desktop.windows->front = bad;
        EXPECT_EQ(desktop.system->frontApplication()->processIdentifier, std::nullopt)
            << "out of range is unknown";
    }
}

TEST(WaylandWindowSystemTest, NeverOffersWindowsOrImages)
{
    Desktop desktop;
    EXPECT_FALSE(desktop.system->isScreenCapturePermitted());
    EXPECT_TRUE(desktop.system->isAccessibilityTrusted());
    EXPECT_EQ(desktop.system->windowList(std::nullopt), std::nullopt);
    EXPECT_EQ(desktop.system->windowName(1), std::nullopt);
}

TEST(WaylandBackendChoiceTest, TakesTheFirstBackendTheSessionOffers)
{
    struct Case {
        const char* name;
        WaylandSessionFacts facts;
        std::optional<WaylandWindowBackend> window;
        std::optional<WaylandIdleBackend> idle;
    };
    const QString wlr = QStringLiteral("zwlr_foreign_toplevel_manager_v1");
    const QString seat = QStringLiteral("wl_seat");
    const QString ext = QStringLiteral("ext_idle_notifier_v1");
    const QString kde = QStringLiteral("org_kde_kwin_idle");
    const QString kwin = QStringLiteral("org.kde.KWin");
    const QString shell = QStringLiteral("org.gnome.Shell");
    const QString mutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
    const std::vector<Case> cases {
        { "sway 1.7", { { wlr, seat, kde }, {} }, WaylandWindowBackend::wlrForeignToplevel,
            WaylandIdleBackend::kdeIdle },
        { "newer wlroots", { { seat, kde, ext, wlr }, {} }, WaylandWindowBackend::wlrForeignToplevel,
            WaylandIdleBackend::extIdleNotify },
        { "KWin", { { seat, ext, kde }, { kwin } }, WaylandWindowBackend::kwinScript,
            WaylandIdleBackend::extIdleNotify },
        { "GNOME", { { seat }, { shell, mutter } }, WaylandWindowBackend::gnomeShellExtension,
            WaylandIdleBackend::mutterIdleMonitor },
        { "a protocol beats a desktop's bus name", { { wlr, seat }, { shell } },
            WaylandWindowBackend::wlrForeignToplevel, std::nullopt },
        { "idle protocols need a seat", { { ext, kde }, {} }, std::nullopt, std::nullopt },
        { "nothing offered", {}, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaylandBackendChoice::windowBackend(c.facts), c.window) << c.name;
        EXPECT_EQ(WaylandBackendChoice::idleBackend(c.facts), c.idle) << c.name;
    }
    EXPECT_TRUE(WaylandBackendChoice::isWaylandSession(QStringLiteral("wayland-0"), QString()));
    EXPECT_TRUE(WaylandBackendChoice::isWaylandSession(QString(), QStringLiteral("Wayland")));
    EXPECT_FALSE(WaylandBackendChoice::isWaylandSession(QString(), QStringLiteral("x11")));
    EXPECT_FALSE(WaylandBackendChoice::isWaylandSession(QStringLiteral("wayland-0"), QStringLiteral("x11")))
        << "an X11 session with a nested compositor is still X11";
}

TEST(WaylandSourceSelectionTest, ProbesUntilABackendAppliesThenKeepsIt)
{
    const WaylandClock::time_point t0 {};
    std::optional<WaylandSessionFacts> offered; // no compositor yet
    int probes = 0;
    std::vector<WaylandWindowBackend> built;
    FakeWindowSource* made = nullptr;
    WaylandBackendFactories factories;
    factories.probe = [&] {
        ++probes;
        return offered;
    };
    factories.window = [&](WaylandWindowBackend backend) -> std::unique_ptr<WaylandWindowSource> {
        built.push_back(backend);
        auto source = std::make_unique<FakeWindowSource>();
        source->front = WaylandFrontWindow { QStringLiteral("t"), QStringLiteral("a") };
        made = source.get();
        return source;
    };
    factories.idle = [](WaylandIdleBackend) { return std::make_unique<FakeIdleSource>(); };
    auto selection = std::make_shared<WaylandSourceSelection>(factories);
    SelectedWaylandWindowSource windows(selection);
    SelectedWaylandIdleSource idle(selection);

    windows.refresh(t0);
    EXPECT_EQ(windows.problem(), CaptureSessionProblem::waylandCompositorUnreachable);
    EXPECT_EQ(windows.frontWindow(), std::nullopt);
    EXPECT_EQ(idle.secondsSinceLastInput(t0), std::nullopt);

    offered
        = WaylandSessionFacts { { QStringLiteral("wl_seat") }, { QStringLiteral("org.freedesktop.DBus") } };
    windows.refresh(t0 + 1s);
    EXPECT_EQ(probes, 1) << "probes wait their interval";
    windows.refresh(t0 + 5s);
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(windows.problem(), CaptureSessionProblem::waylandWindowUnreadable)
        << "a compositor that offers nothing";

    // The Shell's name appears late at login.
    offered->busNames.append(QStringLiteral("org.gnome.Shell"));
    windows.refresh(t0 + 10s);
    ASSERT_EQ(built, std::vector { WaylandWindowBackend::gnomeShellExtension });
    EXPECT_EQ(windows.problem(), std::nullopt);
    ASSERT_TRUE(windows.frontWindow());
    made->currentProblem = CaptureSessionProblem::gnomeExtensionNotEnabled;
    EXPECT_EQ(windows.problem(), CaptureSessionProblem::gnomeExtensionNotEnabled)
        << "the source's own word wins";

    windows.refresh(t0 + 60s);
    EXPECT_EQ(probes, 3) << "a chosen backend is kept";
    EXPECT_EQ(built.size(), 1u);
    EXPECT_EQ(selection->idleBackend(), std::nullopt) << "without an idle protocol the session bus answers";
}

#include "app/onboarding/OnboardingDesktopController.h"
#include "app/onboarding/OnboardingTitleAccess.h"
#include "app/onboarding/OnboardingTitleAccessSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Problem = CaptureSessionProblem;
using Session = SettingsPermissions::Session;
using State = OnboardingTitleAccess::State;

TEST(OnboardingTitleAccessTest, EachSessionSaysTruthfullyWhetherTitlesAreRead)
{
    const struct {
        Session session;
        std::optional<Problem> problem;
        bool asked;
        State state;
    } cases[] = {
        { Session::x11, std::nullopt, false, State::granted },
        { Session::wayland, std::nullopt, false, State::granted },
        { Session::none, std::nullopt, false, State::unavailable },
        { Session::x11, Problem::displayUnreachable, false, State::notGranted },
        { Session::wayland, Problem::waylandWindowUnreadable, true, State::unavailable },
        { Session::wayland, Problem::kwinScriptUnavailable, true, State::notGranted },
        { Session::wayland, Problem::gnomeExtensionNotEnabled, false, State::notGranted },
        { Session::wayland, Problem::gnomeExtensionNotEnabled, true, State::awaitingLogin },
        { Session::wayland, Problem::waylandWindowSourceStarting, false, State::notGranted },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnboardingTitleAccess::stateFor({ c.session, c.problem }, c.asked), c.state)
            << int(c.session) << " " << (c.problem ? int(*c.problem) : -1);
    EXPECT_EQ(OnboardingTitleAccess::statusText(State::awaitingLogin), QStringLiteral("注销并重新登录后生效"));
    EXPECT_EQ(OnboardingTitleAccess::statusText(State::unavailable), QStringLiteral("此桌面不提供前台窗口的信息"));
    EXPECT_FALSE(OnboardingTitleAccess::showsRequestButton(State::unavailable));
    EXPECT_FALSE(OnboardingTitleAccess::showsRequestButton(State::awaitingLogin));
}

// A desktop whose reading the test sets, counting what was asked of it.
struct FakeDesktop {
    OnboardingTitleAccess::Reading reading { Session::wayland, Problem::gnomeExtensionNotEnabled };
    int asks = 0;
    int opened = 0;
    bool hasExtensionsApp = true;
    OnboardingTitleAccess::Source source()
    {
        return { [this] { return reading; }, [this] { ++asks; }, [this] { return hasExtensionsApp; },
            [this] { ++opened; } };
    }
};

TEST(OnboardingTitleAccessTest, OnGnomeTheRequestAsksAgainAndThenWaitsForANewLogin)
{
    FakeDesktop desktop;
    OnboardingTitleAccess access(desktop.source());
    EXPECT_EQ(access.state(), State::notGranted);
    EXPECT_TRUE(access.canOpenSettings());
    access.request();
    EXPECT_EQ(desktop.asks, 1);
    EXPECT_EQ(access.state(), State::awaitingLogin);
    access.openSettingsIfNeeded();
    EXPECT_EQ(desktop.opened, 1);
    // After the login the extension runs: titles are read, and a later loss asks afresh.
    desktop.reading.problem.reset();
    access.recheck();
    EXPECT_TRUE(access.isGranted());
    EXPECT_FALSE(access.canOpenSettings());
    access.request();
    EXPECT_EQ(desktop.asks, 1) << "nothing is asked while titles are read";
    desktop.reading.problem = Problem::gnomeExtensionNotEnabled;
    access.recheck();
    EXPECT_EQ(access.state(), State::notGranted);
}

TEST(OnboardingTitleAccessTest, ADesktopWithoutASourceOffersNothingToAskOrOpen)
{
    FakeDesktop desktop;
    desktop.reading = { Session::wayland, Problem::waylandWindowUnreadable };
    OnboardingTitleAccess access(desktop.source());
    access.request();
    access.openSettingsIfNeeded();
    EXPECT_EQ(desktop.asks, 0);
    EXPECT_EQ(desktop.opened, 0);
    EXPECT_EQ(access.state(), State::unavailable);
}

TEST(OnboardingTitleAccessSourceTest, GnomesExtensionsAppIsFoundOnlyOnGnome)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("applications"));
    QFile entry(folder.filePath(QStringLiteral("applications/org.gnome.Extensions.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_EQ(OnboardingTitleAccessSource::gnomeExtensionsApp(QStringLiteral("ubuntu:GNOME"), { folder.path() }),
        entry.fileName());
    EXPECT_EQ(OnboardingTitleAccessSource::gnomeExtensionsApp(QStringLiteral("KDE"), { folder.path() }), std::nullopt);
    EXPECT_EQ(OnboardingTitleAccessSource::gnomeExtensionsApp(QStringLiteral("GNOME"), { QStringLiteral("/nonexistent") }),
        std::nullopt);
}

// Records the window work in order.
struct RecordingWindows final : OnboardingDesktopWindows {
    QStringList calls;
    bool welcomeVisible = false;
    bool mainPresent = true;
    std::function<void()> pendingReveal;
    void suppressMain() override { calls << "suppressMain"; }
    void hideMain() override { calls << "hideMain"; }
    void showWelcome() override
    {
        calls << "showWelcome";
        welcomeVisible = true;
    }
    void positionWelcome() override { calls << "positionWelcome"; }
    bool isWelcomeVisible() const override { return welcomeVisible; }
    void removeWelcome() override
    {
        calls << "removeWelcome";
        welcomeVisible = false;
    }
    void showScrim(bool animated) override { calls << (animated ? "showScrim" : "showScrim(at once)"); }
    void removeScrim() override { calls << "removeScrim"; }
    bool hasMainWindow() const override { return mainPresent; }
    void revealMain(bool, std::function<void()> done) override
    {
        calls << "revealMain";
        pendingReveal = std::move(done);
    }
    void bringMainForward() override { calls << "bringMainForward"; }
    void makeMainOpaque() override { calls << "makeMainOpaque"; }
    bool mainReachable = true;
    bool isMainReachable() const override { return mainReachable; }
    void minimiseWelcome() override { calls << "minimiseWelcome"; }
    void showMainMinimised() override
    {
        calls << "showMainMinimised";
        mainReachable = true;
    }
};

void turn()
{
    QCoreApplication::processEvents();
}

TEST(OnboardingDesktopControllerTest, AFirstRunShowsTheWelcomeThenRevealsTheFlowOncePerStart)
{
    RecordingWindows windows;
    OnboardingDesktopController controller(windows, true);
    controller.attach();
    controller.attach();
    EXPECT_EQ(windows.calls, QStringList { "suppressMain" }) << "the welcome waits for the next turn";
    turn();
    EXPECT_EQ(windows.calls, (QStringList { "suppressMain", "hideMain", "showWelcome", "positionWelcome", "showScrim" }));
    windows.calls.clear();
    controller.start();
    controller.start();
    EXPECT_EQ(controller.phase(), OnboardingDesktopController::Phase::panel);
    controller.panelContentAttached();
    controller.panelContentAttached();
    EXPECT_EQ(windows.calls, QStringList { "revealMain" });
    windows.pendingReveal();
    EXPECT_EQ(windows.calls, (QStringList { "revealMain", "removeWelcome", "removeScrim" }));
    EXPECT_TRUE(controller.reopen());
    EXPECT_EQ(windows.calls.last(), QStringLiteral("bringMainForward"));
    controller.finish();
    EXPECT_FALSE(controller.reopen());
    windows.calls.clear();
    controller.attach();
    controller.start();
    controller.returnToWelcome();
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST(OnboardingDesktopControllerTest, LateWorkOfAnEarlierCourseDoesNothing)
{
    RecordingWindows windows;
    OnboardingDesktopController controller(windows, false);
    controller.attach();
    controller.dismissWelcome(); // Escape before the deferred welcome
    turn();
    EXPECT_FALSE(windows.calls.contains(QStringLiteral("showWelcome")));
    EXPECT_TRUE(controller.reopen()) << "a reopen brings the dismissed welcome back";
    EXPECT_TRUE(windows.welcomeVisible);
    controller.start();
    controller.panelContentAttached();
    const auto firstReveal = windows.pendingReveal;
    controller.returnToWelcome(); // within the fade
    windows.calls.clear();
    firstReveal();
    EXPECT_TRUE(windows.calls.isEmpty()) << "the interrupted reveal leaves the welcome alone";
    EXPECT_TRUE(windows.welcomeVisible);
    controller.start();
    controller.panelContentAttached();
    EXPECT_EQ(windows.calls.count(QStringLiteral("revealMain")), 1) << "a new start reveals again";
}

TEST(OnboardingDesktopControllerTest, ActivationMovesTheScrimOnlyWhileTheWelcomeShows)
{
    RecordingWindows windows;
    OnboardingDesktopController controller(windows, true);
    controller.attach();
    turn();
    windows.calls.clear();
    controller.applicationDidResignActive();
    controller.applicationDidBecomeActive();
    controller.screenParametersChanged();
    EXPECT_EQ(windows.calls,
        (QStringList { "removeScrim", "showScrim", "positionWelcome", "removeScrim", "showScrim" }));
    controller.dismissWelcome();
    windows.calls.clear();
    controller.applicationDidBecomeActive();
    EXPECT_TRUE(windows.calls.isEmpty());
    controller.close();
    windows.calls.clear();
    controller.applicationDidResignActive();
    EXPECT_TRUE(windows.calls.isEmpty()) << "after close nothing follows activation";
}

// Nothing else of the program can be reached while the welcome shows (no tray yet): it
// never leaves the desktop without a window of the program.
TEST(OnboardingDesktopControllerTest, TheWelcomeNeverLeavesTheProgramWithoutASurface)
{
    RecordingWindows windows;
    windows.mainReachable = false;
    OnboardingDesktopController controller(windows, false);
    controller.attach();
    turn();
    windows.calls.clear();
    controller.dismissWelcome();
    EXPECT_EQ(windows.calls, (QStringList { "minimiseWelcome", "removeScrim" })) << "Escape minimises";
    EXPECT_EQ(controller.phase(), OnboardingDesktopController::Phase::welcome);

    // The desktop closes the welcome window: its scrim goes and the main window is left,
    // minimised; activating it brings the welcome back.
    windows.welcomeVisible = false;
    windows.calls.clear();
    controller.welcomeClosed();
    EXPECT_EQ(windows.calls, (QStringList { "removeScrim", "showMainMinimised" }));
    windows.calls.clear();
    controller.applicationDidBecomeActive();
    EXPECT_EQ(windows.calls, (QStringList { "hideMain", "showWelcome", "positionWelcome", "showScrim(at once)" }));
    windows.calls.clear();
    controller.applicationDidBecomeActive();
    EXPECT_EQ(windows.calls, (QStringList { "showScrim(at once)" })) << "once only";
}

TEST(OnboardingDesktopControllerTest, AStartWithoutAMainWindowAsksForOne)
{
    RecordingWindows windows;
    windows.mainPresent = false;
    OnboardingDesktopController controller(windows, true);
    int opened = 0;
    controller.setOpenMainWindow([&] { ++opened; });
    controller.start();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(controller.reopen());
}

} // namespace

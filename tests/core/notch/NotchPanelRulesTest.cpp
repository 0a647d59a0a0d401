#include "core/notch/MenuBarStatusProjection.h"
#include "core/notch/NotchPanelRules.h"

#include <gtest/gtest.h>

using K = NotchSurfaceState::Kind;
using namespace NotchPanelRules;

TEST(NotchPanelRulesTest, PresentationSettingDecidesWhoShows)
{
    struct Case {
        const char* name;
        TopStatusPresentation presentation;
        K kind;
        bool showFocus;
        bool expected;
    };
    const std::vector<Case> cases {
        { "notch recording", TopStatusPresentation::notch, K::recording, true, true },
        { "menu bar codex", TopStatusPresentation::menuBar, K::codexCompletion, true, true },
        { "menu bar receipt", TopStatusPresentation::menuBar, K::focusStartReceipt, true, true },
        { "menu bar review", TopStatusPresentation::menuBar, K::focusEnded, true, true },
        { "menu bar receipt without focus", TopStatusPresentation::menuBar, K::focusStartReceipt, false, false },
        { "menu bar recording", TopStatusPresentation::menuBar, K::recording, true, false },
        { "hidden codex", TopStatusPresentation::hidden, K::codexCompletion, true, false },
    };
    for (const Case& c : cases) {
        VisibilityInputs in;
        in.settings.topStatusPresentation = c.presentation;
        in.settings.showFocus = c.showFocus;
        in.state = NotchSurfaceState::of(c.kind);
        EXPECT_EQ(shouldShowNotchPanel(in), c.expected) << c.name;
    }
}

TEST(NotchPanelRulesTest, PausedTrackingAndScreensHideThePanel)
{
    VisibilityInputs in;
    in.isTrackingPaused = true;
    in.settings.hideWhenPaused = true;
    in.state = NotchSurfaceState::of(K::trackingPaused);
    EXPECT_FALSE(shouldShowNotchPanel(in));
    in.state = NotchSurfaceState::of(K::codexCompletion);
    EXPECT_TRUE(shouldShowNotchPanel(in));
    in.settings.hideWhenPaused = false;
    in.state = NotchSurfaceState::of(K::trackingPaused);
    EXPECT_TRUE(shouldShowNotchPanel(in));

    in.settings.topBarFallback = false;
    EXPECT_FALSE(shouldShowNotchPanel(in));
    in.targetScreenHasHousing = true;
    EXPECT_TRUE(shouldShowNotchPanel(in));
    in.targetScreenHasHousing = false;
    in.hasTargetScreen = false;
    EXPECT_TRUE(shouldShowNotchPanel(in));
}

TEST(NotchPanelRulesTest, DispositionAndFrame)
{
    using P = NotchPresentationMode;
    EXPECT_EQ(disposition(true, P::hoverExpanded, true, false), Disposition::raised);
    EXPECT_EQ(disposition(true, P::pinned, false, false), Disposition::raised);
    EXPECT_EQ(disposition(true, P::compact, false, false), Disposition::ambient);
    EXPECT_EQ(disposition(true, P::compact, true, true), Disposition::ambient);
    EXPECT_EQ(disposition(true, P::compact, true, false), Disposition::setAside);
    EXPECT_EQ(disposition(false, P::pinned, false, true), Disposition::hiddenByPreference);
    EXPECT_EQ(panelFrame(QRectF(0, 0, 1512, 982)), QRectF(414, 0, 684, 982));
    EXPECT_EQ(panelFrame(QRectF(1920, 0, 1280, 1024)), QRectF(1920 + 298, 0, 684, 1024));
}

TEST(NotchPanelRulesTest, ForeignFullScreenComparesOnlyTheSize)
{
    const QRectF screen(0, 0, 1512, 982);
    const std::vector<ListedWindow> windows {
        { 41, QRectF(0, 0, 1509, 982), false }, // 3 narrower
        { 42, QRectF(3000, 0, 1511, 981), false }, // 1 smaller each way, elsewhere
        { 43, QRectF(0, 0, 1512, 982), true }, // a desktop element
        { std::nullopt, QRectF(0, 0, 1512, 982), false },
    };
    EXPECT_FALSE(looksFullScreen(41, windows, screen));
    EXPECT_TRUE(looksFullScreen(42, windows, screen));
    EXPECT_FALSE(looksFullScreen(43, windows, screen));
    EXPECT_FALSE(looksFullScreen(std::nullopt, windows, screen));
    EXPECT_FALSE(looksFullScreen(42, windows, std::nullopt));
}

TEST(NotchPanelRulesTest, HoverFollowsTheDelays)
{
    // Entry 0.15 s, exit 0.16 s, on a clock the test drives.
    const int entry = hoverEntryDelayMs(0.15);
    NotchHoverTracker h;
    h.pointer(0, true, true, entry);
    h.advance(100);
    h.pointer(100, false, true, entry);
    h.advance(400);
    EXPECT_FALSE(h.isHovering()) << "0.10 s in the area is no hover";
    EXPECT_FALSE(h.exitPending());

    h.pointer(1000, true, true, entry);
    EXPECT_TRUE(h.advance(1200)) << "0.2 s sets it";
    EXPECT_TRUE(h.isHovering());
    h.pointer(1200, false, true, entry);
    h.advance(1300);
    h.pointer(1300, true, true, entry);
    h.advance(1600);
    EXPECT_TRUE(h.isHovering()) << "back within 0.1 s keeps it";
    h.pointer(1600, false, true, entry);
    EXPECT_EQ(h.nextDeadline(), 1760);
    h.advance(1800);
    EXPECT_FALSE(h.isHovering()) << "0.2 s outside clears it";

    h.pointer(2000, true, true, entry);
    h.advance(2200);
    EXPECT_TRUE(h.pointer(2210, true, false, entry)) << "hover expansion off clears at once";
    EXPECT_FALSE(h.isHovering());
    EXPECT_FALSE(h.nextDeadline());
}

TEST(NotchPanelRulesTest, DelaysAndThrottle)
{
    EXPECT_EQ(hoverEntryDelayMs(0), 100);
    EXPECT_EQ(hoverEntryDelayMs(0.05), 100);
    EXPECT_EQ(hoverEntryDelayMs(5), 1000);
    EXPECT_EQ(hoverEntryDelayMs(std::nan("")), 150);
    NotchPointerThrottle throttle;
    EXPECT_TRUE(throttle.admit(1000));
    EXPECT_FALSE(throttle.admit(1030));
    EXPECT_TRUE(throttle.admit(1050));
}

// The poll of a resting pointer: the motion pace for a second, then 0.25 s until it has
// rested for ten seconds, then 0.5 s for as long as it rests.
TEST(NotchPanelRulesTest, ARestingPointerIsPolledLessOften)
{
    struct Case {
        int restingPolls;
        int intervalMs;
    };
    for (const Case& c : { Case { 0, 40 }, Case { 24, 40 }, Case { 25, 250 }, Case { 60, 250 }, Case { 61, 500 },
             Case { 1'000'000, 500 } })
        EXPECT_EQ(restingPointerPollIntervalMs(c.restingPolls), c.intervalMs) << c.restingPolls;
}

TEST(MenuBarStatusProjectionTest, FocusWinsOverBreakAndBreakOverPause)
{
    struct Case {
        bool paused;
        FocusPhase phase;
        std::optional<QString> breakTime;
        MenuBarStatusProjection expected;
    };
    const QString focusTime = QStringLiteral("12:30");
    const std::vector<Case> cases {
        { true, FocusPhase::active, QStringLiteral("4:00"),
            { MenuBarStatusKind::focusActive, QStringLiteral("专注中"), QStringLiteral("专注 12:30"), QStringLiteral("scope") } },
        { false, FocusPhase::paused, QStringLiteral("4:00"),
            { MenuBarStatusKind::focusPaused, QStringLiteral("专注已暂停"), QStringLiteral("暂停 12:30"),
                QStringLiteral("pause.circle") } },
        { true, FocusPhase::ended, QStringLiteral("4:00"),
            { MenuBarStatusKind::manualBreak, QStringLiteral("休息中"), QStringLiteral("休息 4:00"),
                QStringLiteral("cup.and.saucer") } },
        { true, FocusPhase::ready, std::nullopt,
            { MenuBarStatusKind::trackingPaused, QStringLiteral("记录已暂停"), QStringLiteral("已暂停"),
                QStringLiteral("pause.circle") } },
        { false, FocusPhase::ended, std::nullopt,
            { MenuBarStatusKind::recording, QStringLiteral("记录中"), QStringLiteral("记录中"), QStringLiteral("clock") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarStatusProjection::resolve(c.paused, c.phase, focusTime, c.breakTime), c.expected);
}

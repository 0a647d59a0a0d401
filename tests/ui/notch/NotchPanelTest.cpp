// The top panel over a real store (a database file in a temporary folder) offscreen: the
// root view's sizes, the start receipt and the transitions on a clock the test moves, the
// controller's placement, visibility, hover and header clicks, and every control of the
// surface and of the tray menu.
#include "../shell/ShellStoreFixture.h"
#include "NotchSurfaceFixture.h"
#include "NotchTestSupport.h"

#include "app/agent/CodexCompletionController.h"
#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "app/shortcuts/GlobalShortcutRegistry.h"
#include "capture/ActivityCaptureUpdate.h"
#include "core/ShellSection.h"
#include "core/ZedeRiviDayBoundary.h"
#include "timeline/replay/DogfoodReplayCommand.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/notch/NotchSurfaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

struct NotchFixture : ShellStoreFixture {
    ManualNotchTimers timers;
    std::shared_ptr<RecordingNotchDesktop::Log> log = std::make_shared<RecordingNotchDesktop::Log>();
    std::unique_ptr<CodexCompletionController> reminders;
    std::vector<NotchScreenInfo> screens;
    std::vector<QUrl> opened;
    bool openSucceeds = true;
    QPointF pointer { -100, -100 };
    // The pointer is also polled, as where the desktop reports no raw motion.
    bool pollsPointer = false;
    std::unique_ptr<NotchPanelController> controller;
    int mainWindowActivations = 0;
    // What brings the main window forward; none: the controller's own.
    std::function<void()> activateMainWindow;

    NotchFixture()
    {
        CodexCompletionController::Dependencies deps;
        deps.source = std::make_unique<NotchSilentCodexSource>();
        deps.now = [this] { return now; };
        reminders = std::make_unique<CodexCompletionController>(std::move(deps));
        reminders->setEnabled(true, [] {}, [] {});
        NotchScreenInfo screen;
        screen.frame = QRectF(0, 0, 1512, 982);
        screen.availableFrame = QRectF(0, 24, 1512, 958);
        screen.name = QStringLiteral("测试屏幕");
        screens = { screen };
    }

    NativeNotchView::Options viewOptions()
    {
        NativeNotchView::Options o;
        o.timers = &timers;
        o.reduceMotion = [] { return false; };
        o.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
        o.openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return openSucceeds;
        };
        return o;
    }

    // `realTime`: the panel runs on the process's clock and Qt's animation timer.
    NotchPanelController& start(bool realTime = false)
    {
        NotchPanelController::Environment e;
        e.pointerLocation = [this] { return pointer; };
        e.desktop = std::make_unique<RecordingNotchDesktop>(log);
        e.mainWindow = [] { return static_cast<QWidget*>(nullptr); };
        e.activateMainWindow = activateMainWindow;
        NotchScreenSource source;
        source.screens = [this] { return screens; };
        source.mainWindowScreen = [] { return std::optional<int>(); };
        source.primaryScreen = [] { return std::optional<int>(0); };
        e.screens = source;
        e.timers = realTime ? nullptr : &timers;
        if (!realTime)
            e.clockMs = [this] { return timers.now; };
        e.reminders = reminders.get();
        e.viewOptions = viewOptions();
        if (realTime)
            e.viewOptions.timers = nullptr;
        e.pollsPointer = pollsPointer;
        controller = std::make_unique<NotchPanelController>(*store, std::move(e));
        controller->show();
        settle();
        return *controller;
    }

    // Queued work, then what is due on the test's clock.
    void settle(qint64 ms = 0)
    {
        QApplication::processEvents();
        timers.advance(ms);
        QApplication::processEvents();
    }

    void hoverAtTopCentre()
    {
        pointer = QPointF(756, 5);
        controller->handleMouseMoved(pointer);
        settle(200);
        settle(300);
    }

    void receiveCodexEvent()
    {
        CodexCompletionEvent event;
        event.threadID = QUuid::fromString(QStringLiteral("{5e7a0000-0000-0000-0000-0000000000aa}"));
        event.turnID = QUuid::fromString(QStringLiteral("{5e7a0000-0000-0000-0000-0000000000ab}"));
        event.receivedAt = now;
        event.workspace = QStringLiteral("pallamo");
        event.reply = QStringLiteral("已完成重构。");
        reminders->receive(event);
    }
};

} // namespace

TEST(NotchRootViewTest, SizesFollowThePlacement)
{
    NotchFixture f;
    NotchDisplayProfile profile;
    NativeNotchView view(*f.store, profile, *f.reminders, {}, f.viewOptions());
    struct Case {
        NotchPlacementMode mode;
        double height;
        QSizeF compact;
        double header;
    };
    const std::vector<Case> cases {
        { NotchPlacementMode::hardwareNotch, 38, QSizeF(286, 38), 38 },
        { NotchPlacementMode::topBarFallback, 24, QSizeF(300, 20), 24 },
        { NotchPlacementMode::topBarFallback, 20, QSizeF(300, 18), 20 },
    };
    for (const Case& c : cases) {
        profile.update(c.mode, c.height, 190, QStringLiteral("屏幕"));
        EXPECT_EQ(view.compactSurfaceSize(), c.compact);
        EXPECT_EQ(view.surfaceWidth(), c.compact.width());
        EXPECT_EQ(view.headerInteractionHeight(), c.header);
    }
    EXPECT_EQ(view.presentation(), P::compact);
    EXPECT_EQ(view.mainTitle(), QStringLiteral("记录中"));
}

TEST(NotchRootViewTest, AnUntouchedReceiptClosesAfterEightSeconds)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    NativeNotchView& view = *panel.view();
    f.store->focus().startFocusFromMenuBar();
    f.settle();
    ASSERT_EQ(view.surfaceState().kind, K::focusStartReceipt);
    EXPECT_EQ(view.presentation(), P::pinned);
    EXPECT_EQ(view.surfaceWidth(), 600);
    f.settle(7900);
    EXPECT_EQ(view.surfaceState().kind, K::focusStartReceipt);
    f.settle(200);
    EXPECT_EQ(view.surfaceState().kind, K::focusActive);
    EXPECT_TRUE(view.suppressHoverUntilExit());

    // A touched receipt stays until the session ends, which clears it at once.
    f.store->focus().endFocusFromMenuBar();
    f.store->focus().dismissFocusCompletionPrompt();
    f.store->focus().startFocusFromMenuBar();
    f.settle();
    ASSERT_EQ(view.surfaceState().kind, K::focusStartReceipt);
    view.setDescriptionFocused(true);
    f.settle(9000);
    EXPECT_EQ(view.surfaceState().kind, K::focusStartReceipt);
    f.store->focus().endFocusFromMenuBar();
    f.settle();
    EXPECT_FALSE(view.receiptSessionId());
    EXPECT_EQ(view.surfaceState().kind, K::focusEnded);
}

TEST(NotchRootViewTest, ASessionWithALaunchContextGetsNoReceipt)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
    f.settle();
    EXPECT_EQ(panel.view()->surfaceState().kind, K::focusActive);
    EXPECT_EQ(panel.view()->compactStatusText(), QStringLiteral("专注中 · 写周报"));
}

TEST(NotchRootViewTest, OpeningReportsInteractionOnlyOnceItSettles)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    std::vector<bool> reports;
    NativeNotchView& view = *panel.view();
    f.hoverAtTopCentre();
    EXPECT_EQ(view.presentation(), P::hoverExpanded);
    EXPECT_TRUE(panel.isExpandedSurfaceInteractive());
    EXPECT_EQ(view.shellProgress(), 1);
    EXPECT_EQ(view.expandedPanelOpacity(), 1);

    // Leaving closes 0.16 s later; the closing outline takes 0.2 s.
    f.pointer = QPointF(756, 600);
    panel.handleMouseMoved(f.pointer);
    f.settle(170);
    EXPECT_FALSE(panel.isExpandedSurfaceInteractive());
    EXPECT_EQ(view.presentation(), P::hoverExpanded) << "the expanded layout fades inside the closing outline";
    f.settle(250);
    EXPECT_EQ(view.presentation(), P::compact);
    EXPECT_EQ(panel.currentPresentation(), P::compact);
    EXPECT_FALSE(view.hasMotionTask());
}

TEST(NotchPanelControllerTest, StandsAtTheTopCentreAndTakesClicksOnlyOnTheSurface)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    ASSERT_TRUE(panel.panel());
    EXPECT_EQ(panel.panel()->geometry(), QRect(414, 0, 684, 982));
    EXPECT_EQ(panel.panel()->windowTitle(), QStringLiteral("Pallamo Notch"));
    EXPECT_TRUE(panel.panel()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel.isPanelVisible());
    EXPECT_EQ(panel.lastDisposition(), NotchPanelRules::Disposition::ambient);
    EXPECT_EQ(panel.profile().mode(), NotchPlacementMode::topBarFallback);
    EXPECT_EQ(panel.profile().closedSurfaceHeight(), 24);
    EXPECT_EQ(panel.compactSurfaceFrame(), QRectF(606, 0, 300, 20));

    // Beside the surface: no input region, so clicks reach the window beneath.
    panel.handleMouseMoved(QPointF(300, 10));
    EXPECT_FALSE(f.log->inputRegion);
    panel.handleMouseMoved(QPointF(756, 10));
    ASSERT_TRUE(f.log->inputRegion);
    EXPECT_EQ(f.log->inputRegion->boundingRect(), QRect(192, 0, 300, 20));
    // The region follows the rounded outline: its cut bottom corners are not in it.
    EXPECT_TRUE(f.log->inputRegion->contains(QPoint(342, 18)));
    EXPECT_FALSE(f.log->inputRegion->contains(QPoint(193, 19)));
    EXPECT_FALSE(f.log->inputRegion->contains(QPoint(490, 19)));
    EXPECT_TRUE(panel.profile().isPointerInsideSurface());

    // A housing screen injected: the compact surface wraps it.
    NotchScreenInfo housing = f.screens.front();
    housing.safeAreaTopInset = 37.5;
    housing.auxiliaryTopLeftWidth = 650;
    housing.auxiliaryTopRightWidth = 660;
    f.screens = { housing };
    panel.positionPanel();
    EXPECT_EQ(panel.profile().mode(), NotchPlacementMode::hardwareNotch);
    EXPECT_EQ(panel.profile().notchWidth(), 206);
    EXPECT_EQ(panel.view()->compactSurfaceSize(), QSizeF(302, 38));
}

TEST(NotchPanelControllerTest, SettingsAndFullScreenDecideTheDisposition)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    const int hides = f.store->timeline().notchMenuBarSignals().notchHideEvents;
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::hidden);
    f.settle();
    EXPECT_FALSE(panel.isPanelVisible());
    EXPECT_FALSE(panel.panel()->isVisible());
    EXPECT_FALSE(f.log->pointerStarted);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchHideEvents, hides + 1);
    f.store->settings().updateMenuBarDisplayStyle(MenuBarDisplayStyle::iconOnly);
    f.settle();
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchHideEvents, hides + 1) << "a further change while hidden counts none";

    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::notch);
    f.settle();
    EXPECT_TRUE(panel.isPanelVisible());
    f.log->fullScreen = true;
    f.log->workspace();
    f.settle();
    EXPECT_EQ(panel.lastDisposition(), NotchPanelRules::Disposition::setAside);
    EXPECT_FALSE(panel.panel()->isVisible());
    EXPECT_TRUE(f.log->pointerStarted) << "the monitors keep running over a full-screen window";
    f.hoverAtTopCentre();
    EXPECT_EQ(panel.lastDisposition(), NotchPanelRules::Disposition::raised);
    EXPECT_TRUE(panel.panel()->isVisible());
    EXPECT_GT(f.log->raises, 0);
    f.pointer = QPointF(756, 600);
    f.store->settings().updateNotchSettings([](NotchSettings& n) { n.compactAlwaysOnTop = true; });
    f.settle(1000);
    EXPECT_EQ(panel.lastDisposition(), NotchPanelRules::Disposition::ambient);
}

TEST(NotchPanelControllerTest, ThePointerFromTheDesktopIsThrottled)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    ASSERT_TRUE(f.log->moved);
    f.pointer = QPointF(756, 5);
    f.log->moved();
    f.timers.now += 30;
    f.pointer = QPointF(100, 500);
    f.log->moved(); // dropped: 0.03 s after the first
    f.settle();
    EXPECT_TRUE(panel.profile().isPointerInsideSurface());
    f.settle(200);
    EXPECT_TRUE(panel.profile().isHoveringSurface());
}

TEST(NotchPanelControllerTest, HeaderClicksOpenTheTimeFlowOrTheFocusPage)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    f.store->selectShellSection(ShellSection::settings, f.now, f.calendar);
    QTest::mouseClick(panel.panel(), Qt::LeftButton, {}, QPoint(342, 8));
    EXPECT_EQ(f.store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().notchOpenCurrentBlock, 1);

    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("读论文"), std::nullopt });
    f.store->focus().pauseFocus(f.now);
    f.settle();
    EXPECT_TRUE(panel.handleHeaderClick());
    EXPECT_EQ(f.store->selectedSection(), ShellSection::focus);
    f.store->settings().updateNotchSettings([](NotchSettings& n) { n.showFocus = false; });
    f.settle();
    panel.handleHeaderClick();
    EXPECT_EQ(f.store->selectedSection(), ShellSection::zedeRivi);
}

TEST(NotchPanelControllerTest, ACodexReminderOpensItsTaskOrSaysWhyNot)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    f.receiveCodexEvent();
    f.settle();
    ASSERT_EQ(panel.currentSurfaceState().kind, K::codexCompletion);
    EXPECT_EQ(panel.view()->presentation(), P::pinned);
    EXPECT_EQ(panel.view()->surfaceWidth(), 680);
    f.openSucceeds = false;
    panel.handleHeaderClick();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_TRUE(f.opened.front().toString().endsWith(QStringLiteral("5e7a0000-0000-0000-0000-0000000000aa")));
    EXPECT_EQ(f.reminders->setupMessage(), QStringLiteral("无法打开 Codex 任务，请检查桌面 App 是否已安装。"));
    EXPECT_TRUE(f.reminders->current());
    f.openSucceeds = true;
    panel.handleHeaderClick();
    EXPECT_FALSE(f.reminders->current());
}

TEST(NotchPanelControllerTest, ClosedCallbacksDoNothing)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    panel.close();
    EXPECT_FALSE(panel.panel());
    EXPECT_FALSE(f.reminders->isListening());
    f.store->focus().startFocusFromMenuBar();
    f.settle(9000);
    panel.handleMouseMoved(QPointF(756, 5));
    EXPECT_FALSE(panel.isPanelVisible());
    panel.show();
    ASSERT_TRUE(panel.panel());
    EXPECT_EQ(panel.view()->surfaceState().kind, K::focusActive) << "a session older than the view gets no receipt";
    EXPECT_TRUE(panel.isPanelVisible());
}

// Each control of the expanded surface calls its store operation.
TEST(NotchSurfaceControlsTest, EveryControlActsThroughTheStore)
{
    struct Case {
        const char* name;
        std::function<void(NotchFixture&)> prepare;
        QString button;
        std::function<bool(NotchFixture&)> happened;
    };
    const std::vector<Case> cases {
        { "start focus", [](NotchFixture&) {}, QStringLiteral("专注 · 45 分钟"),
            [](NotchFixture& f) {
                return f.store->focus().hasActiveFocus() && f.controller->view()->surfaceState().kind == K::focusStartReceipt;
            } },
        { "day plan", [](NotchFixture&) {}, QStringLiteral("Day Plan"),
            [](NotchFixture& f) { return f.store->selectedSection() == ShellSection::dayPlan; } },
        { "resume tracking", [](NotchFixture& f) { f.store->timeline().toggleTrackingFromMenuBar(); }, QStringLiteral("恢复记录"),
            [](NotchFixture& f) { return !f.store->timeline().isTrackingPaused(); } },
        { "pause focus",
            [](NotchFixture& f) { f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt }); },
            QStringLiteral("暂停"), [](NotchFixture& f) { return f.store->focus().focus().phase() == FocusPhase::paused; } },
        { "mute",
            [](NotchFixture& f) { f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt }); },
            QStringLiteral("静音"), [](NotchFixture& f) { return f.store->focus().isFocusMuted(); } },
        { "resume focus",
            [](NotchFixture& f) {
                f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt });
                f.store->focus().pauseFocus(f.now);
            },
            QStringLiteral("继续"), [](NotchFixture& f) { return f.store->focus().focus().phase() == FocusPhase::active; } },
        { "end focus",
            [](NotchFixture& f) { f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt }); },
            QStringLiteral("结束"), [](NotchFixture& f) { return f.store->focus().focus().phase() == FocusPhase::ended; } },
        { "end break",
            [](NotchFixture& f) {
                f.store->focus().startManualBreak(f.now);
                f.now = f.now.addSecs(60);
            },
            QStringLiteral("结束休息"),
            [](NotchFixture& f) {
                // The ended break covers its last instant.
                f.now = f.now.addSecs(1);
                return !f.store->focus().hasActiveManualBreak();
            } },
        { "review done",
            [](NotchFixture& f) {
                f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt });
                f.store->focus().endFocus(f.now);
            },
            QStringLiteral("好的"), [](NotchFixture& f) { return !f.store->focus().pendingFocusCompletionSessionID(); } },
        { "codex dismiss", [](NotchFixture& f) { f.receiveCodexEvent(); }, QStringLiteral("忽略这条提醒"),
            [](NotchFixture& f) { return !f.reminders->current(); } },
    };
    for (const Case& c : cases) {
        NotchFixture f;
        NotchPanelController& panel = f.start();
        c.prepare(f);
        f.settle();
        if (panel.view()->presentation() == P::compact)
            f.hoverAtTopCentre();
        QAbstractButton* button = panel.surface()->button(c.button);
        ASSERT_NE(button, nullptr) << c.name;
        button->click();
        f.settle();
        EXPECT_TRUE(c.happened(f)) << c.name;
    }
}

TEST(NotchSurfaceControlsTest, TheReceiptFieldTakesTheKeyboardAndOkayGivesItBack)
{
    NotchFixture f;
    NotchPanelController& panel = f.start();
    f.store->focus().startFocusFromMenuBar();
    f.settle();
    QPlainTextEdit* field = panel.surface()->receiptField();
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(f.log->keyboardTaken, 1);
    QTest::keyClicks(field, QStringLiteral("release notes"));
    EXPECT_TRUE(panel.view()->receiptWasTouched());
    panel.surface()->button(QStringLiteral("好的"))->click();
    f.settle();
    EXPECT_EQ(f.log->keyboardGiven, 1);
    ASSERT_TRUE(f.store->focus().focus().activeSession);
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("release notes"));
    EXPECT_EQ(panel.view()->surfaceState().kind, K::focusActive);
}

// The receipt's field holding the keyboard touches the receipt however the keyboard came
// there, so the receipt never closes under the typing hand; Escape answers the session's
// review as "好的" does and gives the keyboard back.
TEST(NotchSurfaceControlsTest, TheFieldWithTheKeyboardKeepsItsReceiptAndEscapeAnswersTheReview)
{
    {
        // The recording panel's footer greets the session it started with a receipt while
        // the field of the one already shown has the keyboard.
        NotchFixture f;
        NotchPanelController& panel = f.start();
        NativeNotchView& view = *panel.view();
        f.store->focus().startFocusFromMenuBar();
        f.settle();
        QPlainTextEdit* field = panel.surface()->receiptField();
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        view.beginReceipt(*view.receiptSessionId());
        f.settle();
        ASSERT_TRUE(panel.surface()->receiptField() && panel.surface()->receiptField()->hasFocus());
        EXPECT_TRUE(view.receiptWasTouched());
        f.settle(9000);
        EXPECT_EQ(view.surfaceState().kind, K::focusStartReceipt) << "closed under the keyboard";
    }

    NotchFixture f;
    NotchPanelController& panel = f.start();
    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("x"), std::nullopt });
    f.store->focus().endFocus(f.now);
    f.settle();
    ASSERT_EQ(panel.view()->surfaceState().kind, K::focusEnded);
    QAbstractButton* okay = panel.surface()->button(QStringLiteral("好的"));
    ASSERT_NE(okay, nullptr);
    QTest::mousePress(okay->parentWidget(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(okay->parentWidget(), Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_TRUE(panel.holdsKeyboard());
    ASSERT_TRUE(f.store->focus().pendingFocusCompletionSessionID());
    ASSERT_EQ(panel.view()->surfaceState().kind, K::focusEnded);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel.panel(), Qt::Key_Escape);
    f.settle();
    EXPECT_FALSE(f.store->focus().pendingFocusCompletionSessionID());
    EXPECT_NE(panel.view()->surfaceState().kind, K::focusEnded);
    EXPECT_FALSE(panel.holdsKeyboard());
    EXPECT_EQ(f.log->keyboardGiven, 1);
}

TEST(MenuBarStatusControllerTest, TheMenuFollowsTheStateAndEveryItemActs)
{
    NotchFixture f;
    int settingsOpened = 0;
    int activations = 0;
    int quits = 0;
    bool mayOpen = false;
    MenuBarStatusController::Environment e;
    e.mayOpenSettings = [&] { return mayOpen; };
    e.openSettings = [&] { ++settingsOpened; };
    e.activateMainWindow = [&] { ++activations; };
    e.quit = [&] { ++quits; };
    e.trayAvailable = [] { return true; }; // the desktop's tray is not what this test checks
    MenuBarStatusController tray(*f.store, std::move(e));
    tray.start();
    EXPECT_FALSE(tray.statusItem()) << "no item while the panel shows the state";
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    f.settle();
    ASSERT_TRUE(tray.statusItem());
    const auto texts = [&] {
        tray.rebuildMenu();
        QStringList list;
        for (QAction* a : tray.menu()->actions())
            if (!a->isSeparator())
                list << a->text();
        return list;
    };
    const auto trigger = [&](const QString& text) {
        tray.rebuildMenu();
        for (QAction* a : tray.menu()->actions())
            if (a->text() == text)
                a->trigger();
        f.settle();
    };
    EXPECT_EQ(texts(),
        (QStringList { "记录中", "开始专注", "休息 5 分钟", "暂停记录", "打开时间流", "设置…", "退出 Pallamo" }));
    EXPECT_EQ(tray.statusItem()->toolTip(), QStringLiteral("Pallamo · 记录中\n记录中"));

    trigger(QStringLiteral("开始专注"));
    EXPECT_EQ(f.store->focus().focus().phase(), FocusPhase::active);
    EXPECT_TRUE(tray.isClockRunning());
    EXPECT_EQ(texts(), (QStringList { "专注中", "暂停专注", "结束专注", "暂停记录", "打开时间流", "设置…", "退出 Pallamo" }));
    trigger(QStringLiteral("暂停专注"));
    EXPECT_EQ(f.store->focus().focus().phase(), FocusPhase::paused);
    EXPECT_FALSE(tray.isClockRunning()) << "a paused clock stands still";
    trigger(QStringLiteral("继续专注"));
    trigger(QStringLiteral("结束专注"));
    EXPECT_EQ(f.store->focus().focus().phase(), FocusPhase::ended);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().menuBarFocusControls, 3);
    trigger(QStringLiteral("休息 5 分钟"));
    EXPECT_TRUE(f.store->focus().hasActiveManualBreak());
    f.now = f.now.addSecs(60);
    trigger(QStringLiteral("结束休息"));
    f.now = f.now.addSecs(1);
    EXPECT_FALSE(f.store->focus().hasActiveManualBreak());
    trigger(QStringLiteral("暂停记录"));
    EXPECT_TRUE(f.store->timeline().isTrackingPaused());
    EXPECT_EQ(texts().first(), QStringLiteral("记录已暂停"));
    EXPECT_TRUE(texts().contains(QStringLiteral("恢复记录")));
    trigger(QStringLiteral("恢复记录"));
    EXPECT_FALSE(f.store->timeline().isTrackingPaused());
    trigger(QStringLiteral("打开时间流"));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(f.store->timeline().notchMenuBarSignals().menuBarOpenZedeRivi, 1);
    trigger(QStringLiteral("设置…"));
    EXPECT_EQ(settingsOpened, 0) << "nothing before onboarding or without the main interface";
    mayOpen = true;
    trigger(QStringLiteral("设置…"));
    EXPECT_EQ(settingsOpened, 1);
    trigger(QStringLiteral("退出 Pallamo"));
    EXPECT_EQ(quits, 1);

    f.store->settings().updateMenuBarDisplayStyle(MenuBarDisplayStyle::iconOnly);
    f.settle();
    EXPECT_EQ(tray.statusItem()->toolTip(), QStringLiteral("Pallamo · 记录中"));
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::notch);
    f.settle();
    EXPECT_FALSE(tray.statusItem());
    tray.stop();
}

// In real time the opening's values all move on Qt's one animation tick: the panel redraws
// and sends its shape once per frame, not once per value. A second animation of the opening's
// length counts the frames; under load there are fewer of them.
TEST(NotchPanelControllerTest, TheOpeningInRealTimeSendsOneShapePerFrame)
{
    NotchFixture f;
    f.start(true);
    NativeNotchView* view = f.controller->view();
    ASSERT_NE(view, nullptr);
    f.pointer = QPointF(756, 5);
    f.controller->handleMouseMoved(f.pointer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->motion().isRunning(); }, 5000));
    int frames = 0;
    QVariantAnimation clock;
    clock.setStartValue(0.0);
    clock.setEndValue(1.0);
    clock.setDuration(240);
    QObject::connect(&clock, &QVariantAnimation::valueChanged, [&] { ++frames; });
    f.log->inputRegionsSent = 0;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->motion().isRunning(); }, 5000));
    QApplication::processEvents();
    clock.stop();
    EXPECT_EQ(view->shellProgress(), 1);
    ASSERT_GE(frames, 2);
    // One shape per animated value gave about 3.5 a frame. Under load a frame may also carry
    // the delayed panel fade's start, the last report or a late pointer check, so the bound
    // leaves room for those without letting a shape per value through.
    EXPECT_LE(f.log->inputRegionsSent, frames + frames / 2 + 3) << frames << " frames";
}

namespace {

// Captured activity written straight to the store's database file.
CapturedActivityEvent capturedEvent(const QString& name, CapturedActivityEventType type, const QDateTime& start,
    const QDateTime& end, const QString& app)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuidV5(QUuid(), name);
    e.eventType = type;
    e.startedAt = start;
    e.endedAt = end;
    e.appName = app;
    e.bundleId = app.toLower();
    e.windowTitle = app;
    return e;
}

// Work until 18:05 on 5 March, then away: at 18:20 today's away block is open.
void workThenAway(NotchFixture& f)
{
    f.now = f.local(2025, 3, 5, 18, 20);
    f.store->repository()->appendActivityEvent(capturedEvent(QStringLiteral("code"),
        CapturedActivityEventType::appActive, f.local(2025, 3, 5, 17, 0), f.local(2025, 3, 5, 18, 5),
        QStringLiteral("Code")));
    f.store->repository()->appendActivityEvent(capturedEvent(QStringLiteral("away"), CapturedActivityEventType::idle,
        f.local(2025, 3, 5, 18, 5), f.now, QStringLiteral("离开")));
    f.store->timeline().reloadCapturedActivityEvents(f.now);
}

std::optional<TimeBlock> openAwayBlock(const std::vector<TimeBlock>& blocks)
{
    for (const TimeBlock& b : blocks) {
        if (b.state == TimeBlockState::idle && !b.endAt)
            return b;
    }
    return std::nullopt;
}

bool anyBlockAfter(const std::vector<TimeBlock>& blocks, const QDateTime& moment)
{
    return std::any_of(blocks.begin(), blocks.end(),
        [&](const TimeBlock& b) { return b.isVisibleInZedeRivi() && b.endAt.value_or(b.startAt.addSecs(1)) > moment; });
}

} // namespace

// The night is never asked about: today's open away stretch is asked about that evening; the
// next morning, and after a restart, the past day shows nothing after its last activity and
// the panel asks nothing.
TEST(NotchTodayTest, TheNightIsNotAskedAboutOnAPastDay)
{
    NotchFixture f;
    workThenAway(f);
    {
        NotchPanelController& panel = f.start();
        ASSERT_TRUE(openAwayBlock(f.store->timeline().todayFlow().blocks));
        EXPECT_EQ(panel.view()->surfaceState().kind, K::question);
        EXPECT_EQ(panel.view()->questionBlock()->id, openAwayBlock(f.store->timeline().todayFlow().blocks)->id);

        // 09:00 the next morning, with nothing captured since.
        f.now = f.local(2025, 3, 6, 9, 0);
        const Calendar cal = f.store->calendar();
        f.store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(f.now, cal), f.now, cal);
        f.settle();
        EXPECT_NE(panel.view()->surfaceState().kind, K::question);
        f.store->timeline().loadZedeRiviDay(f.local(2025, 3, 5, 12, 0), f.now, cal);
        f.settle();
        EXPECT_FALSE(anyBlockAfter(f.store->timeline().todayFlow().blocks, f.local(2025, 3, 5, 18, 5)));
        EXPECT_NE(panel.view()->surfaceState().kind, K::question);
        f.controller.reset();
    }
    // A restart on the same file.
    f.restart();
    NotchPanelController& panel = f.start();
    const Calendar cal = f.store->calendar();
    f.store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(f.now, cal), f.now, cal);
    f.settle();
    EXPECT_NE(panel.view()->surfaceState().kind, K::question);
    f.store->timeline().loadZedeRiviDay(f.local(2025, 3, 5, 12, 0), f.now, cal);
    f.settle();
    EXPECT_FALSE(anyBlockAfter(f.store->timeline().todayFlow().blocks, f.local(2025, 3, 5, 18, 5)));
    EXPECT_NE(panel.view()->surfaceState().kind, K::question);
}

// The panel asks about today's away time while yesterday is shown, and its answer is stored
// in today's day, ending where the away stretch ended (not at the last redraft).
TEST(NotchTodayTest, ThePanelAsksAboutTodayWhateverDayIsShown)
{
    NotchFixture f;
    workThenAway(f);
    NotchPanelController& panel = f.start();
    const auto away = openAwayBlock(f.store->timeline().todayFlow().blocks);
    ASSERT_TRUE(away);
    // The user comes back 35 s after that redraft; the panel is answered before the next.
    const QDateTime back = f.now.addSecs(35);
    f.now = back.addSecs(10);
    ActivityCaptureUpdate idleEnded { capturedEvent(QStringLiteral("away"), CapturedActivityEventType::idle,
                                          f.local(2025, 3, 5, 18, 5), back, QStringLiteral("离开")),
        ActivityCaptureRefreshReason::sampleUpdated, back };
    ActivityCaptureUpdate work { capturedEvent(QStringLiteral("code2"), CapturedActivityEventType::appActive, back,
                                     f.now, QStringLiteral("Code")),
        ActivityCaptureRefreshReason::sampleUpdated, f.now };
    // As the capture does: each event written, then handed over.
    for (const ActivityCaptureUpdate* update : { &idleEnded, &work }) {
        f.store->repository()->appendActivityEvent(update->event);
        f.store->timeline().applyLightweightCaptureUpdate(*update);
    }

    // Yesterday on screen: still today's question.
    const Calendar cal = f.store->calendar();
    f.store->timeline().loadZedeRiviDay(f.local(2025, 3, 4, 12, 0), f.now, cal);
    f.settle();
    ASSERT_EQ(panel.view()->surfaceState().kind, K::question);
    const auto asked = panel.view()->questionBlock();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->id, away->id);
    panel.view()->answerQuestion(*asked, QStringLiteral("吃饭"));
    f.settle();
    EXPECT_NE(panel.view()->surfaceState().kind, K::question);
    const auto stored = f.store->repository()->loadTimeBlocks(f.local(2025, 3, 5, 3, 0), f.local(2025, 3, 6, 3, 0));
    const auto answered = std::find_if(
        stored.begin(), stored.end(), [&](const TimeBlock& b) { return b.id == away->id; });
    ASSERT_NE(answered, stored.end());
    EXPECT_EQ(answered->title, QStringLiteral("吃饭"));
    EXPECT_EQ(answered->state, TimeBlockState::confirmed);
    EXPECT_EQ(answered->endAt, back);
    // Yesterday's own blocks are untouched, and today shows the answer.
    f.store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(f.now, cal), f.now, cal);
    f.settle();
    const auto shown = std::find_if(f.store->timeline().todayFlow().blocks.begin(), f.store->timeline().todayFlow().blocks.end(),
        [&](const TimeBlock& b) { return b.id == away->id; });
    ASSERT_NE(shown, f.store->timeline().todayFlow().blocks.end());
    EXPECT_EQ(shown->title, QStringLiteral("吃饭"));
}

// The same answer given with today shown also ends the block where the away stretch ended.
TEST(NotchTodayTest, AnAnswerWithTodayShownEndsWhereTheAwayStretchEnded)
{
    NotchFixture f;
    workThenAway(f);
    NotchPanelController& panel = f.start();
    const auto away = openAwayBlock(f.store->timeline().todayFlow().blocks);
    ASSERT_TRUE(away);
    const QDateTime back = f.now.addSecs(35);
    f.now = back.addSecs(10);
    f.store->timeline().applyLightweightCaptureUpdate({ capturedEvent(QStringLiteral("away"), CapturedActivityEventType::idle,
                                                 f.local(2025, 3, 5, 18, 5), back, QStringLiteral("离开")),
        ActivityCaptureRefreshReason::sampleUpdated, back });
    f.store->timeline().applyLightweightCaptureUpdate({ capturedEvent(QStringLiteral("code2"),
                                                 CapturedActivityEventType::appActive, back, f.now,
                                                 QStringLiteral("Code")),
        ActivityCaptureRefreshReason::sampleUpdated, f.now });
    const auto asked = panel.view()->questionBlock();
    ASSERT_TRUE(asked);
    panel.view()->answerQuestion(*asked, QStringLiteral("休息"));
    f.settle();
    const auto stored = f.store->repository()->loadTimeBlocks(f.local(2025, 3, 5, 3, 0), f.local(2025, 3, 6, 3, 0));
    const auto answered = std::find_if(
        stored.begin(), stored.end(), [&](const TimeBlock& b) { return b.id == away->id; });
    ASSERT_NE(answered, stored.end());
    EXPECT_EQ(answered->endAt, back);
}

// With idle questions off the compact panel names the recording only, never the away block.
TEST(NotchTodayTest, TheCompactTextNamesTheRecordingOnly)
{
    NotchFixture f;
    workThenAway(f);
    SettingsViewState settings = f.store->settings().settings();
    settings.notch.askIdle = false;
    f.store->settings().setSettings(settings);
    NotchPanelController& panel = f.start();
    ASSERT_TRUE(openAwayBlock(f.store->timeline().todayFlow().blocks));
    ASSERT_EQ(panel.view()->surfaceState().kind, K::recording);
    EXPECT_EQ(panel.view()->compactStatusText(), QStringLiteral("记录中"));
}

// The panel's header opens the time flow through what brings the window forward, as the tray
// does, so that a ready session is told.
TEST(NotchTodayTest, TheHeaderOpensTheWindowAsTheTrayDoes)
{
    NotchFixture f;
    int activations = 0;
    f.activateMainWindow = [&] { ++activations; };
    NotchPanelController& panel = f.start();
    EXPECT_TRUE(panel.handleHeaderClick());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(f.store->selectedSection(), ShellSection::zedeRivi);
}

namespace {

// The replay's block rows ("start end minutes label status secondary title") of `day`, run
// on the database file as `pallamo --dogfood-replay` runs it.
QStringList replayedRows(const QString& path, const QString& day, const QDateTime& now, const Calendar& calendar)
{
    QStringList out;
    DogfoodReplayCommand::Environment environment { now, calendar, [path] { return path; },
        [&out](const QString& line) { out << line; }, [](const QString&) {} };
    DogfoodReplayCommand::run(
        DogfoodReplayCommand::parse({ QStringLiteral("--dogfood-replay"), day, QStringLiteral("--db"), path }, calendar),
        environment);
    const qsizetype header = out.indexOf(QStringLiteral("final_start final_end minutes label status secondary title"));
    if (header < 0)
        return {};
    QStringList rows;
    for (qsizetype i = header + 1; i < out.size() && !out[i].isEmpty(); ++i)
        rows << out[i];
    return rows;
}

} // namespace

// A day captured across 03:00: work in the evening (with a run of four minutes between two
// absences), then away from 23:30 until the next morning. Until 03:00 the night so far is
// today's and is asked about; once the day is past, reopened, replayed and after a restart,
// it shows no block after 23:30, keeps the short run, and the panel asks nothing.
TEST(NotchTodayTest, ADayCapturedAcrossThreeWithTheUserAwayAtItsEnd)
{
    using T = CapturedActivityEventType;
    NotchFixture f;
    const auto on5 = [&](int h, int m, int s = 0) { return f.local(2025, 3, 5, h, m).addSecs(s); };
    const auto add = [&](const char* name, T type, const QDateTime& start, const QDateTime& end, const char* app) {
        f.store->repository()->appendActivityEvent(
            capturedEvent(QString::fromUtf8(name), type, start, end, QString::fromUtf8(app)));
    };
    add("code1", T::appActive, on5(20, 0), on5(20, 30), "Code");
    add("away1", T::idle, on5(20, 30), on5(21, 0), "离开");
    add("terminal", T::appActive, on5(21, 0), on5(21, 4, 18), "Terminal");
    add("away2", T::idle, on5(21, 4, 18), on5(22, 0), "离开");
    add("code2", T::appActive, on5(22, 0), on5(23, 30), "Code");
    f.now = f.local(2025, 3, 6, 2, 50);
    add("night", T::idle, on5(23, 30), f.now, "离开");
    f.store->timeline().reloadCapturedActivityEvents(f.now);

    const QDateTime lastActivity = on5(23, 30);
    const auto keepsTheShortRun = [&](const std::vector<TimeBlock>& blocks) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const TimeBlock& b) {
            return b.isVisibleInZedeRivi() && b.state != TimeBlockState::idle && b.startAt <= on5(21, 0, 30)
                && b.endAt.value_or(f.now) >= on5(21, 4);
        });
    };
    NotchPanelController* panel = &f.start();
    // 02:50: still that day; the night so far is asked about.
    ASSERT_TRUE(keepsTheShortRun(f.store->timeline().todayFlow().blocks));
    ASSERT_EQ(panel->view()->surfaceState().kind, K::question);
    EXPECT_EQ(panel->view()->questionBlock()->startAt, lastActivity);

    // 09:00 the next day, back at the machine: the away event ran on across 03:00.
    f.now = f.local(2025, 3, 6, 9, 0);
    add("night", T::idle, lastActivity, f.now, "离开");
    const QString path = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
    const auto expectThePastDayQuiet = [&](const char* when) {
        SCOPED_TRACE(when);
        const Calendar cal = f.store->calendar();
        f.store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(f.now, cal), f.now, cal);
        f.settle();
        EXPECT_NE(panel->view()->surfaceState().kind, K::question);
        f.store->timeline().loadZedeRiviDay(on5(12, 0), f.now, cal);
        f.settle();
        EXPECT_FALSE(anyBlockAfter(f.store->timeline().todayFlow().blocks, lastActivity));
        EXPECT_TRUE(keepsTheShortRun(f.store->timeline().todayFlow().blocks));
        EXPECT_NE(panel->view()->surfaceState().kind, K::question);
        const QStringList rows = replayedRows(path, QStringLiteral("2025-03-05"), f.now, cal);
        ASSERT_FALSE(rows.isEmpty());
        for (const QString& row : rows)
            EXPECT_LT(row.left(5), QStringLiteral("23:30")) << row.toStdString();
        EXPECT_EQ(rows.last().section(QLatin1Char(' '), 1, 1), QStringLiteral("23:30")) << rows.join('\n').toStdString();
        EXPECT_FALSE(rows.filter(QRegularExpression(QStringLiteral("^21:0[0-4] "))).isEmpty()) << rows.join('\n').toStdString();
    };
    expectThePastDayQuiet("reopened");

    f.controller.reset();
    f.restart();
    panel = &f.start();
    expectThePastDayQuiet("after a restart");
}

// Where the desktop reports no raw motion, the poll of a pointer at rest slows down to twice a
// second; the pointer moved to the top centre brings back the motion pace and the hover.
TEST(NotchPanelControllerTest, ARestingPointerIsPolledSlowlyAndAMovedOneExpandsThePanel)
{
    NotchFixture f;
    f.pollsPointer = true;
    f.pointer = QPointF(300, 600);
    NotchPanelController& controller = f.start(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.pointerPollIntervalMs() == 500; }, 60000))
        << controller.pointerPollIntervalMs().value_or(-1);
    EXPECT_EQ(controller.view()->presentation(), NotchPresentationMode::compact);

    f.pointer = QPointF(756, 5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.pointerPollIntervalMs() == NotchPanelRules::pointerIntervalMs; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return controller.view()->presentation() == NotchPresentationMode::hoverExpanded; }, 30000));
}

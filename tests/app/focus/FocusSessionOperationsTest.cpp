#include "FocusStoreFixture.h"

#include "app/focus/FocusStore.h"
#include "app/shell/ShellStoreOperations.h"

using Type = CapturedActivityEventType;

TEST_F(FocusStoreTest, ATimedSessionPausedFiveMinutesEndsByItselfAtItsPlannedEnd)
{
    start();
    store->focus().selectFocusDuration(FocusDuration::m25);
    store->focus().startFocus(at(10, 0), std::nullopt);
    const QUuid id = store->focus().focus().activeSession->id;
    ASSERT_NE(store->focus().focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focus().focusAutoEndTimer()->interval(), 25 * 60 * 1000);

    clock = at(10, 10);
    ShellStoreOperations::pauseFocus(*store, clock);
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::paused);
    EXPECT_EQ(store->focus().focusAutoEndTimer(), nullptr);
    // The start's sound, not yet due, is dropped: it would play again after the resume.
    EXPECT_EQ(timerWithDelay(50), nullptr);
    EXPECT_EQ(storedManual(id)->pausedAt, at(10, 10));
    EXPECT_EQ(store->focus().focusCompactTime(at(10, 14)), QStringLiteral("15:00"));

    clock = at(10, 15);
    ShellStoreOperations::resumeFocus(*store, clock);
    ASSERT_NE(store->focus().focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focus().focusAutoEndTimer()->interval(), 15 * 60 * 1000);
    EXPECT_EQ(store->focus().focusCompactTime(at(10, 29, 50)), QStringLiteral("00:10"));
    EXPECT_EQ(store->focus().focusCompactTime(at(10, 31)), QStringLiteral("0:00"));

    clock = at(10, 30);
    fire(store->focus().focusAutoEndTimer());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::ended);
    const FocusSession ended = store->focus().focus().recentSessions.front();
    EXPECT_EQ(ended.endedAt, at(10, 30));
    EXPECT_DOUBLE_EQ(ended.accumulatedPausedDuration, 300);
    EXPECT_EQ(store->focus().pendingFocusCompletionSessionID(), id);
    EXPECT_EQ(storedManual(id), ended);
    EXPECT_EQ(store->focus().focusCompactTime(at(10, 31)), QStringLiteral("00:00"));
    EXPECT_EQ(sound->calls,
        (std::vector<QString> {
            QStringLiteral("stop"), QStringLiteral("play:focus"), QStringLiteral("stop") }));
}

TEST_F(FocusStoreTest, StatusBarEndCountsThePauseAndRaisesTheEndBeforeTheStart)
{
    start();
    store->focus().selectFocusDuration(FocusDuration::open);
    store->focus().startFocus(at(10, 0), std::nullopt);
    ShellStoreOperations::pauseFocus(*store, at(10, 20));
    ShellStoreOperations::endFocus(*store, at(10, 50));
    const FocusSession& ended = *store->focus().focus().lastEndedSession;
    EXPECT_DOUBLE_EQ(ended.accumulatedPausedDuration, 30 * 60);
    EXPECT_EQ(ended.pausedAt, std::nullopt);
    EXPECT_FALSE(ShellStoreOperations::hasActiveFocus(*store));

    store->focus().startFocus(at(11, 0), std::nullopt);
    EXPECT_EQ(store->focus().focusCompactTime(at(12, 2, 3)), QStringLiteral("1:02:03"));
    store->focus().endFocus(at(10, 59));
    EXPECT_EQ(store->focus().focus().recentSessions.front().endedAt, at(11, 0));
    // One entry per session, newest first.
    ASSERT_GE(store->focus().focus().recentSessions.size(), 2u);
    EXPECT_NE(store->focus().focus().recentSessions[0].id, store->focus().focus().recentSessions[1].id);
}

TEST_F(FocusStoreTest, PausingPastThePlannedEndEndsThereAndDurationChangesRearm)
{
    start();
    store->focus().selectFocusDuration(FocusDuration::m25);
    store->focus().startFocus(at(10, 0), std::nullopt);
    store->focus().pauseFocus(at(10, 40));
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::ended);
    EXPECT_EQ(store->focus().focus().lastEndedSession->endedAt, at(10, 25));

    store->focus().selectFocusDuration(FocusDuration::m45);
    clock = at(11, 0);
    store->focus().startFocus(clock, std::nullopt);
    clock = at(11, 10);
    store->focus().selectFocusDuration(FocusDuration::open);
    EXPECT_EQ(store->focus().focusAutoEndTimer(), nullptr);
    clock = at(11, 30);
    store->focus().selectFocusDuration(FocusDuration::m25);
    EXPECT_EQ(store->focus().focus().lastEndedSession->endedAt, at(11, 25));
}

TEST_F(FocusStoreTest, StartingDuringASessionChangesNothingAndTheReceiptIsEditable)
{
    start();
    store->focus().startFocus(at(10, 0), FocusLaunchContext { QStringLiteral("  写测试 \n"), std::nullopt });
    const FocusSession first = *store->focus().focus().activeSession;
    EXPECT_EQ(first.intention, QStringLiteral("写测试"));
    EXPECT_EQ(store->focus().activeFocusLaunchContext()->intention, QStringLiteral("  写测试 \n"));
    store->focus().startFocus(at(10, 5), std::nullopt);
    EXPECT_EQ(store->focus().focus().activeSession, first);

    store->focus().updateFocusReceiptDescription(QStringLiteral("   "));
    EXPECT_EQ(store->focus().focus().activeSession->intention, std::nullopt);
    EXPECT_EQ(store->focus().activeFocusLaunchContext(), std::nullopt);
    EXPECT_EQ(storedManual(first.id)->intention, std::nullopt);

    store->focus().updateFocusReceiptProject(QUuid::createUuid());
    EXPECT_EQ(store->focus().focus().activeSession->projectID, std::nullopt);
}

TEST_F(FocusStoreTest, AFailedWriteShowsSaveFailedAndKeepsTheChange)
{
    start();
    breakWrites(QStringLiteral("focus_sessions"));
    store->focus().startFocus(at(10, 0), std::nullopt);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::active);
    EXPECT_TRUE(storedSessions().empty());

    healWrites(QStringLiteral("focus_sessions"));
    store->focus().updateFocusReceiptDescription(QString());
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_TRUE(storedManual(store->focus().focus().activeSession->id));
}

TEST_F(FocusStoreTest, ActionsOnAnotherDayBringTodayBack)
{
    clock = at(10, 0);
    start();
    store->focus().startFocus(at(10, 0), std::nullopt);
    store->timeline().loadZedeRiviDay(at(0, 0).addDays(-1), clock, utc());
    store->timeline().setFollowsCurrentEvidenceDay(false);
    ASSERT_FALSE(store->timeline().isCurrentEvidenceDay(clock, utc()));
    store->focus().pauseFocus(at(10, 5));
    EXPECT_TRUE(store->timeline().isCurrentEvidenceDay(clock, utc()));
    EXPECT_TRUE(store->timeline().followsCurrentEvidenceDay());
}

TEST_F(FocusStoreTest, TheFirstSoundFollowsTheStartUnlessTheSessionChangedMeanwhile)
{
    start();
    store->focus().selectFocusScene(FocusScene::research);
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::focus);
    store->focus().startFocus(at(10, 0), std::nullopt);
    ASSERT_NE(timerWithDelay(50), nullptr);
    fire(timerWithDelay(50));
    EXPECT_EQ(sound->calls, std::vector<QString> { QStringLiteral("play:focus") });
    store->focus().endFocus(at(10, 1));

    sound->calls.clear();
    store->focus().startFocus(at(10, 2), std::nullopt);
    QTimer* first = timerWithDelay(50);
    store->focus().pauseFocus(at(10, 2));
    fire(first);
    EXPECT_EQ(sound->calls, std::vector<QString> { QStringLiteral("stop") });
}

TEST_F(FocusStoreTest, MuteFlowPadAndTheStoredPreference)
{
    start();
    EXPECT_FALSE(store->focus().isFocusMuted());
    store->focus().toggleFocusMuted();
    EXPECT_EQ(store->focus().focusSoundPreferences().storedIsEnabled(), std::nullopt);

    store->focus().startFocus(at(10, 0), std::nullopt);
    store->focus().toggleFocusMuted();
    EXPECT_TRUE(store->focus().isFocusMuted());
    EXPECT_EQ(preferences->standard().boolValue(QStringLiteral("pallamo.focus.sound-enabled")), false);
    store->focus().selectFocusSound(SoundMode::calm);
    EXPECT_EQ(sound->calls.back(), QStringLiteral("stop"));
    EXPECT_EQ(storedManual(store->focus().focus().activeSession->id)->sound, SoundMode::calm);
    store->focus().endFocus(at(10, 10));
    store->focus().startFocus(at(10, 11), std::nullopt);
    EXPECT_TRUE(store->focus().focus().activeSession->isMuted);

    // A text under the key counts as no preference.
    preferences->standard().setValue(QStringLiteral("pallamo.focus.sound-enabled"), QStringLiteral("no"));
    EXPECT_EQ(store->focus().focusSoundPreferences().storedIsEnabled(), std::nullopt);

    store->focus().applyFlowSoundControl(0.9f, 0.9f);
    EXPECT_EQ(store->focus().flowSoundControl(), (FocusStore::FlowSoundControl { 0.5f, 0.5f }));
    store->focus().selectFocusSound(SoundMode::flow);
    store->focus().applyFlowSoundControl(1.4f, -0.2f);
    EXPECT_EQ(store->focus().flowSoundControl(), (FocusStore::FlowSoundControl { 1.0f, 0.0f }));
    EXPECT_EQ(sound->calls.back(), QStringLiteral("control:1,0"));
}

TEST_F(FocusStoreTest, AClockThatGoesBackGivesNoNegativePause)
{
    start();
    store->focus().selectFocusDuration(FocusDuration::open);
    store->focus().startFocus(at(10, 0), std::nullopt);
    store->focus().pauseFocus(at(10, 10));
    store->focus().resumeFocus(at(10, 5));
    EXPECT_DOUBLE_EQ(store->focus().focus().activeSession->accumulatedPausedDuration, 0);
    store->focus().pauseFocus(at(9, 50));
    EXPECT_EQ(store->focus().focus().activeSession->pausedAt, at(10, 0));
}

TEST_F(FocusStoreTest, PanelAndMenuBarEntriesCountTheirUse)
{
    start();
    struct Step {
        const char* name;
        std::function<void()> act;
        FocusPhase phase;
    };
    const std::vector<Step> steps {
        { "start from the panel", [&] { store->focus().startFocusFromNotch(clock, std::nullopt); },
            FocusPhase::active },
        { "a second start counts nothing", [&] { store->focus().startFocusFromMenuBar(); }, FocusPhase::active },
        { "toggle pauses", [&] { store->focus().toggleFocusPauseFromMenuBar(); }, FocusPhase::paused },
        { "toggle resumes", [&] { store->focus().toggleFocusPauseFromMenuBar(); }, FocusPhase::active },
        { "end from the menu bar", [&] { store->focus().endFocusFromMenuBar(); }, FocusPhase::ended },
        { "toggle with nothing running still counts", [&] { store->focus().toggleFocusPauseFromMenuBar(); },
            FocusPhase::ended },
        { "start from the menu bar", [&] { store->focus().startFocusFromMenuBar(); }, FocusPhase::active },
        { "end from the panel", [&] { store->focus().endFocusFromNotch(); }, FocusPhase::ended },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(store->focus().focus().phase(), step.phase);
    }
    const auto& counters = store->timeline().notchMenuBarSignals();
    EXPECT_EQ(counters.notchFocusStarts, 1);
    EXPECT_EQ(counters.menuBarFocusStarts, 1);
    EXPECT_EQ(counters.menuBarFocusControls, 4);
    EXPECT_EQ(counters.notchFocusControls, 1);
    store->focus().openFocusFromNotch();
    EXPECT_EQ(store->selectedSection(), ShellSection::focus);
}

// The next session's duration and sound, and sound on or off, come back after a restart
// from the preferences file itself.
TEST_F(FocusStoreTest, TheChosenDurationSoundAndMuteOutliveARestart)
{
    const QString config = folder.filePath(QStringLiteral("config"));
    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().focus().selectedDuration, FocusDuration::m45);
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::focus);
    store->focus().selectFocusDuration(FocusDuration::m90);
    store->focus().selectFocusSound(SoundMode::deep);
    store->focus().startFocus(at(10, 0), std::nullopt);
    store->focus().toggleFocusMuted();
    store->focus().endFocus(at(10, 5));

    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().focus().selectedDuration, FocusDuration::m90);
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::deep);
    store->focus().startFocus(at(10, 6), std::nullopt);
    EXPECT_TRUE(store->focus().focus().activeSession->isMuted);
    EXPECT_EQ(store->focus().focus().activeSession->plannedDuration, FocusDuration::m90);
    store->focus().endFocus(at(10, 7));

    // A scene's own sound is a choice too; a name the program does not know leaves the default.
    store->focus().selectFocusScene(FocusScene::rest);
    preferences->standard().setValue(QStringLiteral("pallamo.focus.selected-duration"), QStringLiteral("m7"));
    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().focus().selectedSound, FocusScenes::sound(FocusScene::rest));
    EXPECT_EQ(store->focus().focus().selectedDuration, FocusDuration::m45);
}

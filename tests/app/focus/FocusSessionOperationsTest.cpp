#include "FocusStoreFixture.h"

#include "app/shell/ShellStoreOperations.h"

using Type = CapturedActivityEventType;

TEST_F(FocusStoreTest, ATimedSessionPausedFiveMinutesEndsByItselfAtItsPlannedEnd)
{
    start();
    store->selectFocusDuration(FocusDuration::m25);
    store->startFocus(at(10, 0), std::nullopt);
    const QUuid id = store->focus().activeSession->id;
    ASSERT_NE(store->focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focusAutoEndTimer()->interval(), 25 * 60 * 1000);

    clock = at(10, 10);
    ShellStoreOperations::pauseFocus(*store, clock);
    EXPECT_EQ(store->focus().phase(), FocusPhase::paused);
    EXPECT_EQ(store->focusAutoEndTimer(), nullptr);
    // The start's sound, not yet due, is dropped: it would play again after the resume.
    EXPECT_EQ(timerWithDelay(50), nullptr);
    EXPECT_EQ(storedManual(id)->pausedAt, at(10, 10));
    EXPECT_EQ(store->focusCompactTime(at(10, 14)), QStringLiteral("15:00"));

    clock = at(10, 15);
    ShellStoreOperations::resumeFocus(*store, clock);
    ASSERT_NE(store->focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focusAutoEndTimer()->interval(), 15 * 60 * 1000);
    EXPECT_EQ(store->focusCompactTime(at(10, 29, 50)), QStringLiteral("00:10"));
    EXPECT_EQ(store->focusCompactTime(at(10, 31)), QStringLiteral("0:00"));

    clock = at(10, 30);
    fire(store->focusAutoEndTimer());
    EXPECT_EQ(store->focus().phase(), FocusPhase::ended);
    const FocusSession ended = store->focus().recentSessions.front();
    EXPECT_EQ(ended.endedAt, at(10, 30));
    EXPECT_DOUBLE_EQ(ended.accumulatedPausedDuration, 300);
    EXPECT_EQ(store->pendingFocusCompletionSessionID(), id);
    EXPECT_EQ(storedManual(id), ended);
    EXPECT_EQ(store->focusCompactTime(at(10, 31)), QStringLiteral("00:00"));
    EXPECT_EQ(sound->calls,
        (std::vector<QString> {
            QStringLiteral("stop"), QStringLiteral("play:focus"), QStringLiteral("stop") }));
}

TEST_F(FocusStoreTest, StatusBarEndCountsThePauseAndRaisesTheEndBeforeTheStart)
{
    start();
    store->selectFocusDuration(FocusDuration::open);
    store->startFocus(at(10, 0), std::nullopt);
    ShellStoreOperations::pauseFocus(*store, at(10, 20));
    ShellStoreOperations::endFocus(*store, at(10, 50));
    const FocusSession& ended = *store->focus().lastEndedSession;
    EXPECT_DOUBLE_EQ(ended.accumulatedPausedDuration, 30 * 60);
    EXPECT_EQ(ended.pausedAt, std::nullopt);
    EXPECT_FALSE(ShellStoreOperations::hasActiveFocus(*store));

    store->startFocus(at(11, 0), std::nullopt);
    EXPECT_EQ(store->focusCompactTime(at(12, 2, 3)), QStringLiteral("1:02:03"));
    store->endFocus(at(10, 59));
    EXPECT_EQ(store->focus().recentSessions.front().endedAt, at(11, 0));
    // One entry per session, newest first.
    ASSERT_GE(store->focus().recentSessions.size(), 2u);
    EXPECT_NE(store->focus().recentSessions[0].id, store->focus().recentSessions[1].id);
}

TEST_F(FocusStoreTest, PausingPastThePlannedEndEndsThereAndDurationChangesRearm)
{
    start();
    store->selectFocusDuration(FocusDuration::m25);
    store->startFocus(at(10, 0), std::nullopt);
    store->pauseFocus(at(10, 40));
    EXPECT_EQ(store->focus().phase(), FocusPhase::ended);
    EXPECT_EQ(store->focus().lastEndedSession->endedAt, at(10, 25));

    store->selectFocusDuration(FocusDuration::m45);
    clock = at(11, 0);
    store->startFocus(clock, std::nullopt);
    clock = at(11, 10);
    store->selectFocusDuration(FocusDuration::open);
    EXPECT_EQ(store->focusAutoEndTimer(), nullptr);
    clock = at(11, 30);
    store->selectFocusDuration(FocusDuration::m25);
    EXPECT_EQ(store->focus().lastEndedSession->endedAt, at(11, 25));
}

TEST_F(FocusStoreTest, StartingDuringASessionChangesNothingAndTheReceiptIsEditable)
{
    start();
    store->startFocus(at(10, 0), FocusLaunchContext { QStringLiteral("  写测试 \n"), std::nullopt });
    const FocusSession first = *store->focus().activeSession;
    EXPECT_EQ(first.intention, QStringLiteral("写测试"));
    EXPECT_EQ(store->activeFocusLaunchContext()->intention, QStringLiteral("  写测试 \n"));
    store->startFocus(at(10, 5), std::nullopt);
    EXPECT_EQ(store->focus().activeSession, first);

    store->updateFocusReceiptDescription(QStringLiteral("   "));
    EXPECT_EQ(store->focus().activeSession->intention, std::nullopt);
    EXPECT_EQ(store->activeFocusLaunchContext(), std::nullopt);
    EXPECT_EQ(storedManual(first.id)->intention, std::nullopt);

    store->updateFocusReceiptProject(QUuid::createUuid());
    EXPECT_EQ(store->focus().activeSession->projectID, std::nullopt);
}

TEST_F(FocusStoreTest, AFailedWriteShowsSaveFailedAndKeepsTheChange)
{
    start();
    breakWrites(QStringLiteral("focus_sessions"));
    store->startFocus(at(10, 0), std::nullopt);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->focus().phase(), FocusPhase::active);
    EXPECT_TRUE(storedSessions().empty());

    healWrites(QStringLiteral("focus_sessions"));
    store->updateFocusReceiptDescription(QString());
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_TRUE(storedManual(store->focus().activeSession->id));
}

TEST_F(FocusStoreTest, ActionsOnAnotherDayBringTodayBack)
{
    clock = at(10, 0);
    start();
    store->startFocus(at(10, 0), std::nullopt);
    store->loadZedeRiviDay(at(0, 0).addDays(-1), clock, utc());
    store->setFollowsCurrentEvidenceDay(false);
    ASSERT_FALSE(store->isCurrentEvidenceDay(clock, utc()));
    store->pauseFocus(at(10, 5));
    EXPECT_TRUE(store->isCurrentEvidenceDay(clock, utc()));
    EXPECT_TRUE(store->followsCurrentEvidenceDay());
}

TEST_F(FocusStoreTest, TheFirstSoundFollowsTheStartUnlessTheSessionChangedMeanwhile)
{
    start();
    store->selectFocusScene(FocusScene::research);
    EXPECT_EQ(store->focus().selectedSound, SoundMode::focus);
    store->startFocus(at(10, 0), std::nullopt);
    ASSERT_NE(timerWithDelay(50), nullptr);
    fire(timerWithDelay(50));
    EXPECT_EQ(sound->calls, std::vector<QString> { QStringLiteral("play:focus") });
    store->endFocus(at(10, 1));

    sound->calls.clear();
    store->startFocus(at(10, 2), std::nullopt);
    QTimer* first = timerWithDelay(50);
    store->pauseFocus(at(10, 2));
    fire(first);
    EXPECT_EQ(sound->calls, std::vector<QString> { QStringLiteral("stop") });
}

TEST_F(FocusStoreTest, MuteFlowPadAndTheStoredPreference)
{
    start();
    EXPECT_FALSE(store->isFocusMuted());
    store->toggleFocusMuted();
    EXPECT_EQ(store->focusSoundPreferences().storedIsEnabled(), std::nullopt);

    store->startFocus(at(10, 0), std::nullopt);
    store->toggleFocusMuted();
    EXPECT_TRUE(store->isFocusMuted());
    EXPECT_EQ(preferences->standard().boolValue(QStringLiteral("pallamo.focus.sound-enabled")), false);
    store->selectFocusSound(SoundMode::calm);
    EXPECT_EQ(sound->calls.back(), QStringLiteral("stop"));
    EXPECT_EQ(storedManual(store->focus().activeSession->id)->sound, SoundMode::calm);
    store->endFocus(at(10, 10));
    store->startFocus(at(10, 11), std::nullopt);
    EXPECT_TRUE(store->focus().activeSession->isMuted);

    // A text under the key counts as no preference.
    preferences->standard().setValue(QStringLiteral("pallamo.focus.sound-enabled"), QStringLiteral("no"));
    EXPECT_EQ(store->focusSoundPreferences().storedIsEnabled(), std::nullopt);

    store->applyFlowSoundControl(0.9f, 0.9f);
    EXPECT_EQ(store->flowSoundControl(), (AppStore::FlowSoundControl { 0.5f, 0.5f }));
    store->selectFocusSound(SoundMode::flow);
    store->applyFlowSoundControl(1.4f, -0.2f);
    EXPECT_EQ(store->flowSoundControl(), (AppStore::FlowSoundControl { 1.0f, 0.0f }));
    EXPECT_EQ(sound->calls.back(), QStringLiteral("control:1,0"));
}

TEST_F(FocusStoreTest, AClockThatGoesBackGivesNoNegativePause)
{
    start();
    store->selectFocusDuration(FocusDuration::open);
    store->startFocus(at(10, 0), std::nullopt);
    store->pauseFocus(at(10, 10));
    store->resumeFocus(at(10, 5));
    EXPECT_DOUBLE_EQ(store->focus().activeSession->accumulatedPausedDuration, 0);
    store->pauseFocus(at(9, 50));
    EXPECT_EQ(store->focus().activeSession->pausedAt, at(10, 0));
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
        { "start from the panel", [&] { store->startFocusFromNotch(clock, std::nullopt); },
            FocusPhase::active },
        { "a second start counts nothing", [&] { store->startFocusFromMenuBar(); }, FocusPhase::active },
        { "toggle pauses", [&] { store->toggleFocusPauseFromMenuBar(); }, FocusPhase::paused },
        { "toggle resumes", [&] { store->toggleFocusPauseFromMenuBar(); }, FocusPhase::active },
        { "end from the menu bar", [&] { store->endFocusFromMenuBar(); }, FocusPhase::ended },
        { "toggle with nothing running still counts", [&] { store->toggleFocusPauseFromMenuBar(); },
            FocusPhase::ended },
        { "start from the menu bar", [&] { store->startFocusFromMenuBar(); }, FocusPhase::active },
        { "end from the panel", [&] { store->endFocusFromNotch(); }, FocusPhase::ended },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(store->focus().phase(), step.phase);
    }
    const auto& counters = store->notchMenuBarSignals();
    EXPECT_EQ(counters.notchFocusStarts, 1);
    EXPECT_EQ(counters.menuBarFocusStarts, 1);
    EXPECT_EQ(counters.menuBarFocusControls, 4);
    EXPECT_EQ(counters.notchFocusControls, 1);
    store->openFocusFromNotch();
    EXPECT_EQ(store->selectedSection(), ShellSection::focus);
}

// The next session's duration and sound, and sound on or off, come back after a restart
// from the preferences file itself.
TEST_F(FocusStoreTest, TheChosenDurationSoundAndMuteOutliveARestart)
{
    const QString config = folder.filePath(QStringLiteral("config"));
    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().selectedDuration, FocusDuration::m45);
    EXPECT_EQ(store->focus().selectedSound, SoundMode::focus);
    store->selectFocusDuration(FocusDuration::m90);
    store->selectFocusSound(SoundMode::deep);
    store->startFocus(at(10, 0), std::nullopt);
    store->toggleFocusMuted();
    store->endFocus(at(10, 5));

    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().selectedDuration, FocusDuration::m90);
    EXPECT_EQ(store->focus().selectedSound, SoundMode::deep);
    store->startFocus(at(10, 6), std::nullopt);
    EXPECT_TRUE(store->focus().activeSession->isMuted);
    EXPECT_EQ(store->focus().activeSession->plannedDuration, FocusDuration::m90);
    store->endFocus(at(10, 7));

    // A scene's own sound is a choice too; a name the program does not know leaves the default.
    store->selectFocusScene(FocusScene::rest);
    preferences->standard().setValue(QStringLiteral("pallamo.focus.selected-duration"), QStringLiteral("m7"));
    preferences = std::make_shared<PreferenceSuites>(config);
    start();
    EXPECT_EQ(store->focus().selectedSound, FocusScenes::sound(FocusScene::rest));
    EXPECT_EQ(store->focus().selectedDuration, FocusDuration::m45);
}

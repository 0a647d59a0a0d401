#include "FocusStoreFixture.h"

#include "app/focus/FocusStore.h"
#include "core/FocusSessionClock.h"

using Type = CapturedActivityEventType;

// A 25-minute session paused, the program quit and started again on a later clock.
class FocusRestartTest : public FocusStoreTest {
protected:
    QUuid runPausedSession(const QDateTime& pausedAt)
    {
        clock = at(10, 0);
        start();
        store->focus().selectFocusDuration(FocusDuration::m25);
        store->focus().startFocus(clock, std::nullopt);
        clock = pausedAt;
        store->focus().pauseFocus(clock);
        return store->focus().focus().activeSession->id;
    }
};

TEST_F(FocusRestartTest, APauseOfTheLastFifteenMinutesResumesStillPaused)
{
    const QUuid id = runPausedSession(at(10, 10));
    clock = at(10, 20);
    start();
    ASSERT_TRUE(store->focus().focus().activeSession);
    EXPECT_EQ(store->focus().focus().activeSession->id, id);
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::paused);
    EXPECT_EQ(store->focus().focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focus().focus().selectedDuration, FocusDuration::m25);
    // The sound preference was never stored: it takes the session's state.
    EXPECT_EQ(store->focus().focusSoundPreferences().storedIsEnabled(), true);

    clock = at(10, 25);
    store->focus().resumeFocus(clock);
    ASSERT_NE(store->focus().focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focus().focusAutoEndTimer()->interval(), 15 * 60 * 1000);
    clock = at(10, 40);
    fire(store->focus().focusAutoEndTimer());
    EXPECT_EQ(storedManual(id)->endedAt, at(10, 40));
    EXPECT_DOUBLE_EQ(storedManual(id)->accumulatedPausedDuration, 15 * 60);
}

TEST_F(FocusRestartTest, AnAbandonedPausedSessionClosesWithoutCountingThePause)
{
    const QUuid id = runPausedSession(at(10, 5));
    appendEvent(1, Type::appActive, at(10, 2), at(10, 20));
    clock = at(14, 0);
    start();
    EXPECT_FALSE(store->focus().focus().activeSession);
    const auto closed = storedManual(id);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->endedAt, at(10, 20));
    EXPECT_EQ(closed->pausedAt, std::nullopt);
    EXPECT_DOUBLE_EQ(closed->accumulatedPausedDuration, 15 * 60);
    EXPECT_DOUBLE_EQ(FocusSessionClock::elapsed(*closed, clock), 5 * 60);
}

TEST_F(FocusRestartTest, ARunningTimedSessionEndsAtItsPlannedEndOrIsRearmed)
{
    clock = at(10, 0);
    start();
    store->focus().selectFocusDuration(FocusDuration::m25);
    store->focus().startFocus(clock, std::nullopt);
    const QUuid id = store->focus().focus().activeSession->id;

    clock = at(10, 10);
    start();
    ASSERT_TRUE(store->focus().focus().activeSession);
    ASSERT_NE(store->focus().focusAutoEndTimer(), nullptr);
    EXPECT_EQ(store->focus().focusAutoEndTimer()->interval(), 15 * 60 * 1000);

    clock = at(10, 40);
    start();
    EXPECT_FALSE(store->focus().focus().activeSession);
    EXPECT_EQ(storedManual(id)->endedAt, at(10, 25));
    EXPECT_FALSE(store->focus().focus().lastEndedSession);
    EXPECT_FALSE(store->focus().pendingFocusCompletionSessionID());
}

TEST_F(FocusRestartTest, AFailedRepairShowsSaveFailedAndResumesNothing)
{
    clock = at(10, 0);
    start();
    store->focus().selectFocusDuration(FocusDuration::m25);
    store->focus().startFocus(clock, std::nullopt);
    store.reset();
    breakWrites(QStringLiteral("focus_sessions"));
    clock = at(10, 40);
    start();
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_FALSE(store->focus().focus().activeSession);
}

TEST_F(FocusRestartTest, AStoredPreferenceDecidesTheMuteOfTheResumedSession)
{
    preferences->standard().setValue(QStringLiteral("pallamo.focus.sound-enabled"), false);
    runPausedSession(at(10, 10));
    EXPECT_TRUE(store->focus().focus().activeSession->isMuted);
    preferences->standard().setValue(QStringLiteral("pallamo.focus.sound-enabled"), true);
    clock = at(10, 12);
    start();
    EXPECT_FALSE(store->focus().focus().activeSession->isMuted);
}

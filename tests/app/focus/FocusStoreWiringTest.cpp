#include "FocusStoreFixture.h"

#include "app/focus/FocusStore.h"

#include <QSignalSpy>

// The focus store beside the time flow: its state is published on the focus store, the
// sessions it writes show in the shown day, and a load of another day refreshes its timeline.

TEST_F(FocusStoreTest, FocusPublishesOnItsOwnStoreAndTheShownDayFollowsIt)
{
    start();
    QSignalSpy focusChanged(&store->focus(), &FocusStore::focusChanged);
    QSignalSpy launchChanged(&store->focus(), &FocusStore::activeFocusLaunchContextChanged);
    QSignalSpy dayChanged(&store->timeline(), &TimelineStore::todayFlowChanged);
    store->focus().startFocus(clock, FocusLaunchContext { QStringLiteral("写报告"), std::nullopt });
    ASSERT_TRUE(store->focus().focus().activeSession);
    const QUuid id = store->focus().focus().activeSession->id;
    EXPECT_GE(focusChanged.count(), 1);
    EXPECT_EQ(launchChanged.count(), 1);
    EXPECT_GE(dayChanged.count(), 1);
    // A session shows in the day once it has a length.
    clock = clock.addSecs(10 * 60);
    store->focus().pauseFocus(clock);
    const auto& shown = store->timeline().todayFlow().focusSessions;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().id(), id);
    ASSERT_TRUE(storedManual(id));
    EXPECT_EQ(storedManual(id)->intention, QStringLiteral("写报告"));

    // Another day's load refreshes the focus timeline for that day, and today's load brings
    // the running session back.
    const Calendar cal = utc();
    store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(clock.addDays(-1), cal), clock, cal);
    EXPECT_TRUE(store->timeline().todayFlow().focusSessions.empty());
    store->timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(clock, cal), clock, cal);
    ASSERT_EQ(store->timeline().todayFlow().focusSessions.size(), 1u);
    EXPECT_EQ(store->timeline().todayFlow().focusSessions.front().id(), id);

    clock = clock.addSecs(30 * 60);
    store->focus().endFocus(clock);
    EXPECT_EQ(store->focus().pendingFocusCompletionSessionID(), id);
    EXPECT_EQ(store->focus().focusCompletionSession()->id, id);
    ASSERT_TRUE(storedManual(id));
    EXPECT_EQ(storedManual(id)->endedAt, clock);
}

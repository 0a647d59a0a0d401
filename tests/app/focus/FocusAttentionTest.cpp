#include "FocusStoreFixture.h"

#include "app/focus/FocusStore.h"
#include "capture/ActivityCaptureUpdate.h"

namespace {

ActivityCaptureUpdate update(const QUuid& event, const QString& app, const QDateTime& at,
    ActivityCaptureRefreshReason reason = ActivityCaptureRefreshReason::sampleUpdated)
{
    CapturedActivityEvent e;
    e.id = event;
    e.eventType = CapturedActivityEventType::appActive;
    e.startedAt = at.addSecs(-60);
    e.appName = app;
    e.bundleId = app.toLower();
    return { e, reason, at };
}

} // namespace

TEST_F(FocusStoreTest, EntertainmentInFrontDuringFocusRaisesOneReminder)
{
    start();
    AppCategoryCatalog catalog;
    catalog.appAssignments[QStringLiteral("arcade")] = { TimeBlockLabel::entertainment, true, false };
    catalog.bundleAssignments[QStringLiteral("arcade")] = { TimeBlockLabel::entertainment, true, false };
    store->settings().setAppCategoryCatalog(catalog);
    store->focus().startFocus(at(10, 0), std::nullopt);
    const QUuid event = QUuid::createUuid();
    for (int s = 0; s <= 15; s += 5)
        store->timeline().handleActivityCaptureUpdate(update(event, QStringLiteral("Arcade"), at(10, 1, s)));
    EXPECT_FALSE(store->focus().pendingFocusAttentionReminder());
    store->timeline().handleActivityCaptureUpdate(update(
        event, QStringLiteral("Arcade"), at(10, 1, 18), ActivityCaptureRefreshReason::persistenceRecovered));
    store->timeline().handleActivityCaptureUpdate(update(event, QStringLiteral("Arcade"), at(10, 1, 20)));
    ASSERT_TRUE(store->focus().pendingFocusAttentionReminder());
    EXPECT_EQ(store->focus().pendingFocusAttentionReminder()->detail, QStringLiteral("已持续 20 秒"));
    EXPECT_EQ(store->focus().pendingFocusAttentionReminder()->itemKey, QStringLiteral("bundle:arcade"));

    store->focus().ignoreFocusAttentionReminderItem();
    EXPECT_FALSE(store->focus().pendingFocusAttentionReminder());
    EXPECT_EQ(store->focus().focusAttentionReminderResolution()->action,
        FocusAttentionReminderResolution::Action::ignoreItem);
    // The same item in a new event of this session is refused.
    const QUuid next = QUuid::createUuid();
    store->timeline().handleActivityCaptureUpdate(update(next, QStringLiteral("Arcade"), at(10, 2, 0)));
    store->timeline().handleActivityCaptureUpdate(update(next, QStringLiteral("Arcade"), at(10, 2, 20)));
    EXPECT_FALSE(store->focus().pendingFocusAttentionReminder());

    // In the next session it reminds again, and ending from the reminder ends the session.
    store->focus().endFocus(at(10, 3));
    store->focus().startFocus(at(10, 4), std::nullopt);
    EXPECT_FALSE(store->focus().focusAttentionReminderResolution());
    const QUuid third = QUuid::createUuid();
    store->timeline().handleActivityCaptureUpdate(update(third, QStringLiteral("Arcade"), at(10, 5, 0)));
    store->timeline().handleActivityCaptureUpdate(update(third, QStringLiteral("Arcade"), at(10, 5, 20)));
    ASSERT_TRUE(store->focus().pendingFocusAttentionReminder());
    store->focus().endFocusFromAttentionReminder();
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::ended);
    EXPECT_EQ(store->timeline().notchMenuBarSignals().notchFocusControls, 1);
    store->focus().resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::thanked);
    EXPECT_EQ(store->focus().focusAttentionReminderResolution()->action,
        FocusAttentionReminderResolution::Action::endFocus);
}

#include "FocusStoreFixture.h"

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
    store->startFocus(at(10, 0), std::nullopt);
    const QUuid event = QUuid::createUuid();
    for (int s = 0; s <= 15; s += 5)
        store->handleActivityCaptureUpdate(update(event, QStringLiteral("Arcade"), at(10, 1, s)));
    EXPECT_FALSE(store->pendingFocusAttentionReminder());
    store->handleActivityCaptureUpdate(update(
        event, QStringLiteral("Arcade"), at(10, 1, 18), ActivityCaptureRefreshReason::persistenceRecovered));
    store->handleActivityCaptureUpdate(update(event, QStringLiteral("Arcade"), at(10, 1, 20)));
    ASSERT_TRUE(store->pendingFocusAttentionReminder());
    EXPECT_EQ(store->pendingFocusAttentionReminder()->detail, QStringLiteral("已持续 20 秒"));
    EXPECT_EQ(store->pendingFocusAttentionReminder()->itemKey, QStringLiteral("bundle:arcade"));

    store->ignoreFocusAttentionReminderItem();
    EXPECT_FALSE(store->pendingFocusAttentionReminder());
    EXPECT_EQ(store->focusAttentionReminderResolution()->action,
        FocusAttentionReminderResolution::Action::ignoreItem);
    // The same item in a new event of this session is refused.
    const QUuid next = QUuid::createUuid();
    store->handleActivityCaptureUpdate(update(next, QStringLiteral("Arcade"), at(10, 2, 0)));
    store->handleActivityCaptureUpdate(update(next, QStringLiteral("Arcade"), at(10, 2, 20)));
    EXPECT_FALSE(store->pendingFocusAttentionReminder());

    // In the next session it reminds again, and ending from the reminder ends the session.
    store->endFocus(at(10, 3));
    store->startFocus(at(10, 4), std::nullopt);
    EXPECT_FALSE(store->focusAttentionReminderResolution());
    const QUuid third = QUuid::createUuid();
    store->handleActivityCaptureUpdate(update(third, QStringLiteral("Arcade"), at(10, 5, 0)));
    store->handleActivityCaptureUpdate(update(third, QStringLiteral("Arcade"), at(10, 5, 20)));
    ASSERT_TRUE(store->pendingFocusAttentionReminder());
    store->endFocusFromAttentionReminder();
    EXPECT_EQ(store->focus().phase(), FocusPhase::ended);
    EXPECT_EQ(store->notchMenuBarSignals().notchFocusControls, 1);
    store->resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::thanked);
    EXPECT_EQ(store->focusAttentionReminderResolution()->action,
        FocusAttentionReminderResolution::Action::endFocus);
}

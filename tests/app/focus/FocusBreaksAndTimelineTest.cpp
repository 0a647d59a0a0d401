#include "FocusStoreFixture.h"

#include "app/focus/FocusStore.h"
#include "app/inspector/AppStoreInspectorBridge.h"
#include "core/focus/FocusSessionProjection.h"

using Type = CapturedActivityEventType;

TEST_F(FocusStoreTest, AManualBreakRunsFiveMinutesAndEndsByItself)
{
    clock = at(12, 0);
    start();
    store->focus().startManualBreak(at(12, 0));
    ASSERT_EQ(store->timeline().todayFlow().breakSessions.size(), 1u);
    const BreakSession started = store->timeline().todayFlow().breakSessions[0];
    EXPECT_EQ(started.endedAt, at(12, 5));
    EXPECT_EQ(openRepository()->loadBreakSessions(at(3, 0), at(3, 0).addDays(1)), std::vector { started });
    const std::vector<std::pair<QDateTime, std::optional<QString>>> texts { { at(12, 0),
                                                                                QStringLiteral("5:00") },
        { at(12, 0, 1), QStringLiteral("4:59") }, { at(12, 4, 59, 500), QStringLiteral("0:01") },
        { at(12, 5), QStringLiteral("0:00") }, { at(12, 5, 0, 1), std::nullopt } };
    for (const auto& [moment, text] : texts)
        EXPECT_EQ(store->focus().manualBreakRemainingText(moment), text)
            << moment.toString(Qt::ISODateWithMs).toStdString();

    // Another break or a second start while it runs changes nothing.
    store->focus().startManualBreak(at(12, 1));
    EXPECT_EQ(store->timeline().todayFlow().breakSessions.size(), 1u);
    ASSERT_NE(store->focus().manualBreakTimer(), nullptr);
    EXPECT_EQ(store->focus().manualBreakTimer()->interval(), 5 * 60 * 1000);
    clock = at(12, 5);
    fire(store->focus().manualBreakTimer());
    EXPECT_EQ(store->timeline().todayFlow().now, at(12, 5));
    EXPECT_EQ(store->focus().manualBreakRemainingText(at(12, 6)), std::nullopt);
}

TEST_F(FocusStoreTest, AFocusStartEndsARunningBreakAndABreakWaitsForFocusToEnd)
{
    clock = at(12, 0);
    start();
    store->focus().startManualBreak(at(12, 0));
    store->focus().startFocus(at(12, 2), std::nullopt);
    EXPECT_EQ(store->timeline().todayFlow().breakSessions[0].endedAt, at(12, 2));
    EXPECT_EQ(openRepository()->loadBreakSessions(at(3, 0), at(3, 0).addDays(1))[0].endedAt, at(12, 2));
    EXPECT_EQ(store->focus().manualBreakTimer(), nullptr);
    store->focus().startManualBreak(at(12, 3));
    EXPECT_EQ(store->timeline().todayFlow().breakSessions.size(), 1u);
    store->focus().endManualBreak(at(12, 4));
    EXPECT_EQ(store->timeline().todayFlow().breakSessions[0].endedAt, at(12, 2));
}

TEST_F(FocusStoreTest, ARestartRearmsARunningBreakOnly)
{
    clock = at(12, 0);
    start();
    store->focus().startManualBreak(at(12, 0));
    clock = at(12, 3);
    start();
    ASSERT_NE(store->focus().manualBreakTimer(), nullptr);
    EXPECT_EQ(store->focus().manualBreakTimer()->interval(), 2 * 60 * 1000);
    clock = at(12, 6);
    start();
    EXPECT_EQ(store->focus().manualBreakTimer(), nullptr);
    EXPECT_EQ(store->timeline().todayFlow().breakSessions.at(0).endedAt, at(12, 5));
}

TEST_F(FocusStoreTest, TheDayLoadInfersSessionsAndBreaksAndStoresThem)
{
    appendEvent(1, Type::appActive, at(9, 0), at(10, 0));
    appendEvent(2, Type::idle, at(10, 0), at(10, 20), QStringLiteral("Idle"));
    clock = at(10, 30);
    start();
    store->timeline().reloadCapturedActivityEvents(clock);
    const auto& flow = store->timeline().todayFlow();
    ASSERT_FALSE(flow.blocks.empty());
    std::vector<InferredFocusSession> inferred;
    for (const auto& s : flow.focusSessions) {
        if (s.inferredSession())
            inferred.push_back(*s.inferredSession());
    }
    ASSERT_EQ(inferred.size(), 1u);
    EXPECT_EQ(inferred[0].startedAt, at(9, 0));
    // The idle stretch is absorbed while the share stays at 75 %: 60 of 80 minutes.
    EXPECT_EQ(inferred[0].endedAt, at(10, 20));
    ASSERT_EQ(flow.breakSessions.size(), 1u);
    EXPECT_EQ(flow.breakSessions[0].source, BreakSessionSource::automatic);
    EXPECT_EQ(flow.breakSessions[0].startedAt, at(10, 0));
    EXPECT_EQ(openRepository()->loadBreakSessions(at(3, 0), at(3, 0).addDays(1)), flow.breakSessions);
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(*stored[0].inferredSession(), inferred[0]);

    // A second load finds the same break and adds nothing; the drawer measures the session.
    store->timeline().reloadCapturedActivityEvents(clock);
    EXPECT_EQ(store->timeline().todayFlow().breakSessions.size(), 1u);
    store->timeline().selectFocusSession(inferred[0].id);
    AppStoreInspectorBridge bridge(*store);
    const auto projected = bridge.selectedFocusProjection();
    ASSERT_TRUE(projected);
    EXPECT_DOUBLE_EQ(projected->focusShare, 0.75);

    // A manual session over it takes the inferred one off the timeline and out of storage.
    store->focus().startFocus(at(10, 30), std::nullopt);
    clock = at(10, 40);
    store->focus().endFocus(at(10, 40));
    const auto manualOnly = storedSessions();
    EXPECT_EQ(manualOnly.size(), 2u);
}

TEST_F(FocusStoreTest, AManualSessionIsMeasuredForTheDrawer)
{
    appendEvent(1, Type::appActive, at(9, 0), at(9, 30));
    appendEvent(2, Type::appActive, at(9, 30), at(9, 40), QStringLiteral("Firefox"));
    clock = at(9, 40);
    start();
    store->focus().startFocus(at(9, 0), std::nullopt);
    store->focus().endFocus(at(9, 40));
    store->timeline().reloadCapturedActivityEvents(clock);
    store->timeline().selectFocusSession(store->focus().focus().lastEndedSession->id);
    AppStoreInspectorBridge bridge(*store);
    const auto projected = bridge.selectedFocusProjection();
    ASSERT_TRUE(projected);
    EXPECT_GT(projected->focusShare, 0.5);
    EXPECT_EQ(projected->switchCount, 1);
    ASSERT_EQ(projected->apps.size(), 2u);
    EXPECT_EQ(projected->apps[0].name, QStringLiteral("Visual Studio Code"));
    EXPECT_DOUBLE_EQ(projected->apps[0].duration, 30 * 60);
}

TEST_F(FocusStoreTest, SwitchingALabelsEligibilityRerunsTheInferenceAndKeepsWhatIsStored)
{
    appendEvent(1, Type::appActive, at(9, 0), at(9, 40));
    clock = at(10, 0);
    start();
    store->timeline().reloadCapturedActivityEvents(clock);
    ASSERT_EQ(storedSessions().size(), 1u);
    const QUuid coding = *stableDirectionLabelID(TimeBlockLabel::coding);
    store->projects().setLabelFocusEligibility(coding, false);
    const auto label = std::find_if(store->projects().direction().labels.begin(), store->projects().direction().labels.end(),
        [&](const DirectionLabel& l) { return l.id == coding; });
    ASSERT_NE(label, store->projects().direction().labels.end());
    EXPECT_FALSE(label->isFocusEligible);
    // The stored inferred session stays: reconciliation keeps what no longer comes out.
    EXPECT_EQ(storedSessions().size(), 1u);
    EXPECT_EQ(store->timeline().todayFlow().focusSessions.size(), 1u);
    EXPECT_TRUE(store->persistenceState().isActive());
}

// Minute after minute the store recomputes the timeline only from what changed; a new
// process over the same file, which computes the day whole, shows the same sessions and
// breaks.
TEST_F(FocusStoreTest, MinuteRefreshesShowWhatAWholeRecomputationShows)
{
    const auto firefox = QStringLiteral("Firefox");
    const auto code = QStringLiteral("Visual Studio Code");
    const struct {
        Type type;
        QString app;
        int minutes;
    } activities[] = { { Type::appActive, code, 25 }, { Type::appActive, firefox, 4 }, { Type::appActive, code, 20 },
        { Type::idle, QStringLiteral("Idle"), 7 }, { Type::appActive, code, 30 }, { Type::appActive, firefox, 12 },
        { Type::idle, QStringLiteral("Idle"), 3 }, { Type::appActive, code, 15 } };
    clock = at(9, 0);
    start();
    const auto matchesAWholeRecomputation = [&] {
        const TodayZedeRiviViewState shown = store->timeline().todayFlow();
        // Inference and break detection take the store's spans as normal, unchecked.
        EXPECT_TRUE(FocusActivitySpanNormalization::isNormal(store->focus().focusActivitySpans().spans));
        auto kept = std::move(store);
        start();
        store->timeline().reloadCapturedActivityEvents(clock);
        EXPECT_EQ(store->timeline().todayFlow().focusSessions, shown.focusSessions);
        EXPECT_EQ(store->timeline().todayFlow().breakSessions, shown.breakSessions);
        store = std::move(kept);
    };
    QDateTime from = at(9, 0);
    int n = 0;
    bool sawSession = false;
    bool sawBreak = false;
    for (const auto& activity : activities) {
        ++n;
        for (int minute = 1; minute <= activity.minutes; ++minute) {
            clock = from.addSecs(60 * minute);
            appendEvent(n, activity.type, from, std::nullopt, activity.app);
            store->timeline().reloadCapturedActivityEvents(clock);
            if (minute % 6 == 0) {
                SCOPED_TRACE(clock.toString(Qt::ISODate).toStdString());
                matchesAWholeRecomputation();
            }
        }
        from = from.addSecs(60 * activity.minutes);
        appendEvent(n, activity.type, from.addSecs(-60 * activity.minutes), from, activity.app);
        store->timeline().reloadCapturedActivityEvents(clock);
        SCOPED_TRACE(clock.toString(Qt::ISODate).toStdString());
        matchesAWholeRecomputation();
        sawSession |= !store->timeline().todayFlow().focusSessions.empty();
        sawBreak |= !store->timeline().todayFlow().breakSessions.empty();
    }
    EXPECT_TRUE(sawSession);
    EXPECT_TRUE(sawBreak);
}

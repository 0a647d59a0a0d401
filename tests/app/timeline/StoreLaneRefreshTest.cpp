#include "StoreFixture.h"

#include "capture/ActivityCaptureUpdate.h"
#include "capture/CapturedEventMetadata.h"
#include "core/DefaultTodayData.h"
#include "core/ZedeRiviDayBoundary.h"
#include "timeline/FinalTimelineActivityProjection.h"

#include <functional>

// Minute after minute the store takes the activity lane of unchanged blocks from its last
// refresh and keeps the loads of other ranges beside the day's; what it shows must be what
// the whole computation over the same blocks and events and a fresh read of the file give.
namespace {

using namespace Review;

class StoreLaneRefresh : public StoreOnDisk {
protected:
    CapturedActivityEvent activity(int n, const QDateTime& start, const QDateTime& end, const QString& app) const
    {
        CapturedActivityEvent e;
        e.id = id(QStringLiteral("lane-%1").arg(n));
        e.startedAt = start;
        e.endedAt = end;
        e.appName = app;
        e.bundleId = app.toLower();
        e.windowTitle = QStringLiteral("%1 %2").arg(app).arg(n / 4);
        return e;
    }

    void expectWhatAWholeComputationShows(const char* step)
    {
        const TodayZedeRiviViewState& flow = store->timeline().todayFlow();
        EXPECT_EQ(flow.activityEvents,
            FinalTimelineActivityProjection::make(flow.blocks, store->timeline().capturedActivityEvents(), flow.now))
            << step;
        const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
        auto environment = repositoryEnvironment();
        environment.reusesWork = false;
        SQLiteZedeRiviRepository fresh(SQLiteZedeRiviRepository::ReadOnly { path }, environment);
        EXPECT_EQ(store->repository()->loadTimeBlocks(day.start, day.end), fresh.loadTimeBlocks(day.start, day.end))
            << step;
    }
};

TEST_F(StoreLaneRefresh, MinuteRefreshesShowWhatAWholeComputationShows)
{
    startFinerDayAtNine();
    const QString apps[] = { QStringLiteral("Code"), QStringLiteral("Slack"), QStringLiteral("Figma") };
    int n = 0;
    QDateTime next = at(9, 0);
    const auto appendMinute = [&] {
        store->repository()->appendActivityEvent(activity(n, next, next.addSecs(60), apps[(n / 12) % 3]));
        ++n;
        next = next.addSecs(61 + (n % 20 == 0 ? 600 : 0));
    };
    for (int i = 0; i < 36; ++i)
        appendMinute();
    clock = next;
    loadToday();
    ASSERT_GT(store->timeline().todayFlow().blocks.size(), 2u);
    expectWhatAWholeComputationShows("the first load");

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "a minute's activity", [] {} },
        { "a page loading the week",
            [&] { store->repository()->loadTimeBlocks(at(0, 0).addDays(-3), at(0, 0).addDays(4)); } },
        { "a page loading the calendar day",
            [&] { store->repository()->loadTimeBlocks(at(0, 0), at(24, 0)); } },
        { "an event inside the day renamed",
            [&] { store->repository()->appendActivityEvent(activity(5, at(9, 5, 5), at(9, 6, 5), QStringLiteral("Mail"))); } },
        { "a block reviewed by the user", [&] { store->timeline().confirmBlock(store->timeline().todayFlow().blocks.front().id); } },
        { "an event written by another connection",
            [&] { openRepository()->appendActivityEvent(activity(7, at(9, 7, 7), at(9, 8, 7), QStringLiteral("Terminal"))); } },
    };
    for (int round = 0; round < 3; ++round) {
        for (const Step& step : steps) {
            step.change();
            appendMinute();
            clock = next.addSecs(-1);
            store->timeline().reloadCapturedActivityEvents(clock);
            expectWhatAWholeComputationShows(step.name);
        }
    }

    // The next day: another day's blocks and events.
    next = at(9, 0).addDays(1);
    for (int i = 0; i < 8; ++i)
        appendMinute();
    clock = next;
    store->timeline().reloadCapturedActivityEvents(clock);
    EXPECT_TRUE(shanghai().isSameDay(store->timeline().todayFlow().date, ZedeRiviDayBoundary::identifier(clock, shanghai())));
    expectWhatAWholeComputationShows("the next day");
    appendMinute();
    clock = next;
    store->timeline().reloadCapturedActivityEvents(clock);
    expectWhatAWholeComputationShows("a minute into the next day");
}

// The day's events keep their metadata from one refresh to the next, shared with the
// repository's kept load; whatever changes an event's metadata (capture's closing write, a
// merge of visual context, a light update from capture, another connection) shows after the
// next refresh as a fresh read of the file gives it.
TEST_F(StoreLaneRefresh, MinuteRefreshesHoldTheEventsAFreshReadGivesMetadataIncluded)
{
    startFinerDayAtNine();
    const auto captured = [&](int n, const QDateTime& start, std::optional<QDateTime> end) {
        CapturedActivityEvent e = activity(n, start, end.value_or(start), n % 2 ? QStringLiteral("Code") : QStringLiteral("Slack"));
        e.endedAt = end;
        e.metadata = CapturedEventMetadata::activeSample(4200 + n % 2, QStringLiteral("core_graphics"), true, true);
        if (end)
            e.metadata[CapturedEventMetadata::closedByTransition] = QStringLiteral("true");
        return e;
    };
    int n = 0;
    QDateTime next = at(9, 0);
    const auto appendMinute = [&] {
        store->repository()->appendActivityEvent(captured(n, next, next.addSecs(60)));
        ++n;
        next = next.addSecs(61);
    };
    for (int i = 0; i < 20; ++i)
        appendMinute();
    clock = next;
    loadToday();
    const auto day = ZedeRiviDayBoundary::rangeContaining(clock, shanghai());
    const auto expectAFreshRead = [&](const std::string& step) {
        auto environment = repositoryEnvironment();
        environment.reusesWork = false;
        SQLiteZedeRiviRepository fresh(SQLiteZedeRiviRepository::ReadOnly { path }, environment);
        EXPECT_EQ(store->timeline().capturedActivityEvents(), fresh.loadActivityEventsOverlapping(day.start, day.end))
            << step;
    };
    expectAFreshRead("the first load");

    const QUuid merged = captured(3, at(9, 0), std::nullopt).id;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "a minute's activity", [] {} },
        { "visual context merged into a kept event",
            [&] {
                store->repository()->mergeActivityEventMetadata(
                    merged, { { QStringLiteral("visual_context_status"), QStringLiteral("identified") } });
            } },
        { "the open event written again and handed over as a light update",
            [&] {
                CapturedActivityEvent open = captured(n, next, std::nullopt);
                open.metadata[CapturedEventMetadata::windowTitlePermissionHint] = QStringLiteral("window_name_empty");
                store->repository()->appendActivityEvent(open);
                store->timeline().applyLightweightCaptureUpdate({ open, ActivityCaptureRefreshReason::sampleUpdated, clock });
            } },
        { "a kept event's metadata emptied by another connection",
            [&] {
                LocalSQLiteDatabase(path, SQLiteOpenMode::readWrite, nullptr)
                    .execute(QStringLiteral("UPDATE activity_events SET metadata_json = '{}' WHERE id = ?"),
                        { Json::uuidText(captured(5, at(9, 0), std::nullopt).id) });
            } },
        { "the merged event merged again",
            [&] {
                store->repository()->mergeActivityEventMetadata(
                    merged, { { QStringLiteral("visual_context_status"), QStringLiteral("unchanged") } });
            } },
    };
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            step.change();
            appendMinute();
            clock = next.addSecs(-1);
            store->timeline().reloadCapturedActivityEvents(clock);
            expectAFreshRead(step.name + std::string(round ? ", again" : ""));
        }
    }
    const auto& events = store->timeline().capturedActivityEvents();
    const auto shown = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.id == merged; });
    ASSERT_NE(shown, events.end());
    EXPECT_EQ(shown->metadata.at(QStringLiteral("visual_context_status")), QStringLiteral("unchanged"));
}

} // namespace

#include "StoreFixture.h"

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

} // namespace

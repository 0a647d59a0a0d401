#include "app/focus/FocusStoreFixture.h"

#include "core/insights/InsightRangeFocusSessions.h"

// The store's range loads over a real database file: blocks and projected focus sessions.

namespace {

class InsightsRangeLoad : public FocusStoreTest {
protected:
    void SetUp() override { start(); }

    void saveDay(std::vector<TimeBlock> blocks)
    {
        TodayZedeRiviViewState state;
        state.date = at(0, 0);
        state.now = clock;
        state.blocks = std::move(blocks);
        openRepository()->save(state);
    }

    TimeBlock block(int n, const QDateTime& from, const QDateTime& to)
    {
        TimeBlock b;
        b.id = QUuid(QStringLiteral("20000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        b.startAt = from;
        b.endAt = to;
        b.title = QStringLiteral("写作");
        b.label = TimeBlockLabel::writing;
        b.state = TimeBlockState::confirmed;
        return b;
    }
};

} // namespace

TEST_F(InsightsRangeLoad, ARangeLoadsItsBlocksAndProjectedFocusSessions)
{
    saveDay({ block(1, at(8, 0), at(9, 0)) });
    auto repository = openRepository();
    appendEvent(1, CapturedActivityEventType::appActive, at(8, 0), at(9, 0));
    FocusSession session(QUuid(QStringLiteral("30000000-0000-4000-8000-000000000001")), at(8, 10), at(8, 40),
        FocusScene::writing, SoundMode::calm, FocusDuration::m25, std::nullopt, 0, false, std::nullopt, std::nullopt);
    repository->saveFocusSession(session);
    FocusSession yesterday = session;
    yesterday.id = QUuid(QStringLiteral("30000000-0000-4000-8000-000000000002"));
    yesterday.startedAt = at(8, 0).addDays(-1);
    yesterday.endedAt = at(9, 0).addDays(-1);
    repository->saveFocusSession(yesterday);

    store->insights().loadInsightsRange(InsightRange::day, at(12, 0), at(12, 0), utc());
    const auto& snapshot = store->insights().insightRangeSnapshot();
    EXPECT_FALSE(store->insights().insightRangeLoadError());
    ASSERT_EQ(snapshot.blocks.size(), 1u);
    ASSERT_EQ(snapshot.focusSessions.size(), 1u);
    EXPECT_EQ(snapshot.focusSessions[0].session.id(), session.id);
    EXPECT_EQ(snapshot.focusSessions[0].session.startedAt(), at(8, 10)); // kept as stored
    EXPECT_GT(snapshot.focusSessions[0].focusShare, 0);
}

TEST_F(InsightsRangeLoad, AFailedLoadPublishesTheErrorAndAnEmptyRange)
{
    saveDay({ block(1, at(8, 0), at(9, 0)) });
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("DROP TABLE focus_sessions;"));
    }
    store->insights().loadInsightsRange(InsightRange::day, at(12, 0), at(12, 0), utc());
    EXPECT_TRUE(store->insights().insightRangeLoadError());
    EXPECT_TRUE(store->insights().insightRangeSnapshot().blocks.empty());
    EXPECT_EQ(store->insights().insightRangeSnapshot().selection.startDate, at(0, 0));
}

TEST(InsightRangeFocusSessions, AnEmptyClipGivesNoSession)
{
    const Calendar utc(QStringLiteral("UTC"));
    const QDateTime day = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    const auto selection = InsightRangeSelection::make(InsightRange::day, day, day.addSecs(10 * 3600), utc);
    const InferredFocusSession later { QUuid::createUuidV5(QUuid(), QByteArray("a")), day.addSecs(11 * 3600),
        day.addSecs(12 * 3600), std::nullopt };
    EXPECT_TRUE(InsightRangeFocusSessions::project({ FocusTimelineSession::inferred(later) }, {}, {}, {}, selection).empty());
}

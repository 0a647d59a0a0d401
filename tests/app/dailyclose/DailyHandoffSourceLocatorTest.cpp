#include "app/dailyclose/DailyHandoffSourceLocatorProjection.h"

#include "../store/StoreTestSupport.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <gtest/gtest.h>

namespace {

const Calendar utc(QStringLiteral("UTC"));

QDateTime at(int hour, int minute = 0, int day = 5, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}

QUuid id(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

TimeBlock block(int n, const QString& title, QDateTime start, std::optional<QDateTime> end,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = id(n);
    b.title = title;
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    return b;
}

std::vector<QUuid> ids(const std::vector<DailyHandoffSourceLocatorProjection::SourceBlock>& blocks)
{
    std::vector<QUuid> result;
    for (const auto& b : blocks)
        result.push_back(b.id);
    return result;
}

TEST(DailyHandoffSourceLocatorProjectionTest, SourcesKeepTheirOrderAndMissingOnesAreCounted)
{
    auto writing = block(1, QStringLiteral("写作"), at(9), at(10));
    writing.theme = Theme { id(90), QStringLiteral("写作项目"), ThemeColorToken::research };
    const std::vector<TimeBlock> blocks {
        block(5, QStringLiteral("later"), at(14), at(15)),
        writing,
        block(3, QStringLiteral("skipped"), at(11), at(12), TimeBlockState::skipped),
        block(4, QStringLiteral("yesterday"), at(9, 0, 4), at(10, 0, 4)),
        block(7, QStringLiteral("same start, larger id"), at(14), at(14, 30)),
        block(6, QStringLiteral(" "), at(16), at(17), TimeBlockState::needsConfirmation),
        block(8, QString(), at(18), at(19)),
    };
    const std::vector<QUuid> sources { id(5), id(3), id(1), id(4), id(99), id(5) };
    const auto projection = DailyHandoffSourceLocatorProjection::make(sources, blocks, at(12), at(23), utc);

    EXPECT_EQ(projection.dayStart, at(0));
    EXPECT_EQ(projection.dayEnd, at(0, 0, 6));
    EXPECT_EQ(ids(projection.blocks), (std::vector<QUuid> { id(1), id(5), id(7), id(6), id(8) }));
    EXPECT_EQ(ids(projection.orderedSources), (std::vector<QUuid> { id(5), id(1), id(5) }));
    EXPECT_EQ(projection.missingSourceCount, 3); // skipped, another day, no block
    const auto& first = projection.blocks[0];
    EXPECT_TRUE(first.isSource);
    EXPECT_EQ(first.projectName, QStringLiteral("写作项目"));
    EXPECT_EQ(first.colorToken, ThemeColorToken::research);
    EXPECT_FALSE(projection.blocks[2].isSource);
    EXPECT_EQ(projection.blocks[2].colorToken, ThemeColorToken::unconfirmed);
    EXPECT_EQ(projection.blocks[3].title, QStringLiteral("待确认时间块"));
    EXPECT_TRUE(projection.blocks[3].isPending);
    EXPECT_EQ(projection.blocks[4].title, QStringLiteral("未描述")); // the timeline's own text for an untitled block

    const auto none = DailyHandoffSourceLocatorProjection::make({}, blocks, at(12), at(23), utc);
    EXPECT_EQ(none.blocks.size(), 5u);
    EXPECT_TRUE(none.orderedSources.empty());
    EXPECT_EQ(none.missingSourceCount, 0);
}

TEST(DailyHandoffSourceLocatorProjectionTest, BlocksAreClippedToTheCalendarDay)
{
    const std::vector<TimeBlock> blocks {
        block(1, QStringLiteral("night"), at(22), at(2, 0, 6)),
        block(2, QStringLiteral("early"), at(23, 0, 4), at(1)),
        block(3, QStringLiteral("open"), at(20), std::nullopt, TimeBlockState::recording),
    };
    const auto projection = DailyHandoffSourceLocatorProjection::make({ id(1), id(3) }, blocks, at(12), at(21, 30), utc);
    ASSERT_EQ(projection.blocks.size(), 3u);
    EXPECT_EQ(projection.blocks[0].startAt, at(0));
    EXPECT_EQ(projection.blocks[0].endAt, at(1));
    EXPECT_EQ(projection.blocks[1].startAt, at(20));
    EXPECT_EQ(projection.blocks[1].endAt, at(21, 30)); // recording today: up to now
    EXPECT_EQ(projection.blocks[2].endAt, at(0, 0, 6));
    EXPECT_EQ(DailyHandoffSourceLocatorText::range(projection, utc), QStringLiteral("20:00 – 24:00"));
}

TEST(DailyHandoffSourceLocatorLayoutTest, GeometryFollowsTheHourScale)
{
    const auto dayOf = [](const Calendar& calendar, int year, int month, int day) {
        DailyHandoffSourceLocatorProjection projection
            = DailyHandoffSourceLocatorProjection::make({}, {}, *calendar.date(year, month, day, 12), {}, calendar);
        return DailyHandoffSourceLocatorLayout::standard(projection);
    };
    EXPECT_DOUBLE_EQ(dayOf(utc, 2026, 3, 5).contentHeight(), 992);
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    EXPECT_DOUBLE_EQ(dayOf(berlin, 2026, 10, 25).contentHeight(), 1032); // the clocks go back: 25 hours

    const auto layout = dayOf(utc, 2026, 3, 5);
    struct Case {
        int seconds;
        bool tick;
    };
    for (const Case& c : { Case { 269, true }, Case { 270, false }, Case { -60, true }, Case { 3600, false } })
        EXPECT_EQ(layout.needsPositionTick(at(9), at(9).addSecs(c.seconds)), c.tick) << c.seconds;
    EXPECT_DOUBLE_EQ(layout.height(at(9), at(8)), 0);
    EXPECT_DOUBLE_EQ(layout.y(at(9, 0, 4)), 16); // before the day: its top
    EXPECT_DOUBLE_EQ(layout.y(at(9, 30)), 16 + 9.5 * 40);

    const auto lines = layout.gridLines(utc);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front().label, QStringLiteral("00:00"));
    EXPECT_EQ(lines[11].label, QStringLiteral("22:00"));
    EXPECT_EQ(lines.back(), (DailyHandoffSourceLocatorLayout::GridLine { at(0, 0, 6), QStringLiteral("24:00") }));
    auto empty = layout;
    empty.dayEnd = empty.dayStart;
    EXPECT_EQ(empty.gridLines(utc), (std::vector<DailyHandoffSourceLocatorLayout::GridLine> { { empty.dayEnd, "24:00" } }));
    EXPECT_EQ(DailyHandoffSourceLocatorLayout::dayTimeString(at(9, 5), layout.dayEnd, utc), QStringLiteral("09:05"));
}

TEST(DailyHandoffSourceLocatorTextTest, SummaryAndFactualLines)
{
    using SourceBlock = DailyHandoffSourceLocatorProjection::SourceBlock;
    struct Case {
        std::optional<QString> project;
        bool pending;
        const char* line;
    };
    for (const Case& c : { Case { std::nullopt, true, "待确认" }, Case { QStringLiteral("写作"), false, "写作" },
             Case { QStringLiteral("写作"), true, "写作 · 待确认" }, Case { std::nullopt, false, "未分配 Project" } }) {
        SourceBlock b;
        b.projectName = c.project;
        b.isPending = c.pending;
        EXPECT_EQ(DailyHandoffSourceLocatorText::factualMeta(b), QString::fromUtf8(c.line));
    }
    DailyHandoffSourceLocatorProjection projection;
    EXPECT_EQ(DailyHandoffSourceLocatorText::summary(std::nullopt, projection), QStringLiteral("来源 · 0 个来源"));
    EXPECT_EQ(DailyHandoffSourceLocatorText::range(projection, utc), QStringLiteral("—"));
    projection.orderedSources.resize(2);
    projection.missingSourceCount = 1;
    EXPECT_EQ(DailyHandoffSourceLocatorText::summary(QStringLiteral("线索"), projection), QStringLiteral("线索 · 2 个来源 · 1 段已不可用"));
}

// The locator's operations over a store with a real database file, on Thursday 5 March 2026.
class StoreDailyHandoffSourceTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        auto store = std::make_unique<AppStore>(env);
        auto flow = store->timeline().todayFlow();
        flow.date = at(12);
        flow.now = at(18);
        flow.blocks = { block(1, QStringLiteral("early"), at(8), at(9)), block(2, QStringLiteral("late"), at(14), at(15)) };
        flow.selectedFocusSessionId = QUuid::createUuid();
        store->timeline().setTodayFlow(flow);
        return store;
    }

    static DailyHandoffSourceState trip(std::vector<QUuid> sources, QString dayKey = QStringLiteral("2026-03-05"))
    {
        DailyHandoffSourceState state;
        state.selectionID = QStringLiteral("cue-1");
        state.sourceLabel = QStringLiteral("连续投入");
        state.sourceBlockIDs = std::move(sources);
        state.localDateKey = std::move(dayKey);
        return state;
    }
};

TEST_F(StoreDailyHandoffSourceTest, OpeningTheFullFlowSelectsTheFirstSourceInTheSourcesOrder)
{
    auto store = open();
    store->dailyClose().beginDailyHandoff(at(18), utc);
    ASSERT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    store->dailyClose().setDailyHandoffSource(trip({ QUuid::createUuid(), id(2), id(1) }));

    EXPECT_EQ(ids(store->dailyClose().dailyHandoffSourceProjection(store->dailyClose().dailyHandoffSource()->sourceBlockIDs, utc).orderedSources),
        (std::vector<QUuid> { id(2), id(1) }));
    store->dailyClose().openDailyHandoffFullZedeRivi();
    ASSERT_TRUE(store->dailyClose().dailyHandoffSource());
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::fullZedeRivi);
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource()->didFocusFullZedeRivi);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, id(2));
    EXPECT_FALSE(store->timeline().todayFlow().selectedFocusSessionId);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);

    // A second call, and closing the locator, leave the trip in the full flow.
    const auto during = *store->dailyClose().dailyHandoffSource();
    store->timeline().setPrimaryTimeBlockSelection(id(1));
    store->dailyClose().openDailyHandoffFullZedeRivi();
    store->dailyClose().closeDailyHandoffSourceLocator();
    EXPECT_EQ(store->dailyClose().dailyHandoffSource(), during);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, id(1));

    store->dailyClose().returnToDailyHandoffFromSource();
    EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::overlay);
    store->dailyClose().closeDailyHandoffSourceLocator();
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
}

TEST_F(StoreDailyHandoffSourceTest, TheFullFlowStaysClosedWhenAGuardFails)
{
    struct Case {
        const char* name;
        bool composing;
        DailyHandoffSourceState source;
    };
    const std::vector<Case> cases {
        { "not composing", false, trip({ id(1) }) },
        { "every source gone", true, trip({ QUuid::createUuid(), id(3) }) },
        { "another day's draft", true, trip({ id(1) }, QStringLiteral("2026-03-04")) },
    };
    for (const Case& c : cases) {
        auto store = open();
        if (c.composing)
            store->dailyClose().beginDailyHandoff(at(18), utc);
        store->setSelectedSection(ShellSection::dailyShutdown);
        store->dailyClose().setDailyHandoffSource(c.source);
        store->dailyClose().openDailyHandoffFullZedeRivi();
        EXPECT_EQ(store->dailyClose().dailyHandoffSource(), c.source) << c.name;
        EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown) << c.name;
        EXPECT_FALSE(store->timeline().todayFlow().selectedBlockId) << c.name;
    }
}

} // namespace

#include "LiveDraftFixtures.h"

#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockAutomaticSplitPlanner.h"

namespace {

using namespace LiveDraft;
using Fixture::Event;
using S = TimeBlockState;
using G = TimeBlockGranularityProfile;
namespace Planner = TimeBlockAutomaticSplitPlanner;

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime local(int d, int h, int mi, int s = 0) { return *shanghai().date(2025, 3, d, h, mi, s); }

std::shared_ptr<const EventLabelRecognizing> recognizer()
{
    static const auto instance = std::make_shared<const LocalRuleEventLabelRecognizer>(
        EventLabelRecognitionRuleCatalog::rules(), Fixture::CountingIdentifiers {});
    return instance;
}

// Forty-minute stretches of unmistakably different work, events every ten minutes.
std::vector<CapturedActivityEvent> workThenChat(const QDateTime& start)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 4; ++i) {
        const QDateTime from = start.addSecs(600 * i);
        events.push_back(Event(QStringLiteral("code%1").arg(i), from, from.addSecs(600))
                             .app("Visual Studio Code")
                             .bundle("code")
                             .title("planner.cpp — pallamo"));
    }
    for (int i = 0; i < 4; ++i) {
        const QDateTime from = start.addSecs(2400 + 600 * i);
        events.push_back(Event(QStringLiteral("chat%1").arg(i), from, from.addSecs(600))
                             .app("Slack")
                             .bundle("slack")
                             .title("#general"));
    }
    return events;
}

std::vector<TimeBlock> plan(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
    G granularity = G::finer, const Calendar& calendar = shanghai())
{
    return Planner::plannedBlocks(
        block, events, {}, *recognizer(), granularity, calendar, Fixture::CountingIdentifiers {});
}

TEST(TimeBlockAutomaticSplitPlanner, TwoActivitiesSplitIntoBlocksCoveringTheBlock)
{
    const TimeBlock block = Block("b", local(5, 9, 0), local(5, 10, 20), S::confirmed);
    // Events reaching beyond the block are cut to it.
    auto events = workThenChat(local(5, 9, 0));
    events.push_back(Event("before", local(5, 8, 0), local(5, 9, 0)).app("Figma").bundle("figma-linux"));
    const auto pieces = plan(block, events);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_TRUE(Planner::hasContinuousCoverage(pieces, block.startAt, *block.endAt));
    EXPECT_EQ(pieces.front().startAt, block.startAt);
    for (const auto& piece : pieces)
        EXPECT_TRUE(piece.endAt);
    // Deterministic: the same inputs, the same plan.
    EXPECT_EQ(plan(block, events), pieces);
}

TEST(TimeBlockAutomaticSplitPlanner, OneActivityHasNoPlan)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 8; ++i) {
        const QDateTime from = local(5, 9, 0).addSecs(600 * i);
        events.push_back(Event(QStringLiteral("c%1").arg(i), from, from.addSecs(600)).app("Visual Studio Code"));
    }
    EXPECT_TRUE(plan(Block("b", local(5, 9, 0), local(5, 10, 20), S::confirmed), events).empty());
}

TEST(TimeBlockAutomaticSplitPlanner, BlocksThatAreNeverSplit)
{
    const auto events = workThenChat(local(5, 9, 0));
    const TimeBlock cases[] = {
        Block("recording", local(5, 9, 0), local(5, 10, 20), S::recording),
        Block("idle", local(5, 9, 0), local(5, 10, 20), S::idle),
        Block("skipped", local(5, 9, 0), local(5, 10, 20), S::skipped),
        Block("open", local(5, 9, 0), std::nullopt, S::confirmed),
        Block("empty", local(5, 9, 0), local(5, 9, 0), S::confirmed),
        Block("no events", local(5, 14, 0), local(5, 15, 20), S::confirmed),
    };
    for (const auto& block : cases)
        EXPECT_TRUE(plan(block, events).empty()) << block.title.toStdString();
}

TEST(TimeBlockAutomaticSplitPlanner, BlocksAroundMidnightPlanFromTheirThreeOClockDay)
{
    // Ending in the last seconds before midnight: `now` lies after midnight.
    const TimeBlock lateEvening = Block("late", local(5, 22, 40), local(5, 23, 59, 55), S::confirmed);
    EXPECT_GE(plan(lateEvening, workThenChat(local(5, 22, 40))).size(), 2u);
    // Running past midnight.
    const TimeBlock acrossMidnight = Block("across", local(5, 23, 30), local(6, 0, 50), S::confirmed);
    EXPECT_GE(plan(acrossMidnight, workThenChat(local(5, 23, 30))).size(), 2u);
    // In the small hours, still the day before's 03:00 day.
    const TimeBlock night = Block("night", local(6, 1, 0), local(6, 2, 20), S::confirmed);
    EXPECT_GE(plan(night, workThenChat(local(6, 1, 0))).size(), 2u);
    // Across 03:00.
    const TimeBlock dawn = Block("dawn", local(6, 2, 30), local(6, 3, 50), S::confirmed);
    EXPECT_GE(plan(dawn, workThenChat(local(6, 2, 30))).size(), 2u);
}

TEST(TimeBlockAutomaticSplitPlanner, SkippedThreeOClockInHelsinki)
{
    // 30 March 2025: 03:00 jumps to 04:00; a block from 02:10 to 04:30 local lasts 80 minutes.
    const Calendar helsinki(QStringLiteral("Europe/Helsinki"));
    const QDateTime start = *helsinki.date(2025, 3, 30, 2, 10);
    const TimeBlock block = Block("jump", start, start.addSecs(4800), S::confirmed);
    EXPECT_GE(plan(block, workThenChat(start), G::finer, helsinki).size(), 2u);
}

TEST(TimeBlockAutomaticSplitPlanner, Clipped)
{
    const CapturedActivityEvent event = Event("e", at(9, 0), at(10, 0)).app("Code");
    const auto inside = Planner::clipped(event, at(9, 30), at(11, 0));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->startedAt, at(9, 30));
    EXPECT_EQ(inside->endedAt, at(10, 0));
    EXPECT_EQ(inside->appName, event.appName);
    EXPECT_FALSE(Planner::clipped(event, at(10, 0), at(11, 0))) << "touching only";
    EXPECT_FALSE(Planner::clipped(event, at(8, 0), at(9, 0)));
    const auto open = Planner::clipped(Event("o", at(9, 0), std::nullopt).app("Code"), at(8, 0), at(9, 30));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->endedAt, at(9, 30));
}

struct CoverageCase {
    const char* name;
    std::vector<TimeBlock> blocks;
    bool expected;
};

TEST(TimeBlockAutomaticSplitPlanner, HasContinuousCoverage)
{
    const QDateTime from = at(9, 0);
    const QDateTime to = at(10, 0);
    const CoverageCase cases[] = {
        { "seamless", { Block("a", at(9, 0), at(9, 30)), Block("b", at(9, 30), at(10, 0)) }, true },
        { "a one-second gap", { Block("a", at(9, 0), at(9, 30)), Block("b", at(9, 30, 1), at(10, 0)) }, true },
        { "a one-second overlap", { Block("a", at(9, 0), at(9, 30, 1)), Block("b", at(9, 30), at(10, 0)) }, true },
        { "ends within a second", { Block("a", at(8, 59, 59), at(9, 30)), Block("b", at(9, 30), at(10, 0, 1)) },
            true },
        { "a gap of more", { Block("a", at(9, 0), at(9, 30)), Block("b", at(9, 30, 2), at(10, 0)) }, false },
        { "late start", { Block("a", at(9, 0, 2), at(9, 30)), Block("b", at(9, 30), at(10, 0)) }, false },
        { "early end", { Block("a", at(9, 0), at(9, 30)), Block("b", at(9, 30), at(9, 59)) }, false },
        { "open last", { Block("a", at(9, 0), at(9, 30)), Block("b", at(9, 30), std::nullopt) }, false },
        { "open middle", { Block("a", at(9, 0), std::nullopt), Block("b", at(9, 30), at(10, 0)) }, false },
        { "empty", {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Planner::hasContinuousCoverage(c.blocks, from, to), c.expected) << c.name;
}

DetachedAutomaticSplitAvailabilityRequest request(const QString& granularity, const QString& state = "confirmed")
{
    return DetachedAutomaticSplitAvailabilityRequest {
        .blockID = Fixture::id(QStringLiteral("b")),
        .blockStartAt = local(5, 9, 0),
        .blockEndAt = local(5, 10, 20),
        .blockStateRawValue = state,
        .events = workThenChat(local(5, 9, 0)),
        .themes = {},
        .recognizer = recognizer(),
        .granularityRawValue = granularity,
        .calendar = shanghai(),
    };
}

TEST(DetachedAutomaticSplitAvailabilityRequest, AnswersForTheRequestedOrTheNextFinerProfile)
{
    EXPECT_TRUE(request(QStringLiteral("finer")).run());
    EXPECT_TRUE(request(QStringLiteral("balanced")).run());
    EXPECT_TRUE(request(QStringLiteral("more-continuous")).run());
    // An unknown name plans as more-continuous, an unknown state as confirmed.
    EXPECT_EQ(request(QStringLiteral("coarse")).run(), request(QStringLiteral("more-continuous")).run());
    EXPECT_TRUE(request(QStringLiteral("finer"), QStringLiteral("someday")).run());
    EXPECT_FALSE(request(QStringLiteral("finer"), QStringLiteral("recording")).run());

    auto single = request(QStringLiteral("balanced"));
    single.events.resize(4); // coding only
    EXPECT_FALSE(single.run());
}

TEST(DetachedAutomaticSplitAvailabilityRequest, ACancelledCheckEndsWithTheCancellation)
{
    EXPECT_THROW(request(QStringLiteral("finer")).run([] { return true; }), SplitAvailabilityCancelled);
    // Cancelled while copying the events.
    int checks = 0;
    EXPECT_THROW(request(QStringLiteral("finer")).run([&] { return ++checks > 3; }), SplitAvailabilityCancelled);
    EXPECT_EQ(checks, 4);
}

} // namespace

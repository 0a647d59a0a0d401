#include "LiveDraftFixtures.h"
#include "support/DayMovedOn.h"

#include "timeline/FinalTimelineActivityProjection.h"

#include <functional>

namespace {

using namespace LiveDraft;
using Fixture::Event;
using S = TimeBlockState;
namespace Projection = FinalTimelineActivityProjection;

struct Day {
    std::vector<TimeBlock> blocks;
    std::vector<CapturedActivityEvent> events;
    QDateTime now;
};

CapturedActivityEvent app(const QString& name, QDateTime start, std::optional<QDateTime> end, const char* application)
{
    return Event(name, start, end).app(application).bundle(QString::fromUtf8(application).toLower()).value;
}

// Forty minutes of events from 08:00, an open one at the end, and blocks over them.
Day morning()
{
    Day day;
    const char* apps[] = { "Code", "Slack", "Chrome" };
    for (int i = 0; i < 24; ++i) {
        const QDateTime start = at(8, 0).addSecs(i * 100);
        day.events.push_back(app(QString::number(i), start, start.addSecs(90), apps[i % 3]));
    }
    day.events.push_back(app("open", at(8, 40), std::nullopt, "Code"));
    day.blocks = { Block("a", at(8, 0), at(8, 10), S::confirmed), Block("b", at(8, 10), at(8, 25)),
        Block("c", at(8, 25), at(8, 40)), Block("rec", at(8, 40), std::nullopt, S::recording) };
    day.now = at(8, 42);
    return day;
}

// The bundles' null and empty texts differ in what the entry carries, not in its equality.
void expectSameBundles(const std::vector<ActivityEvent>& a, const std::vector<ActivityEvent>& b, const char* step)
{
    ASSERT_EQ(a.size(), b.size()) << step;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].apps.size(), b[i].apps.size()) << step;
        for (size_t k = 0; k < a[i].apps.size(); ++k) {
            EXPECT_EQ(a[i].apps[k].bundleId.has_value(), b[i].apps[k].bundleId.has_value()) << step;
            if (a[i].apps[k].bundleId && b[i].apps[k].bundleId)
                EXPECT_EQ(a[i].apps[k].bundleId->isNull(), b[i].apps[k].bundleId->isNull()) << step;
        }
    }
}

// Minute after minute, the lane taken partly from the memo is the lane made whole.
TEST(FinalTimelineActivityMemo, MinuteByMinuteLanesEqualWholeProjections)
{
    struct Step {
        const char* name;
        std::function<void(Day&)> change;
    };
    const std::vector<Step> steps {
        { "the first projection", [](Day&) {} },
        { "nothing changed", [](Day&) {} },
        { "a minute later", [](Day& d) { d.now = d.now.addSecs(60); } },
        { "the open event ended and another began",
            [](Day& d) {
                d.events.back().endedAt = d.now;
                d.events.push_back(app("next", d.now, std::nullopt, "Slack"));
                d.now = d.now.addSecs(61);
            } },
        { "the recording block closed and a new one opened",
            [](Day& d) {
                d.blocks.back().endAt = at(8, 43);
                d.blocks.back().state = S::needsConfirmation;
                d.blocks.push_back(Block("rec2", at(8, 43), std::nullopt, S::recording));
                d.now = d.now.addSecs(60);
            } },
        { "a block and an event reaching past now",
            [](Day& d) {
                d.events.back().endedAt = d.now.addSecs(-30);
                d.blocks.push_back(Block("ahead", d.now.addSecs(-30), d.now.addSecs(600), S::confirmed));
                d.events.push_back(app("ahead", d.now.addSecs(-30), d.now.addSecs(600), "Figma"));
            } },
        { "a minute later, their part before now longer", [](Day& d) { d.now = d.now.addSecs(60); } },
        { "that block's end moved further ahead", [](Day& d) { d.blocks.back().endAt = d.blocks.back().endAt->addSecs(600); } },
        { "an event inside the day renamed", [](Day& d) { d.events[5].appName = QStringLiteral("Terminal"); } },
        { "an event inside the day given another bundle",
            [](Day& d) { d.events[7].bundleId = QStringLiteral("other"); } },
        { "a bundle turned from none to empty", [](Day& d) { d.events[8].bundleId = QString(""); } },
        { "a bundle turned from empty to null", [](Day& d) { d.events[8].bundleId = QString(); } },
        { "an event moved by a second", [](Day& d) { d.events[10].endedAt = d.events[10].endedAt->addSecs(1); } },
        { "an event moved by a millisecond",
            [](Day& d) { d.events[11].startedAt = d.events[11].startedAt.addMSecs(-1); } },
        { "an event given another identifier", [](Day& d) { d.events[12].id = Fixture::id("renewed"); } },
        { "an event removed", [](Day& d) { d.events.erase(d.events.begin() + 3); } },
        { "a block edited by the user",
            [](Day& d) {
                d.blocks[1].startAt = at(8, 12);
                d.blocks[1].isUserEdited = true;
            } },
        { "a block's end moved by a minute", [](Day& d) { d.blocks[2].endAt = d.blocks[2].endAt->addSecs(60); } },
        { "a block's end moved by a millisecond across a minute",
            [](Day& d) { d.blocks[2].endAt = d.blocks[2].endAt->addMSecs(-1); } },
        { "a block's start and end moved by a minute together",
            [](Day& d) {
                d.blocks[2].startAt = d.blocks[2].startAt.addSecs(-60);
                d.blocks[2].endAt = d.blocks[2].endAt->addSecs(-60);
            } },
        { "a block skipped", [](Day& d) { d.blocks[2].state = S::skipped; } },
        { "a block shown again", [](Day& d) { d.blocks[2].state = S::needsConfirmation; } },
        { "a block replaced by one of another identifier", [](Day& d) { d.blocks[0].id = Fixture::id("a2"); } },
        { "two blocks of one identifier",
            [](Day& d) { d.blocks.push_back(Block("a2", at(8, 30), at(8, 35), S::confirmed)); } },
        { "an event without a start", [](Day& d) { d.events.push_back(app("nostart", QDateTime(), at(8, 5), "Code")); } },
        { "that event gone", [](Day& d) { d.events.pop_back(); } },
        { "the next day",
            [](Day& d) {
                d = morning();
                moveDayOn(d);
            } },
        { "the same blocks over no events", [](Day& d) { d.events.clear(); } },
    };
    Day day = morning();
    FinalTimelineActivityMemo memo;
    for (const Step& step : steps) {
        step.change(day);
        const auto whole = Projection::make(day.blocks, day.events, day.now);
        const auto kept = Projection::make(day.blocks, day.events, day.now, memo);
        EXPECT_EQ(kept, whole) << step.name;
        expectSameBundles(kept, whole, step.name);
    }
}

// The memo holds what the last projection read, block by block: an unchanged block is
// taken from it, so what is kept there is what the next call gives.
TEST(FinalTimelineActivityMemo, UnchangedBlocksAreTakenFromTheMemo)
{
    Day day = morning();
    FinalTimelineActivityMemo memo;
    const auto first = Projection::make(day.blocks, day.events, day.now, memo);
    ASSERT_EQ(memo.blocks.size(), day.blocks.size());
    auto planted = memo.blocks.find(day.blocks[0].id);
    ASSERT_NE(planted, memo.blocks.end());
    ASSERT_TRUE(planted->entry);
    planted->entry->appName = QStringLiteral("planted");
    const auto second = Projection::make(day.blocks, day.events, day.now.addSecs(60), memo);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(second[0].appName, QStringLiteral("planted"));
    // The recording block reads `now`: made again, and equal to the whole projection.
    EXPECT_EQ(second.back(), Projection::make(day.blocks, day.events, day.now.addSecs(60)).back());
    // Blocks no longer shown leave the memo.
    day.blocks.erase(day.blocks.begin());
    Projection::make(day.blocks, day.events, day.now, memo);
    EXPECT_EQ(memo.blocks.size(), day.blocks.size());
}

} // namespace

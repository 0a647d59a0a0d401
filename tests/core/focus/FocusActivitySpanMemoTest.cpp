#include "FocusTestSupport.h"
#include "support/DayMovedOn.h"

#include "core/focus/FocusSessionProjection.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QUrl>

#include <functional>

using namespace FocusTest;

namespace {

using Type = CapturedActivityEventType;

struct Day {
    std::vector<CapturedActivityEvent> events;
    std::vector<TimeBlock> blocks;
    std::vector<DirectionLabel> labels = FocusTest::labels();
    QDateTime now;
};

// Forty minutes of two-minute events from 09:00, the last one open, under three blocks.
Day morning()
{
    Day day;
    for (int i = 0; i < 20; ++i) {
        auto e = event(i + 1, i % 5 == 4 ? Type::idle : Type::appActive, at(9, 2 * i), at(9, 2 * i + 2),
            i % 2 ? QStringLiteral("Browser") : QStringLiteral("Editor"));
        if (i % 3 == 1) {
            e.eventType = Type::urlActive;
            e.url = QUrl(QStringLiteral("https://docs.example.org/%1").arg(i));
        }
        day.events.push_back(e);
    }
    day.events.push_back(event(21, Type::appActive, at(9, 40), std::nullopt));
    day.blocks = { block(1, TimeBlockLabel::coding, at(9, 0), at(9, 15)),
        block(2, TimeBlockLabel::entertainment, at(9, 15), at(9, 31)),
        block(3, TimeBlockLabel::coding, at(9, 31), std::nullopt, TimeBlockState::recording) };
    day.now = at(9, 42);
    return day;
}

void expectSameNames(const std::vector<FocusActivitySpan>& a, const std::vector<FocusActivitySpan>& b, const char* step)
{
    ASSERT_EQ(a.size(), b.size()) << step;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].appName.has_value(), b[i].appName.has_value()) << step << " " << i;
        if (a[i].appName)
            EXPECT_EQ(a[i].appName->isNull(), b[i].appName->isNull()) << step << " " << i;
    }
}

// Minute after minute, the spans built partly from the memo are the spans built whole.
TEST(FocusActivitySpanMemo, MinuteByMinuteSpansEqualWholeBuilds)
{
    struct Step {
        const char* name;
        std::function<void(Day&)> change;
    };
    const std::vector<Step> steps {
        { "the first build", [](Day&) {} },
        { "nothing changed", [](Day&) {} },
        { "a minute later", [](Day& d) { d.now = d.now.addSecs(60); } },
        { "the open event ended and another began",
            [](Day& d) {
                d.events.back().endedAt = d.now;
                d.events.push_back(event(22, Type::appActive, d.now, std::nullopt, QStringLiteral("Browser")));
                d.now = d.now.addSecs(61);
            } },
        { "the recording block closed and another opened",
            [](Day& d) {
                d.blocks.back().endAt = at(9, 43);
                d.blocks.back().state = TimeBlockState::needsConfirmation;
                d.blocks.push_back(block(4, TimeBlockLabel::entertainment, at(9, 43), std::nullopt,
                    TimeBlockState::recording));
                d.now = d.now.addSecs(60);
            } },
        { "an event inside the day renamed", [](Day& d) { d.events[5].appName = QStringLiteral("Mail"); } },
        { "a name turned from none to empty", [](Day& d) { d.events[6].appName = QString(""); } },
        { "a name turned from empty to null", [](Day& d) { d.events[6].appName = QString(); } },
        { "an address moved to another host",
            [](Day& d) { d.events[7].url = QUrl(QStringLiteral("https://other.example.org/7")); } },
        { "an address's host edited in place",
            [](Day& d) { d.events[13].url->setHost(QStringLiteral("elsewhere.example.net")); } },
        { "an address dropped", [](Day& d) { d.events[16].url.reset(); } },
        { "an address given to an event",
            [](Day& d) { d.events[2].url = QUrl(QStringLiteral("https://new.example.com/2")); } },
        { "an application event turned idle", [](Day& d) { d.events[8].eventType = Type::idle; } },
        { "an idle event turned sleep", [](Day& d) { d.events[9].eventType = Type::sleep; } },
        { "an event moved by a millisecond",
            [](Day& d) { d.events[10].endedAt = d.events[10].endedAt->addMSecs(1); } },
        { "an event given another identifier", [](Day& d) { d.events[11].id = id(900); } },
        { "a block edited by the user",
            [](Day& d) {
                d.blocks[1].startAt = at(9, 13);
                d.blocks[1].isUserEdited = true;
            } },
        { "a block given another label", [](Day& d) { d.blocks[0].label = TimeBlockLabel::entertainment; } },
        { "a block skipped", [](Day& d) { d.blocks[1].state = TimeBlockState::skipped; } },
        { "an overlapping block added before the others",
            [](Day& d) { d.blocks.insert(d.blocks.begin(), block(5, TimeBlockLabel::coding, at(9, 5), at(9, 25))); } },
        { "the labels without their system labels", [](Day& d) { d.labels.clear(); } },
        { "an event put in the middle of the day",
            [](Day& d) {
                d.events.insert(d.events.begin() + 4, event(30, Type::appActive, at(9, 8, 30), at(9, 9)));
            } },
        { "an event removed", [](Day& d) { d.events.erase(d.events.begin() + 2); } },
        { "the events out of start order", [](Day& d) { std::swap(d.events[0], d.events[12]); } },
        { "an event of no length", [](Day& d) { d.events[3].endedAt = d.events[3].startedAt; } },
        { "an event without a start among ordered ones",
            [](Day& d) { d.events.insert(d.events.begin() + 5, event(31, Type::appActive, QDateTime(), at(9, 11))); } },
        { "that event gone", [](Day& d) { d.events.erase(d.events.begin() + 5); } },
        { "the next day",
            [](Day& d) {
                d = morning();
                moveDayOn(d);
            } },
        { "every event and block closed",
            [](Day& d) {
                d.events.back().endedAt = d.now;
                d.blocks.back().endAt = d.now;
                d.blocks.back().state = TimeBlockState::needsConfirmation;
            } },
        { "a minute later with nothing open", [](Day& d) { d.now = d.now.addSecs(60); } },
        // Every earlier piece is the last build's: the overlap lies just where they end.
        { "an event appended over the end of the last one",
            [](Day& d) {
                const QDateTime end = *d.events.back().endedAt;
                d.events.push_back(event(40, Type::idle, end.addSecs(-30), end.addSecs(60)));
                d.now = d.now.addSecs(60);
            } },
        { "an event appended right after the last one",
            [](Day& d) {
                const QDateTime end = *d.events.back().endedAt;
                d.events.push_back(event(41, Type::appActive, end, end.addSecs(60), QStringLiteral("Editor")));
            } },
        { "no events", [](Day& d) { d.events.clear(); } },
    };
    Day day = morning();
    FocusActivitySpanMemo memo;
    for (const Step& step : steps) {
        step.change(day);
        const auto whole
            = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now);
        const auto kept = FocusSessionProjection::activitySpansWithoutIdentifiers(
            day.events, day.blocks, day.labels, day.now, &memo);
        EXPECT_EQ(kept, whole) << step.name;
        expectSameNames(kept, whole, step.name);
    }
}

// The store keeps only what the spans read of the blocks to know the spans still hold: a
// change to any one block that leaves its reading alike leaves every span as it was.
TEST(FocusActivitySpanMemo, BlocksReadAlikeGiveTheSameSpans)
{
    struct Step {
        const char* name;
        std::function<void(TimeBlock&)> change;
    };
    const std::vector<Step> steps {
        { "retitled", [](TimeBlock& b) { b.title = QStringLiteral("Other"); } },
        { "confirmed", [](TimeBlock& b) { b.state = TimeBlockState::confirmed; } },
        { "skipped", [](TimeBlock& b) { b.state = TimeBlockState::skipped; } },
        { "relabelled", [](TimeBlock& b) { b.label = TimeBlockLabel::entertainment; } },
        { "relabelled as coding", [](TimeBlock& b) { b.label = TimeBlockLabel::coding; } },
        { "started a millisecond later", [](TimeBlock& b) { b.startAt = b.startAt.addMSecs(1); } },
        { "ended a minute earlier",
            [](TimeBlock& b) { b.endAt = b.endAt ? b.endAt->addSecs(-60) : b.startAt.addSecs(60); } },
        { "left open", [](TimeBlock& b) { b.endAt.reset(); } },
        { "edited by the user with a note",
            [](TimeBlock& b) {
                b.isUserEdited = true;
                b.userNote = QStringLiteral("note");
            } },
        { "its start the same moment in another zone",
            [](TimeBlock& b) { b.startAt = b.startAt.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai"))); } },
    };
    const Day day = morning();
    const auto spansOf = [](const Day& d) {
        return FocusSessionProjection::activitySpansWithoutIdentifiers(d.events, d.blocks, d.labels, d.now);
    };
    const auto before = spansOf(day);
    for (const Step& step : steps) {
        for (std::size_t i = 0; i < day.blocks.size(); ++i) {
            Day changed = day;
            step.change(changed.blocks[i]);
            if (FocusSessionProjection::activitySpanBlockReadings(changed.blocks)
                == FocusSessionProjection::activitySpanBlockReadings(day.blocks))
                EXPECT_EQ(spansOf(changed), before) << step.name << " " << i;
        }
    }
}

// An unchanged event's pieces come from the memo: what is kept there is what the next build
// gives, and an event that reads anything else is cut again.
TEST(FocusActivitySpanMemo, UnchangedEventsAreTakenFromTheMemo)
{
    Day day = morning();
    FocusActivitySpanMemo memo;
    FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    ASSERT_EQ(memo.events.size(), day.events.size());
    ASSERT_FALSE(memo.events[0].pieces.empty());
    memo.events[0].pieces[0].appName = QStringLiteral("planted");
    memo.events[1].pieces[0].appName = QStringLiteral("planted");
    day.events[1].appName = QStringLiteral("Terminal");
    const auto spans
        = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    ASSERT_GE(spans.size(), 2u);
    EXPECT_EQ(spans[0].appName, QStringLiteral("planted"));
    EXPECT_EQ(spans[1].appName, QStringLiteral("Terminal"));
}

// The recording block reaches to `now`, past every event but the open one: a minute later
// the events under it read the same and keep their pieces, while the open one is cut again.
TEST(FocusActivitySpanMemo, EventsUnderTheRecordingBlockKeepTheirPiecesAsItGrows)
{
    Day day = morning();
    FocusActivitySpanMemo memo;
    FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    const std::size_t under = day.events.size() - 2; // ends at 09:40, inside the recording block
    ASSERT_GE(day.events[under].startedAt, day.blocks.back().startAt);
    ASSERT_EQ(memo.events.size(), day.events.size());
    memo.events[under].pieces.back().appName = QStringLiteral("planted");
    memo.events.back().pieces.back().appName = QStringLiteral("planted");
    day.now = day.now.addSecs(60);
    const auto spans
        = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    ASSERT_GE(spans.size(), 2u);
    EXPECT_EQ(spans[spans.size() - 2].appName, QStringLiteral("planted"));
    EXPECT_EQ(spans.back().appName, QStringLiteral("Editor"));
    EXPECT_EQ(spans.back().endedAt, day.now);
}

// The pieces kept from a build whose pieces were normal are not read again for it: planted
// out of order there, they come back as planted, while a build after pieces that were not
// normal reads them all.
TEST(FocusActivitySpanMemo, KeptPiecesOfANormalBuildAreNotCheckedAgain)
{
    Day day = morning();
    day.events.back().endedAt = day.now;
    day.blocks.back().endAt = day.now;
    day.blocks.back().state = TimeBlockState::needsConfirmation;
    FocusActivitySpanMemo memo;
    FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    ASSERT_TRUE(memo.lastPiecesNormal);
    ASSERT_GE(memo.events.size(), 2u);
    const QDateTime plantedEnd = memo.events[1].pieces.back().endedAt.addSecs(30);
    memo.events[0].pieces.back().endedAt = plantedEnd; // reaches over the next event's piece
    auto spans
        = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans[memo.events[0].pieces.size() - 1].endedAt, plantedEnd);
    EXPECT_FALSE(FocusActivitySpanNormalization::isNormal(spans));

    memo.lastPiecesNormal = false;
    spans = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now, &memo);
    EXPECT_TRUE(FocusActivitySpanNormalization::isNormal(spans));
}

} // namespace

// Inference and break detection are told how many leading spans of a build they have seen
// already, and compare only the rest. Minute after minute, however the day changes, what
// they give must be what a whole computation over spans built from scratch gives.

#include "FocusTestSupport.h"

#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"
#include "core/focus/FocusActivitySpanBuilds.h"
#include "core/focus/FocusSessionProjection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace FocusTest;

namespace {

using Type = CapturedActivityEventType;

// A day of capture as the store sees it each minute: the latest event open, the latest
// block recording.
struct Day {
    static constexpr std::size_t idleStretch = 20;
    std::vector<CapturedActivityEvent> events;
    std::vector<TimeBlock> blocks;
    std::vector<DirectionLabel> labels = FocusTest::labels();
    std::vector<FocusSession> manual;
    QDateTime now;
    int next = 1;

    // Forty events of one to four minutes from `start`, the twenty-first six minutes of
    // idleness (a break after the coding before it), under a coding, an entertainment and a
    // recording coding block.
    explicit Day(const QDateTime& start)
    {
        QDateTime cursor = start;
        for (int i = 0; i < 40; ++i) {
            const bool idle = i == idleStretch;
            const QDateTime end = cursor.addSecs(idle ? 360 : 60 * (1 + i % 4) + i);
            events.push_back(event(next++, idle ? Type::idle : Type::appActive, cursor, end,
                i % 3 ? QStringLiteral("Editor") : QStringLiteral("Browser")));
            cursor = end;
        }
        events.back().endedAt.reset();
        const QDateTime middle = events[idleStretch + 1].startedAt;
        blocks = { block(1, TimeBlockLabel::coding, start, middle),
            block(2, TimeBlockLabel::entertainment, middle, middle.addSecs(600)),
            block(3, TimeBlockLabel::coding, middle.addSecs(600), std::nullopt, TimeBlockState::recording) };
        now = cursor.addSecs(30);
    }

    // The open event ends now and another begins; the refresh runs a minute later.
    void nextMinute(Type type = Type::appActive, int seconds = 61)
    {
        events.back().endedAt = now;
        const int n = next++;
        events.push_back(event(n, type, now, std::nullopt, n % 2 ? QStringLiteral("Editor") : QStringLiteral("Browser")));
        now = now.addSecs(seconds);
    }
};

struct Readers {
    FocusActivitySpanBuilds builds;
    AutomaticFocusInference::Incremental inference;
    AutomaticBreakDetection::Incremental breaks;
    std::uint64_t inferenceGiven = 0;
    std::uint64_t breaksGiven = 0;
    std::size_t knownSpans = 0; // over all readings, the spans known the same
    std::size_t readSpans = 0;
};

const std::set<QUuid> eligible { coding };
const std::map<QUuid, QString> names { { coding, QStringLiteral("编程") }, { browsing, QStringLiteral("娱乐") } };

void expectWhole(Readers& r, const Day& day, bool readInference = true, bool readBreaks = true)
{
    FocusInferenceConfiguration rules;
    rules.minimumObservationMinutes = 10;
    const AutomaticBreakDetectionConfiguration breakRules;
    const auto built = r.builds.build(day.events, day.blocks, day.labels, day.now);
    const auto fromScratch
        = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now);
    ASSERT_EQ(built.spans, fromScratch);
    if (readInference) {
        const std::size_t known = r.builds.knownSame(built, r.inferenceGiven);
        r.knownSpans += known;
        r.readSpans += built.spans.size();
        const auto& kept = r.inference.infer(built.spans, day.manual, eligible, names, rules, day.now, true, known);
        r.inferenceGiven = built.build;
        EXPECT_EQ(kept, AutomaticFocusInference::infer(fromScratch, day.manual, eligible, names, rules, day.now));
    }
    if (readBreaks) {
        const std::size_t known = r.builds.knownSame(built, r.breaksGiven);
        const auto& kept = r.breaks.detect(built.spans, eligible, breakRules, std::nullopt, day.now, true, known);
        r.breaksGiven = built.build;
        EXPECT_EQ(kept, AutomaticBreakDetection::detect(fromScratch, eligible, breakRules, std::nullopt, day.now));
    }
}

TEST(FocusActivitySpanBuilds, ReadersToldWhatTheyHaveSeenEqualTheWholeComputationMinuteByMinute)
{
    struct Minute {
        const char* name;
        std::function<void(Day&, Readers&)> apply;
        bool readInference = true;
        bool readBreaks = true;
    };
    const std::vector<Minute> minutes {
        { "the first refresh", [](Day&, Readers&) {} },
        { "nothing new", [](Day&, Readers&) {} },
        { "one activity after another", [](Day& d, Readers&) { d.nextMinute(); } },
        { "and another", [](Day& d, Readers&) { d.nextMinute(); } },
        { "an earlier event renamed",
            [](Day& d, Readers&) {
                d.events[5].appName = QStringLiteral("Terminal");
                d.nextMinute();
            } },
        { "an earlier block relabelled",
            [](Day& d, Readers&) {
                d.blocks[1].label = TimeBlockLabel::research;
                d.nextMinute();
            } },
        { "an earlier event moved by a millisecond",
            [](Day& d, Readers&) { d.events[12].endedAt = d.events[12].endedAt->addMSecs(-1); } },
        { "an idle gap begins", [](Day& d, Readers&) { d.nextMinute(Type::idle, 420); } },
        { "and ends", [](Day& d, Readers&) { d.nextMinute(); } },
        { "a manual session ends at the new event",
            [](Day& d, Readers&) {
                d.manual.push_back(session(1, d.now.addSecs(-1200), d.now));
                d.nextMinute();
            } },
        { "the recording block closed and another opened",
            [](Day& d, Readers&) {
                d.blocks.back().endAt = d.now;
                d.blocks.back().state = TimeBlockState::needsConfirmation;
                d.blocks.push_back(block(4, TimeBlockLabel::coding, d.now, std::nullopt, TimeBlockState::recording));
                d.nextMinute();
            } },
        // Each of these changes what the readers find, and nothing else: not `now`, nor a
        // later span.
        { "the coding before the idle stretch turned to sleep",
            [](Day& d, Readers&) { d.events[Day::idleStretch - 1].eventType = Type::sleep; } },
        { "and back",
            [](Day& d, Readers&) { d.events[Day::idleStretch - 1].eventType = Type::appActive; } },
        { "an event in the morning turned idle",
            [](Day& d, Readers&) { d.events[8].eventType = Type::idle; } },
        { "break detection not read while the coding before the idle stretch turns to sleep",
            [](Day& d, Readers&) {
                d.events[Day::idleStretch - 1].eventType = Type::sleep;
                d.nextMinute();
            },
            true, false },
        { "both read again after it", [](Day& d, Readers&) { d.nextMinute(); } },
        { "inference not read while the morning's idle event turns back",
            [](Day& d, Readers&) {
                d.events[8].eventType = Type::appActive;
                d.nextMinute();
            },
            false, true },
        { "both read again after that", [](Day& d, Readers&) { d.nextMinute(); } },
        { "a build no reader was given in between",
            [](Day& d, Readers& r) {
                d.nextMinute();
                r.builds.build(d.events, d.blocks, d.labels, d.now);
                d.nextMinute();
            } },
        { "the latest event taken away",
            [](Day& d, Readers&) {
                d.events.pop_back();
                d.events.back().endedAt.reset();
            } },
        { "an event overlapping the one before",
            [](Day& d, Readers&) {
                d.events.back().endedAt = d.now;
                d.events.push_back(event(d.next++, Type::appActive, d.now.addSecs(-20), std::nullopt));
                d.now = d.now.addSecs(61);
            } },
        { "after it", [](Day& d, Readers&) { d.nextMinute(); } },
        { "no events", [](Day& d, Readers&) { d.events.clear(); } },
        { "events again", [](Day& d, Readers&) { d = Day(d.now); } },
        { "and a minute on", [](Day& d, Readers&) { d.nextMinute(); } },
    };
    struct Start {
        const char* name;
        QDateTime at;
    };
    const std::vector<Start> starts { { "a morning", at(8, 0) }, { "over midnight", at(23, 10) },
        { "before the day's change at three", at(2, 20) } };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        Day day(start.at);
        Readers readers;
        for (const Minute& minute : minutes) {
            SCOPED_TRACE(minute.name);
            minute.apply(day, readers);
            expectWhole(readers, day, minute.readInference, minute.readBreaks);
        }
        // The comparison means something only if spans were known the same, and not all.
        EXPECT_GT(readers.knownSpans, 0u);
        EXPECT_LT(readers.knownSpans, readers.readSpans);
    }
}

// A session that keeps growing with the day is measured over spans known the same and the
// new ones together, minute after minute.
TEST(FocusActivitySpanBuilds, ASessionGrowingWithTheDayEqualsTheWholeComputation)
{
    Day day(at(9, 0));
    day.blocks = { block(1, TimeBlockLabel::coding, at(9, 0), std::nullopt, TimeBlockState::recording) };
    Readers readers;
    for (int minute = 0; minute < 15; ++minute) {
        SCOPED_TRACE(minute);
        if (minute % 4 == 3)
            day.events.back().eventType = Type::idle; // the latest activity seen again as idleness
        day.nextMinute(minute % 5 == 2 ? Type::idle : Type::appActive);
        expectWhole(readers, day);
    }
    EXPECT_GT(readers.knownSpans, 0u);
}

// A reader is told of spans it has seen only for the build it was last given and the one
// right after it; any other build, or a reader given none, is told of none.
TEST(FocusActivitySpanBuilds, OnlyTheBuildAfterTheLastGivenKeepsWhatItSaw)
{
    Day day(at(9, 0));
    FocusActivitySpanBuilds builds;
    const auto first = builds.build(day.events, day.blocks, day.labels, day.now);
    EXPECT_EQ(builds.knownSame(first, 0), 0u);
    EXPECT_EQ(builds.knownSame(first, first.build), first.spans.size());
    day.nextMinute();
    const auto second = builds.build(day.events, day.blocks, day.labels, day.now);
    const std::size_t kept = builds.knownSame(second, first.build);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, second.spans.size());
    for (std::size_t i = 0; i < kept; ++i)
        EXPECT_EQ(second.spans[i], first.spans[i]) << i;
    const auto third = builds.build(day.events, day.blocks, day.labels, day.now);
    EXPECT_EQ(builds.knownSame(third, first.build), 0u);
    EXPECT_EQ(builds.knownSame(second, first.build), 0u); // no longer the latest build
    EXPECT_EQ(builds.knownSame(FocusActivitySpanBuilds::Built { third.spans, 0 }, third.build), 0u);
}

// Told that spans equal the last call's, the readers do not compare them again: a change
// hidden in spans said to be known stays unseen, which shows they rely on what they are told.
TEST(FocusActivitySpanBuilds, ReadersDoNotCompareSpansTheyAreToldTheyHaveSeen)
{
    Day day(at(9, 0));
    const auto spans = FocusSessionProjection::activitySpansWithoutIdentifiers(day.events, day.blocks, day.labels, day.now);
    AutomaticBreakDetection::Incremental breaks;
    AutomaticFocusInference::Incremental inference;
    FocusInferenceConfiguration rules;
    breaks.detect(spans, eligible, {}, std::nullopt, day.now, true);
    inference.infer(spans, {}, eligible, names, rules, day.now, true);
    auto changed = spans;
    changed[1].labelID = changed[1].labelID == coding ? std::optional(browsing) : std::optional(coding);
    changed[1].sourceEventID = id(777);
    breaks.detect(changed, eligible, {}, std::nullopt, day.now, true, changed.size());
    inference.infer(changed, {}, eligible, names, rules, day.now, true, changed.size());
    EXPECT_EQ(breaks.lastPath(), AutomaticBreakDetection::Incremental::Path::unchanged);
    EXPECT_EQ(inference.lastPath(), AutomaticFocusInference::Incremental::Path::unchanged);
    breaks.detect(changed, eligible, {}, std::nullopt, day.now, true);
    inference.infer(changed, {}, eligible, names, rules, day.now, true);
    EXPECT_NE(breaks.lastPath(), AutomaticBreakDetection::Incremental::Path::unchanged);
    EXPECT_NE(inference.lastPath(), AutomaticFocusInference::Incremental::Path::unchanged);
}

} // namespace

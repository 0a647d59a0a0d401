// A draft takes the classified events of the last one again for events that did not change.
// Call after call on a realistic day, each changing one thing a result is made from, what it
// gives must be what recognition and classification give from scratch, field by field.

#include "TimelineFixtures.h"
#include "../../bench/timeline/RealisticDay.h"

#include "core/Calendar.h"
#include "core/DefaultThemes.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"
#include "timeline/draft/ClassifiedEventReuse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace TimeBlockDraftGenerator;

// Identifiers counted from a base the test sets: two calls from the same base draw the same.
struct Counter {
    std::shared_ptr<int> next = std::make_shared<int>(0);
    QUuid operator()() const { return StableID::uuid(QStringLiteral("reuse"), { QString::number((*next)++) }); }
};

// Equal, and both null or neither: a stored text keeps the difference.
void expectSameText(const std::optional<QString>& a, const std::optional<QString>& b, const char* field)
{
    EXPECT_EQ(a, b) << field;
    if (a && b)
        EXPECT_EQ(a->isNull(), b->isNull()) << field;
}

void expectSame(const std::vector<ClassifiedEvent>& reused, const std::vector<ClassifiedEvent>& whole)
{
    ASSERT_EQ(reused.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const ClassifiedEvent& a = reused[i];
        const ClassifiedEvent& b = whole[i];
        EXPECT_EQ(a.event, b.event);
        EXPECT_EQ(a.event.startedAt.timeSpec(), b.event.startedAt.timeSpec());
        expectSameText(a.event.appName, b.event.appName, "app");
        expectSameText(a.event.bundleId, b.event.bundleId, "bundle");
        expectSameText(a.event.windowTitle, b.event.windowTitle, "title");
        expectSameText(a.event.browserTitle, b.event.browserTitle, "browser title");
        EXPECT_EQ(a.startAt, b.startAt);
        EXPECT_EQ(a.endAt, b.endAt);
        EXPECT_EQ(a.classification, b.classification);
        EXPECT_EQ(a.belief, b.belief);
        EXPECT_EQ(a.systemFact, b.systemFact);
        expectSameText(a.contextAnchor, b.contextAnchor, "anchor");
        EXPECT_EQ(a.objectiveToolType, b.objectiveToolType);
        EXPECT_EQ(a.excludesFromSemanticEvidence, b.excludesFromSemanticEvidence);
        EXPECT_EQ(a.isMeetingEvidence, b.isMeetingEvidence);
        EXPECT_EQ(a.millisecondsNoted, b.millisecondsNoted);
        EXPECT_EQ(a.startMs, b.startMs);
        EXPECT_EQ(a.endMs, b.endMs);
    }
}

// The groups and away stretches segmentation cuts from the day apart, as it cuts them from
// the same events in one array.
void expectSameSegments(const ClassifiedDay& day, const std::vector<ClassifiedEvent>& whole)
{
    const auto classify = [](std::span<const ClassifiedEvent> group) { return group.front().classification; };
    for (const auto granularity : { TimeBlockGranularityProfile::finer, TimeBlockGranularityProfile::moreContinuous }) {
        const TimeBlockSegmentationPolicy policy = TimeBlockSegmentationPolicy::of(granularity);
        std::vector<AwayStretch> awayApart;
        std::vector<AwayStretch> awayWhole;
        const std::vector<ActivityGroup> apart = segment(day, classify, policy, 300, &awayApart);
        const std::vector<ActivityGroup> together = segment(std::vector(whole), classify, policy, 300, &awayWhole);
        const auto sameGroup = [](const ActivityGroup& a, const ActivityGroup& b) {
            ASSERT_EQ(a.events.size(), b.events.size());
            EXPECT_EQ(a.classification, b.classification);
            EXPECT_TRUE(std::equal(a.weights.begin(), a.weights.end(), b.weights.begin(), b.weights.end()));
            for (size_t i = 0; i < a.events.size(); ++i) {
                EXPECT_EQ(a.events[i].event, b.events[i].event);
                EXPECT_EQ(a.events[i].startAt, b.events[i].startAt);
                EXPECT_EQ(a.events[i].endAt, b.events[i].endAt);
                EXPECT_EQ(a.events[i].classification, b.events[i].classification);
            }
        };
        ASSERT_EQ(apart.size(), together.size());
        for (size_t g = 0; g < apart.size(); ++g)
            sameGroup(apart[g], together[g]);
        ASSERT_EQ(awayApart.size(), awayWhole.size());
        for (size_t g = 0; g < awayApart.size(); ++g) {
            sameGroup(awayApart[g].group, awayWhole[g].group);
            EXPECT_EQ(awayApart[g].userCameBack, awayWhole[g].userCameBack);
        }
    }
}

struct Input {
    std::vector<CapturedActivityEvent> events;
    std::vector<Theme> themes = DefaultTodayData::themes();
    DisplayCorrectionProjection corrections;
    ClosedDateRange range;
    QDateTime now;
};

TEST(ClassifiedEventReuse, EveryCallGivesWhatRecognitionAndClassificationGiveFromScratch)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime midnight(QDate(2025, 3, 5), QTime(16, 0), Qt::UTC);
    Input input;
    input.events = BenchDay::realisticDay(600, 20250306, midnight);
    input.now = input.events.back().startedAt.addSecs(30);
    input.events.back().endedAt.reset(); // still going on
    input.range = ZedeRiviDayBoundary::rangeContaining(input.now, shanghai).closed();
    Counter ids;
    auto recognizer
        = std::make_unique<LocalRuleEventLabelRecognizer>(EventLabelRecognitionRuleCatalog::rules(), ids);
    ClassifiedEventReuse reuse;
    // Another reuse whose last day is still held when the next call comes, so nothing of it
    // may be edited in place.
    ClassifiedEventReuse heldReuse;
    std::optional<ClassifiedDay> held;
    const size_t middle = input.events.size() / 2;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "the first call", [] {} },
        { "the same again", [] {} },
        { "a minute later", [&] { input.now = input.now.addSecs(60); } },
        { "the open event closed and another begun",
            [&] {
                input.events.back().endedAt = input.now;
                CapturedActivityEvent next = input.events[input.events.size() - 3];
                next.id = Fixture::id(QStringLiteral("next"));
                next.startedAt = input.now;
                next.endedAt.reset();
                input.events.push_back(next);
                input.now = input.now.addSecs(61);
            } },
        { "an event's title changed",
            [&] { input.events[middle].windowTitle = QStringLiteral("季度计划 讨论 · meeting"); } },
        { "an event's application changed", [&] { input.events[middle + 1].appName = QStringLiteral("Slack"); } },
        { "a title null instead of empty",
            [&] {
                input.events[middle + 2].windowTitle = QString(QLatin1String(""));
                input.events[middle + 3].windowTitle = QString();
            } },
        { "the title empty instead of null", [&] { input.events[middle + 3].windowTitle = QString(QLatin1String("")); } },
        { "the open event given an end after now",
            [&] { input.events.back().endedAt = input.now.addSecs(3600); } },
        { "an event's idle seconds", [&] { input.events[middle + 4].idleSeconds = 42.0; } },
        { "an event's type", [&] { input.events[middle + 5].eventType = CapturedActivityEventType::idle; } },
        { "an event's start moved",
            [&] { input.events[middle + 6].startedAt = input.events[middle + 6].startedAt.addSecs(2); } },
        { "an event's start in another zone spec at the same moment",
            [&] { input.events[middle + 7].startedAt = input.events[middle + 7].startedAt.toOffsetFromUtc(3600); } },
        { "an event removed", [&] { input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(middle - 5)); } },
        { "two events swapped in the list",
            [&] { std::swap(input.events[middle - 10], input.events[middle - 9]); } },
        { "a project named as documents of the day are",
            [&] { input.themes.push_back({ Fixture::id(QStringLiteral("plan")), QStringLiteral("季度计划"),
                      ThemeColorToken::unconfirmed, false }); } },
        { "the project for unclassified time in another colour",
            [&] {
                for (Theme& t : input.themes) {
                    if (t.name == QStringLiteral("未归类"))
                        t.colorToken = ThemeColorToken::research;
                }
            } },
        { "no project for unclassified time",
            [&] {
                for (Theme& t : input.themes) {
                    if (t.name == QStringLiteral("未归类"))
                        t.name = QStringLiteral("杂项");
                }
            } },
        { "still none", [] {} },
        { "a rename correction", [&] { input.corrections.retitledTitles[QStringLiteral("调研")] = QStringLiteral("查资料"); } },
        { "other rules",
            [&] {
                auto rules = EventLabelRecognitionRuleCatalog::rules();
                rules.push_back(EventLabelRecognitionRule::make(QStringLiteral("code-writes"),
                    EventLabelRecognitionRuleMatcher::make(
                        EventLabelRecognitionRuleMatchKind::app, { QStringLiteral("Code") }),
                    EventLabelRecognitionRuleDistribution::make({ { TimeBlockLabel::writing, 1 } }),
                    EventLabelRecognitionRuleSource::personalMemory, 0.9, 3, 2, true));
                recognizer = std::make_unique<LocalRuleEventLabelRecognizer>(rules, ids);
                reuse.forget(); // as its owner does: a new recognizer may take the old one's address
                heldReuse.forget();
            } },
        { "the range starting later",
            [&] { input.range.lowerBound = input.events[middle].startedAt.addSecs(1); } },
        { "the next day",
            [&] {
                input.now = input.now.addDays(1);
                for (CapturedActivityEvent& e : input.events) {
                    e.startedAt = e.startedAt.addDays(1);
                    if (e.endedAt)
                        e.endedAt = e.endedAt->addDays(1);
                }
                input.range = ZedeRiviDayBoundary::rangeContaining(input.now, shanghai).closed();
            } },
    };
    int call = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Fresh identifiers differ from call to call, as random ones would.
        *ids.next = 100000 * ++call;
        // The day is let go at once, so the next call edits it in place.
        const auto reused = classifiedDayReusing(input.events, input.themes, *recognizer, input.range,
            input.now, shanghai, input.corrections, reuse).merged();
        *ids.next = 100000 * call;
        ClassifiedDay day = classifiedDayReusing(input.events, input.themes, *recognizer, input.range, input.now,
            shanghai, input.corrections, heldReuse);
        *ids.next = 100000 * call;
        forgetKeptClassificationFacts();
        const auto whole = classifiedEvents(recognizeEvents(input.events, input.themes, *recognizer, input.range,
                                                input.now, shanghai, RecognitionDiagnostics::leftWithProvenance,
                                                CapturedMetadata::left),
            input.corrections, input.themes);
        expectSame(reused, whole);
        {
            SCOPED_TRACE("the last day held");
            expectSame(day.merged(), whole);
            expectSameSegments(day, whole);
        }
        held = std::move(day);
    }
}

// The stages measure classified events by the milliseconds noted with their moments. On a
// realistic day, once a minute over its last hours, the draft of the classified events
// must be the draft of the same events measured by their moments (none noted, or every
// other one), and every noted millisecond the moment's own.
TEST(ClassifiedEventReuse, DraftsMeasuringNotedMillisecondsEqualDraftsReadingTheMoments)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime midnight(QDate(2025, 3, 5), QTime(16, 0), Qt::UTC);
    const std::vector<CapturedActivityEvent> day = BenchDay::realisticDay(600, 20250306, midnight);
    Counter ids;
    const LocalRuleEventLabelRecognizer recognizer(EventLabelRecognitionRuleCatalog::rules(), ids);
    const auto themes = DefaultTodayData::themes();
    const auto draft = [&](std::vector<ClassifiedEvent> events, const QDateTime& now) {
        *ids.next = 0;
        return makeFromClassified(std::move(events), themes, {}, TimeBlockGranularityProfile::moreContinuous, 300,
            now, shanghai, ids);
    };
    int drafts = 0;
    for (std::size_t last = day.size() - 120; last <= day.size(); last += 20) {
        SCOPED_TRACE(last);
        std::vector<CapturedActivityEvent> events(day.begin(), day.begin() + static_cast<std::ptrdiff_t>(last));
        const QDateTime now = events.back().startedAt.addSecs(30);
        events.back().endedAt.reset(); // still going on
        const auto range = ZedeRiviDayBoundary::rangeContaining(now, shanghai).closed();
        *ids.next = 0;
        const std::vector<ClassifiedEvent> noted = classifiedEvents(
            recognizeEvents(events, themes, recognizer, range, now, shanghai, RecognitionDiagnostics::leftWithProvenance,
                CapturedMetadata::left),
            {}, themes);
        std::vector<ClassifiedEvent> unnoted = noted;
        std::vector<ClassifiedEvent> someNoted = noted;
        for (std::size_t i = 0; i < noted.size(); ++i) {
            ASSERT_TRUE(noted[i].millisecondsNoted);
            EXPECT_EQ(noted[i].startMs, noted[i].startAt.toMSecsSinceEpoch());
            EXPECT_EQ(noted[i].endMs, noted[i].endAt.toMSecsSinceEpoch());
            unnoted[i].millisecondsNoted = false;
            unnoted[i].startMs = unnoted[i].endMs = 0;
            if (i % 2 == 1)
                someNoted[i] = unnoted[i];
        }
        const auto measured = draft(noted, now);
        ASSERT_TRUE(measured);
        EXPECT_TRUE(measured == draft(unnoted, now));
        EXPECT_TRUE(measured == draft(someNoted, now));
        ++drafts;
    }
    EXPECT_EQ(drafts, 7);
}

// Minute after minute a realistic day grows by an event while the last one stays open, now
// and then with an older event changed; each draft made with the last one's events kept must
// be the draft made from scratch, block for block, row for row, identifier for identifier.
TEST(ClassifiedEventReuse, MinuteByMinuteDraftsEqualDraftsFromScratch)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime midnight(QDate(2025, 3, 5), QTime(16, 0), Qt::UTC);
    const std::vector<CapturedActivityEvent> day = BenchDay::realisticDay(600, 20250306, midnight);
    Counter recognizerIds;
    const LocalRuleEventLabelRecognizer recognizer(EventLabelRecognitionRuleCatalog::rules(), recognizerIds);
    const auto themes = DefaultTodayData::themes();
    ClassifiedEventReuse reuse;
    size_t last = day.size() - 60;
    std::vector<CapturedActivityEvent> events;
    QDateTime now;
    auto granularity = TimeBlockGranularityProfile::moreContinuous;
    // The events begun by `last`, the latest still going on.
    const auto grow = [&] {
        events.assign(day.begin(), day.begin() + static_cast<std::ptrdiff_t>(last));
        now = events.back().startedAt.addSecs(30);
        events.back().endedAt.reset();
    };
    const size_t early = 40;
    const size_t middle = day.size() / 2;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    std::vector<Step> steps;
    for (int m = 0; m < 12; ++m)
        steps.push_back({ "an event more", [&] { ++last; grow(); } });
    steps.push_back({ "a minute without a new event", [&] { now = now.addSecs(60); } });
    steps.push_back({ "an event in the middle retitled",
        [&] { events[middle].windowTitle = QStringLiteral("季度计划 讨论 · meeting"); } });
    // The same runs, cut elsewhere.
    steps.push_back({ "a stretch in the middle in another application", [&] {
        for (size_t k = middle - 30; k < middle - 12; ++k) {
            events[k].appName = QStringLiteral("zoom");
            events[k].bundleId = QStringLiteral("us.zoom.xos");
            events[k].windowTitle = QStringLiteral("Zoom Meeting");
            events[k].url.reset();
        }
    } });
    steps.push_back({ "an event in the middle made idle",
        [&] { events[middle + 3].eventType = CapturedActivityEventType::idle; } });
    steps.push_back({ "an early event in another application", [&] { events[early].appName = QStringLiteral("Slack"); } });
    steps.push_back({ "an early event removed",
        [&] { events.erase(events.begin() + static_cast<std::ptrdiff_t>(early + 1)); } });
    steps.push_back({ "two events swapped in the list", [&] { std::swap(events[middle - 10], events[middle - 9]); } });
    steps.push_back({ "an event more again", [&] { ++last; grow(); } });
    std::vector<TimeBlock> lastBlocks;
    // A group of unchanged events is still being recorded once the clock goes back to its end:
    // of a block right before time away, which ends its run.
    steps.push_back({ "the clock set back to just after a block's end", [&] {
        for (size_t b = 0; b + 1 < lastBlocks.size(); ++b) {
            if (lastBlocks[b].endAt && lastBlocks[b].state != TimeBlockState::recording
                && lastBlocks[b + 1].state == TimeBlockState::idle) {
                now = lastBlocks[b].endAt->addSecs(5);
                return;
            }
        }
        FAIL() << "no block before time away";
    } });
    steps.push_back({ "a finer granularity", [&] { granularity = TimeBlockGranularityProfile::finer; } });
    for (int m = 0; m < 4; ++m)
        steps.push_back({ "an event more, finer", [&] { ++last; grow(); } });
    steps.push_back({ "the first event idle", [&] { events.front().eventType = CapturedActivityEventType::idle; } });
    steps.push_back({ "an event more after that", [&] {
        ++last;
        const CapturedActivityEvent first = events.front();
        grow();
        events.front() = first;
    } });

    grow();
    int call = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto range = ZedeRiviDayBoundary::rangeContaining(now, shanghai).closed();
        *recognizerIds.next = 100000 * ++call;
        Counter draftIds;
        const auto reused = makeReusing(events, themes, {}, {}, granularity, 300, recognizer, range, now, shanghai,
            reuse, draftIds);
        *recognizerIds.next = 100000 * call;
        *draftIds.next = 0;
        forgetKeptClassificationFacts();
        forgetKeptRunBoundaries();
        const auto whole = make(events, themes, {}, {}, granularity, 300, recognizer, range, now, shanghai, draftIds);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->blocks, whole->blocks);
        EXPECT_EQ(reused->activityEvents, whole->activityEvents);
        EXPECT_TRUE(*reused == *whole);
        lastBlocks = whole->blocks;
    }
}

} // namespace

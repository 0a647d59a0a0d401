#include "timeline/TimeBlockDraftRecognition.h"

#include "TimelineFixtures.h"
#include "core/recognition/EventLabelAppCatalog.h"
#include "timeline/LabelDistribution.h"
#include "timeline/WorkContextAnchor.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Event;

// Answers every event with the same coding view and counts what it was asked.
class StubRecognizer final : public EventLabelRecognizing {
public:
    mutable std::vector<CapturedActivityEvent> asked;
    QString title = QStringLiteral("编程");

    EventLabelRecognition recognize(const CapturedActivityEvent& event, const std::vector<Theme>&) const override
    {
        asked.push_back(event);
        EventLabelRecognition r;
        EventLabelRecognitionProvenance source;
        source.ruleID = QStringLiteral("stub");
        r.belief = EventLabelBelief::make({ { TimeBlockLabel::coding, 0.8 } }, 0.2, { source });
        r.compatibility = { Theme {}, title, TimeBlockLabel::coding, ConfidenceLevel::high, false };
        return r;
    }
};

class Recognition : public ::testing::Test {
protected:
    StubRecognizer recognizer;
    Calendar utc { QStringLiteral("UTC") };
    std::vector<Theme> themes;

    std::vector<RecognizedEvent> recognize(const std::vector<CapturedActivityEvent>& events,
        std::optional<ClosedDateRange> range, const QDateTime& now)
    {
        return recognizeEvents(events, themes, recognizer, range, now, utc);
    }
};

struct Interval {
    QDateTime start;
    QDateTime end;
    friend bool operator==(const Interval&, const Interval&) = default;
};

std::vector<Interval> intervals(const std::vector<RecognizedEvent>& events)
{
    std::vector<Interval> result;
    for (const auto& e : events)
        result.push_back({ e.startAt, e.endAt });
    return result;
}

std::vector<QUuid> ids(const std::vector<RecognizedEvent>& events)
{
    std::vector<QUuid> result;
    for (const auto& e : events)
        result.push_back(e.event.id);
    return result;
}

TEST_F(Recognition, EvidenceRangeSelectsOverlappingEventsAndClipsThem)
{
    const ClosedDateRange range { at(9, 0), at(10, 0) };
    const auto kept = recognize({ Event("before", at(8, 50), at(9, 5)), Event("after", at(10, 0), at(10, 10)),
                                    Event("touching", at(8, 0), at(9, 0)), Event("late", at(9, 50), at(10, 30)) },
        range, at(11, 0));
    EXPECT_EQ(ids(kept), (std::vector { Fixture::id("before"), Fixture::id("late") }));
    EXPECT_EQ(intervals(kept), (std::vector<Interval> { { at(9, 0), at(9, 5) }, { at(9, 50), at(10, 0) } }));
    // The recognizer sees the captured event as given, not its clipped interval.
    ASSERT_EQ(recognizer.asked.size(), 2u);
    EXPECT_EQ(recognizer.asked[0].startedAt, at(8, 50));
    EXPECT_EQ(kept[0].event.startedAt, at(8, 50));
}

TEST_F(Recognition, WithoutRangeTheCalendarDayOfNowCounts)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    // 5 March in Shanghai runs from 4 March 16:00 to 5 March 16:00 UTC. An event opened at
    // 23:50 the day before and still open does not count, although it runs into today.
    const std::vector<CapturedActivityEvent> events {
        Event("yesterday-open", at(15, 50).addDays(-1), std::nullopt),
        Event("today-late", at(15, 0), at(15, 5)),
        Event("today-early", at(16, 0).addDays(-1), at(16, 10).addDays(-1)),
        Event("tomorrow", at(16, 0), at(16, 10)),
    };
    const auto kept = recognizeEvents(events, themes, recognizer, std::nullopt, at(15, 30), shanghai);
    EXPECT_EQ(ids(kept), (std::vector { Fixture::id("today-early"), Fixture::id("today-late") }));
}

TEST_F(Recognition, CalendarDayOnAClockChange)
{
    // Europe/Helsinki springs forward on 30 March 2025 at 03:00 local (01:00 UTC); the day
    // runs from 29 March 22:00 UTC to 30 March 21:00 UTC, 23 hours.
    const Calendar helsinki(QStringLiteral("Europe/Helsinki"));
    const auto utcAt = [](int day, int hour, int minute) {
        return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
    };
    const std::vector<CapturedActivityEvent> events {
        Event("before", utcAt(29, 21, 59), utcAt(29, 22, 5)),
        Event("first", utcAt(29, 22, 0), utcAt(29, 22, 5)),
        Event("last", utcAt(30, 20, 59), utcAt(30, 21, 0)),
        Event("next", utcAt(30, 21, 0), utcAt(30, 21, 5)),
    };
    const auto kept = recognizeEvents(events, themes, recognizer, std::nullopt, utcAt(30, 12, 0), helsinki);
    EXPECT_EQ(ids(kept), (std::vector { Fixture::id("first"), Fixture::id("last") }));
}

TEST_F(Recognition, CalendarDayWhenTheClocksGoBackAtMidnight)
{
    // Santiago leaves summer time at midnight on 6 April 2025: 5 April runs 25 hours,
    // from 03:00 UTC on 5 April to 04:00 UTC on 6 April, its last hour twice.
    const Calendar santiago(QStringLiteral("America/Santiago"));
    const auto utcAt = [](int day, int hour, int minute) {
        return QDateTime(QDate(2025, 4, day), QTime(hour, minute), Qt::UTC);
    };
    const std::vector<CapturedActivityEvent> events {
        Event("before", utcAt(5, 2, 59), utcAt(5, 3, 5)),
        Event("first", utcAt(5, 3, 0), utcAt(5, 3, 5)),
        Event("repeated-hour", utcAt(6, 3, 30), utcAt(6, 3, 35)),
        Event("next", utcAt(6, 4, 0), utcAt(6, 4, 5)),
    };
    const auto kept = recognizeEvents(events, themes, recognizer, std::nullopt, utcAt(5, 15, 0), santiago);
    EXPECT_EQ(ids(kept), (std::vector { Fixture::id("first"), Fixture::id("repeated-hour") }));
    const auto keptIds = ids(kept);
    for (const auto& e : events)
        EXPECT_EQ(santiago.isSameDay(e.startedAt, utcAt(5, 15, 0)),
            std::find(keptIds.begin(), keptIds.end(), e.id) != keptIds.end());
}

TEST_F(Recognition, CalendarDayAgreesWithTheCalendarAroundClockChanges)
{
    // Events every 37 minutes over three days around each clock change, in zones that
    // change at night, at midnight and not at all; the calendar's own day test decides.
    struct Zone {
        const char* id;
        QDateTime now;
    };
    const Zone zones[] = {
        { "Europe/Helsinki", QDateTime(QDate(2025, 3, 30), QTime(12, 0), Qt::UTC) },
        { "Europe/Helsinki", QDateTime(QDate(2025, 10, 26), QTime(12, 0), Qt::UTC) },
        { "America/Santiago", QDateTime(QDate(2025, 4, 5), QTime(15, 0), Qt::UTC) },
        { "America/Santiago", QDateTime(QDate(2025, 9, 7), QTime(15, 0), Qt::UTC) },
        { "Australia/Lord_Howe", QDateTime(QDate(2025, 4, 5), QTime(15, 0), Qt::UTC) },
        { "Asia/Shanghai", QDateTime(QDate(2025, 3, 5), QTime(4, 0), Qt::UTC) },
    };
    for (const Zone& zone : zones) {
        const Calendar calendar { QString::fromUtf8(zone.id) };
        std::vector<CapturedActivityEvent> events;
        std::vector<QUuid> expected;
        for (QDateTime t = zone.now.addDays(-2); t < zone.now.addDays(2); t = t.addSecs(37 * 60)) {
            const QString name = t.toString(Qt::ISODate);
            events.push_back(Event(name, t, t.addSecs(60)));
            if (calendar.isSameDay(t, zone.now))
                expected.push_back(Fixture::id(name));
        }
        const auto kept = recognizeEvents(events, themes, recognizer, std::nullopt, zone.now, calendar);
        // Events that start after now are kept too (one second each); the day decides.
        EXPECT_EQ(ids(kept), expected) << zone.id;
    }
}

TEST_F(Recognition, VisibilityAndOverlaps)
{
    const QDateTime now = at(12, 0);
    struct Case {
        const char* name;
        std::vector<CapturedActivityEvent> events;
        std::vector<Interval> expected;
    };
    const Case cases[] = {
        { "4.9 s dropped, 5 s kept",
            { Event("a", at(10, 0), at(10, 0, 4.9)), Event("b", at(10, 1), at(10, 1, 5)) },
            { { at(10, 1), at(10, 1, 5) } } },
        { "open event 1 s before now",
            { Event("a", at(11, 59, 59), std::nullopt) }, { { at(11, 59, 59), now } } },
        { "partial overlap moves the start",
            { Event("a", at(10, 0), at(10, 10)), Event("b", at(10, 5), at(10, 20)) },
            { { at(10, 0), at(10, 10) }, { at(10, 10), at(10, 20) } } },
        { "contained event dropped",
            { Event("a", at(10, 0), at(10, 30)), Event("b", at(10, 5), at(10, 20)) },
            { { at(10, 0), at(10, 30) } } },
        { "recorded end after now is cut at now",
            { Event("a", at(11, 50), at(12, 30)) }, { { at(11, 50), now } } },
        { "sorted by start",
            { Event("b", at(10, 10), at(10, 20)), Event("a", at(10, 0), at(10, 5)) },
            { { at(10, 0), at(10, 5) }, { at(10, 10), at(10, 20) } } },
    };
    for (const Case& c : cases) {
        recognizer.asked.clear();
        EXPECT_EQ(intervals(recognize(c.events, ClosedDateRange { at(9, 0), at(13, 0) }, now)), c.expected)
            << c.name;
    }
}

TEST_F(Recognition, EqualStartsKeepTheirGivenOrder)
{
    const ClosedDateRange range { at(9, 0), at(13, 0) };
    const auto longer = recognize({ Event("first", at(10, 0), at(10, 5)), Event("second", at(10, 0), at(10, 9)) },
        range, at(12, 0));
    EXPECT_EQ(ids(longer), (std::vector { Fixture::id("first"), Fixture::id("second") }));
    EXPECT_EQ(intervals(longer), (std::vector<Interval> { { at(10, 0), at(10, 5) }, { at(10, 5), at(10, 9) } }));

    const auto shorter = recognize(
        { Event("first", at(10, 0), at(10, 5)), Event("second", at(10, 0), at(10, 3)) }, range, at(12, 0));
    EXPECT_EQ(ids(shorter), (std::vector { Fixture::id("first") }));
}

// A draft asks for the metadata to be left out: every other field of each event stays.
TEST_F(Recognition, MetadataLeftOutKeepsEveryOtherField)
{
    CapturedActivityEvent full = Event("full", at(10, 0), at(10, 5))
                                     .type(CapturedActivityEventType::urlActive)
                                     .app("Google Chrome")
                                     .bundle("com.google.Chrome")
                                     .title("PR")
                                     .host("github.com")
                                     .browserTitle("PR · review")
                                     .value;
    full.idleSeconds = 12.5;
    full.metadata = { { QStringLiteral("source"), QStringLiteral("capture") }, { QStringLiteral("k"), QStringLiteral("v") } };
    CapturedActivityEvent open = Event("open", at(10, 5), std::nullopt).app("Xcode").value;
    open.metadata = { { QStringLiteral("source"), QStringLiteral("capture") } };
    const std::vector<CapturedActivityEvent> events { full, open };
    const ClosedDateRange range { at(9, 0), at(13, 0) };

    const auto kept = recognize(events, range, at(12, 0));
    const auto left = recognizeEvents(
        events, themes, recognizer, range, at(12, 0), utc, RecognitionDiagnostics::kept, CapturedMetadata::left);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(left.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].event, events[i]);
        EXPECT_TRUE(left[i].event.metadata.empty());
        CapturedActivityEvent expected = events[i];
        expected.metadata.clear();
        EXPECT_EQ(left[i].event, expected);
        EXPECT_EQ(left[i].startAt, kept[i].startAt);
        EXPECT_EQ(left[i].endAt, kept[i].endAt);
        EXPECT_EQ(left[i].recognition, kept[i].recognition);
    }
}

TEST_F(Recognition, EndBeforeStartStillLastsOneSecondAndIsKeptOnlyWhenOpen)
{
    // A closed event that ends before it starts has no visible duration; an open one that
    // starts after now gets one second.
    const auto kept = recognize({ Event("broken", at(10, 0), at(9, 0)), Event("future", at(12, 10), std::nullopt) },
        ClosedDateRange { at(9, 0), at(13, 0) }, at(12, 0));
    EXPECT_EQ(intervals(kept), (std::vector<Interval> { { at(12, 10), at(12, 10, 1) } }));
}

TEST(UserVisibleEvents, KeepsOpenEventsAndFiveSecondsOrMore)
{
    const auto kept = userVisibleEvents({ Event("open", at(10, 0), std::nullopt), Event("short", at(10, 0), at(10, 0, 4.999)),
                                            Event("five", at(10, 0), at(10, 0, 5)),
                                            Event("negative", at(10, 0), at(9, 0)) },
        at(12, 0));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, Fixture::id("open"));
    EXPECT_EQ(kept[1].id, Fixture::id("five"));
}

RecognizedEvent recognized(const CapturedActivityEvent& event, const QString& title)
{
    EventLabelRecognition r;
    r.belief = EventLabelBelief::make({ { TimeBlockLabel::coding, 1.0 } }, 0, {});
    r.compatibility = { Theme {}, title, TimeBlockLabel::coding, ConfidenceLevel::medium, false };
    r.systemFact = EventLabelSystemFact::idle;
    return { event, event.startedAt, *event.endedAt, r };
}

TEST(Classification, CarriesTheViewWithCorrectedTitles)
{
    TimeBlockCorrectionSignal rename;
    rename.kind = TimeBlockCorrectionKind::rename;
    rename.beforeValue = QStringLiteral("编程");
    rename.afterValue = QStringLiteral("写编译器 ");
    const auto corrections = DisplayCorrectionProjection::make({ rename });

    const auto e = classifiedEvent(recognized(Event("a", at(10, 0), at(10, 5)).app("Xcode"), QStringLiteral("编程")),
        corrections, {});
    EXPECT_EQ(e.classification.title, "写编译器");
    EXPECT_EQ(e.classification.label, TimeBlockLabel::coding);
    EXPECT_EQ(e.classification.confidence, ConfidenceLevel::medium);
    EXPECT_EQ(e.belief.probability(TimeBlockLabel::coding), 1.0);
    EXPECT_EQ(e.systemFact, EventLabelSystemFact::idle);
    EXPECT_EQ(e.objectiveToolType, AppToolType::development);
    EXPECT_FALSE(e.excludesFromSemanticEvidence);
    EXPECT_EQ(e.startAt, at(10, 0));

    // One character more and the title stays.
    const auto other = classifiedEvent(
        recognized(Event("b", at(10, 0), at(10, 5)), QStringLiteral("编程 ")), corrections, {});
    EXPECT_EQ(other.classification.title, "编程 ");
}

TEST(Classification, TimeTrackersAreNoEvidence)
{
    // Any application the catalog counts as a time tracker.
    QString tracker;
    for (const auto& entry : EventLabelAppCatalog::entries()) {
        if (entry.toolType == AppToolType::timeAwareness && !entry.appNames.isEmpty()) {
            tracker = entry.appNames.front();
            break;
        }
    }
    ASSERT_FALSE(tracker.isEmpty());
    auto r = recognized(Event("t", at(10, 0), at(10, 5)).app(tracker).title("Pallamo timeline"), "x");
    EventLabelRecognitionProvenance provenance;
    provenance.ruleID = QStringLiteral("rule");
    r.recognition.belief.provenance = { provenance };
    const auto e = classifiedEvent(r, {}, {});
    EXPECT_TRUE(e.excludesFromSemanticEvidence);
    EXPECT_TRUE(e.belief.probabilities.empty());
    EXPECT_EQ(e.belief.unresolvedProbability, 1.0);
    EXPECT_EQ(e.belief.provenance, r.recognition.belief.provenance);
    EXPECT_FALSE(e.objectiveToolType);
    EXPECT_FALSE(e.contextAnchor);
}

TEST(Classification, ToolTypesThatSayNothingAboutTheWorkAreDropped)
{
    EXPECT_EQ(objectiveToolType(Event("z", at(10, 0), at(10, 1)).app("zoom").bundle("zoom")), AppToolType::meeting);
    EXPECT_FALSE(objectiveToolType(Event("u", at(10, 0), at(10, 1)).app("Some Unknown Tool")));
    QString fileBrowser;
    for (const auto& entry : EventLabelAppCatalog::entries()) {
        if ((entry.toolType == AppToolType::file || entry.toolType == AppToolType::system)
            && !entry.appNames.isEmpty()) {
            fileBrowser = entry.appNames.front();
            break;
        }
    }
    ASSERT_FALSE(fileBrowser.isEmpty());
    EXPECT_FALSE(objectiveToolType(Event("f", at(10, 0), at(10, 1)).app(fileBrowser))) << fileBrowser.toStdString();
}

TEST(Classification, BatchEqualsOneByOne)
{
    const std::vector<Theme> themes { Theme { Fixture::id("p"), QStringLiteral("Pallamo"), ThemeColorToken::focus, false } };
    std::vector<RecognizedEvent> events;
    const char* titles[] = { "Pallamo – main.cpp", "Daily Standup", "Pallamo – main.cpp", "lecture notes", "" };
    for (int i = 0; i < 10; ++i) {
        Event e(QString::number(i), at(10, i), at(10, i + 1));
        e.app(i % 3 == 0 ? "Xcode" : i % 3 == 1 ? "zoom" : "Google Chrome");
        if (titles[i % 5][0])
            e.title(QString::fromUtf8(titles[i % 5]));
        if (i % 2)
            e.host("docs.example.com");
        events.push_back(recognized(e, "t"));
    }
    const auto batch = classifiedEvents(events, {}, themes);
    ASSERT_EQ(batch.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const auto single = classifiedEvent(events[i], {}, themes);
        EXPECT_EQ(batch[i].contextAnchor, single.contextAnchor) << i;
        EXPECT_EQ(batch[i].isMeetingEvidence, single.isMeetingEvidence) << i;
        EXPECT_EQ(batch[i].objectiveToolType, single.objectiveToolType) << i;
        EXPECT_EQ(batch[i].excludesFromSemanticEvidence, single.excludesFromSemanticEvidence) << i;
        EXPECT_EQ(batch[i].contextAnchor, workContextAnchor(events[i].event, themes)) << i;
    }
    EXPECT_TRUE(batch[1].isMeetingEvidence);
}

} // namespace

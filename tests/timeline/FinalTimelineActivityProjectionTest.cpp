#include "LiveDraftFixtures.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "timeline/FinalTimelineActivityProjection.h"

namespace {

using namespace LiveDraft;
using Fixture::Event;
using S = TimeBlockState;
namespace Projection = FinalTimelineActivityProjection;

const QDateTime now = at(12, 0);

TEST(FinalTimelineActivityProjection, OneEntryPerShownBlockWithItsApplications)
{
    const TimeBlock block = Block("work", at(9, 0), at(10, 0), S::confirmed);
    const std::vector<CapturedActivityEvent> events = {
        Event("code1", at(8, 50), at(9, 20)).app(" Code ").bundle("code"),
        Event("chrome", at(9, 20), at(9, 30))
            .type(CapturedActivityEventType::urlActive)
            .app("Chrome")
            .bundle("google-chrome"),
        Event("code2", at(9, 30), at(9, 50)).app("Code").bundle("code"),
        Event("idle", at(9, 50), at(10, 0)).type(CapturedActivityEventType::idle).app("离开"),
        Event("after", at(10, 0), at(10, 30)).app("Slack").bundle("slack"),
    };
    const auto lane = Projection::make({ block }, events, now);
    ASSERT_EQ(lane.size(), 1u);
    const ActivityEvent& entry = lane[0];
    EXPECT_EQ(
        entry.id, StableID::uuid(QStringLiteral("final-timeline-activity"), { Json::uuidText(block.id) }));
    EXPECT_EQ(entry.appName, QStringLiteral("Code · Chrome"));
    ASSERT_EQ(entry.apps.size(), 2u);
    EXPECT_EQ(entry.apps[0], (ActivityEventApp { "Code", QString("code"), QString("40m"), 2400.0 }));
    EXPECT_EQ(
        entry.apps[1], (ActivityEventApp { "Chrome", QString("google-chrome"), QString("10m"), 600.0 }));
    EXPECT_EQ(entry.startAt, at(9, 0));
    EXPECT_EQ(entry.endAt, at(10, 0));
    EXPECT_EQ(entry.durationText, QStringLiteral("1h"));
    EXPECT_FALSE(entry.isIdle);
}

TEST(FinalTimelineActivityProjection, BlocksWithoutAnEntry)
{
    const std::vector<CapturedActivityEvent> events = { Event("code", at(8, 0), at(12, 0)).app("Code") };
    const std::vector<TimeBlock> blocks = {
        Block("skipped", at(8, 0), at(8, 30), S::skipped),
        Block("idle", at(8, 30), at(9, 0), S::idle),
        Block("empty", at(9, 0), at(9, 0), S::confirmed),
        Block("future", at(13, 0), std::nullopt, S::recording),
    };
    EXPECT_TRUE(Projection::make(blocks, events, now).empty());
    // No application used in the span: only idleness, or events without a name.
    const std::vector<CapturedActivityEvent> away = {
        Event("idle", at(9, 0), at(10, 0)).type(CapturedActivityEventType::idle),
        Event("nameless", at(9, 0), at(10, 0)).app("  "),
    };
    EXPECT_TRUE(Projection::make({ Block("b", at(9, 0), at(10, 0), S::confirmed) }, away, now).empty());
}

TEST(FinalTimelineActivityProjection, ARecordingBlockRunsToNow)
{
    const std::vector<CapturedActivityEvent> events = { Event("code", at(11, 0), std::nullopt).app("Code") };
    const auto lane
        = Projection::make({ Block("rec", at(11, 0), std::nullopt, S::recording) }, events, at(11, 25));
    ASSERT_EQ(lane.size(), 1u);
    EXPECT_EQ(lane[0].endAt, at(11, 25));
    EXPECT_EQ(lane[0].durationText, QStringLiteral("25m"));
    EXPECT_EQ(lane[0].apps[0].duration, 1500.0);
}

TEST(FinalTimelineActivityProjection, ListsAtMostTwelveApplications)
{
    std::vector<CapturedActivityEvent> events;
    QStringList expected;
    for (int i = 0; i < 15; ++i) {
        // Longer first: app 0 has 15 minutes, app 14 one minute.
        const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
        events.push_back(Event(name, at(9, 0), at(9, 15 - i)).app(name));
        if (i < 12)
            expected << name;
    }
    const auto lane = Projection::make({ Block("b", at(9, 0), at(10, 0), S::confirmed) }, events, now);
    ASSERT_EQ(lane.size(), 1u);
    EXPECT_EQ(lane[0].apps.size(), 12u);
    EXPECT_EQ(lane[0].appName, expected.join(QStringLiteral(" · ")));
}

TEST(FinalTimelineActivityProjection, EqualStartsOrderByIdentifierText)
{
    const std::vector<CapturedActivityEvent> events = { Event("code", at(9, 0), at(10, 0)).app("Code") };
    const TimeBlock a = Block("a", at(9, 0), at(9, 30), S::confirmed);
    const TimeBlock b = Block("b", at(9, 0), at(9, 40), S::confirmed);
    const auto forward = Projection::make({ a, b }, events, now);
    const auto backward = Projection::make({ b, a }, events, now);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward, backward);
    const bool aFirst = Json::uuidText(a.id) < Json::uuidText(b.id);
    EXPECT_EQ(forward[0].startAt.secsTo(forward[0].endAt), aFirst ? 1800 : 2400);
}

TEST(FinalTimelineActivityProjection, SameApplicationWithAndWithoutBundleAreTwoEntries)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("with", at(9, 0), at(9, 20)).app("Code").bundle("code"),
        Event("without", at(9, 20), at(9, 30)).app("Code"),
        Event("empty-bundle", at(9, 30), at(9, 35)).app("Code").bundle(""),
    };
    const auto usages = Projection::applicationUsages(at(9, 0), at(10, 0), events, now);
    ASSERT_EQ(usages.size(), 3u);
    EXPECT_EQ(usages[0].bundleId, QString("code"));
    EXPECT_FALSE(usages[1].bundleId);
    EXPECT_EQ(usages[2].bundleId, QString(""));
}

// Neighbours naming the same application share its entry without a look-up; a neighbour
// that differs in its bundle's presence, in blanks around its name or by an empty name
// between them goes through the key, which is the bundle when there is one.
TEST(FinalTimelineActivityProjection, NeighboursShareAnEntryOnlyWhenTheirKeyIsTheSame)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("1", at(9, 0), at(9, 10)).app("Code").bundle("code"),
        Event("2", at(9, 10), at(9, 20)).app("Code").bundle("code"),
        Event("3", at(9, 20), at(9, 25)).app("Code"),
        Event("4", at(9, 25), at(9, 30)).app(" Code "),
        Event("5", at(9, 30), at(9, 35)).app(""),
        Event("6", at(9, 35), at(9, 40)).app("Code"),
        Event("7", at(9, 40), at(9, 45)).app("Code").bundle(""),
        Event("8", at(9, 45), at(9, 50)).app("Mail").bundle("code"),
        Event("9", at(9, 50), at(9, 55)).app("Mail").bundle("code"),
    };
    const auto usages = Projection::applicationUsages(at(9, 0), at(10, 0), events, now);
    ASSERT_EQ(usages.size(), 3u);
    const struct {
        const char* name;
        std::optional<QString> bundleId;
        double minutes;
        int samples;
    } expected[] = {
        { "Code", QStringLiteral("code"), 30, 4 },
        { "Code", std::nullopt, 15, 3 },
        { "Code", QStringLiteral(""), 5, 1 },
    };
    for (size_t i = 0; i < usages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(usages[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(usages[i].bundleId, expected[i].bundleId);
        EXPECT_EQ(usages[i].duration, expected[i].minutes * 60);
        EXPECT_EQ(usages[i].sampleCount, expected[i].samples);
    }
}

struct DurationCase {
    double seconds;
    const char* text;
};

TEST(FinalTimelineActivityProjection, DurationText)
{
    const DurationCase cases[] = {
        { 0, "1s" },
        { 0.4, "1s" },
        { 1, "1s" },
        { 59.4, "59s" },
        { 59.6, "1m" },
        { 3599, "59m" },
        { 3600, "1h" },
        { 5430, "1h 30m" },
        { 7200, "2h" },
        { 90061, "25h 1m" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Projection::durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(FinalTimelineActivityProjection, EqualTimesOrderApplicationsByName)
{
    // Scalar values, case-sensitive: upper case before lower case. A decomposed "é" sorts
    // as the composed U+00E9, after "f", not as the "e" it begins with.
    const std::vector<CapturedActivityEvent> events = {
        Event("b", at(9, 0), at(9, 10)).app("b"),
        Event("a", at(9, 10), at(9, 20)).app("a"),
        Event("B", at(9, 20), at(9, 30)).app("B"),
        Event("e", at(9, 30), at(9, 35)).app(QString::fromUtf8("e\u0301")),
        Event("f", at(9, 35), at(9, 40)).app("f"),
    };
    const auto usages = Projection::applicationUsages(at(9, 0), at(10, 0), events, now);
    QStringList names;
    for (const auto& usage : usages)
        names << usage.name;
    EXPECT_EQ(names, (QStringList { "B", "a", "b", "f", QString::fromUtf8("e\u0301") }));
}

// Each entry lists what the projector makes of every event of the day for its block,
// though the lane hands it only the events near the block: events across a block's edges,
// an open event, an event of zero length and blocks that touch.
TEST(FinalTimelineActivityProjection, EntriesAreWhatAllTheDaysEventsGive)
{
    std::vector<CapturedActivityEvent> events;
    const char* apps[] = { "Code", "Slack", "Chrome", "Terminal" };
    for (int i = 0; i < 40; ++i) {
        const QDateTime start = at(8, 0).addSecs(i * 330);
        events.push_back(Event(QString::number(i), start, start.addSecs(i % 7 == 0 ? 0 : 200 + 60 * (i % 4)))
                             .app(apps[i % 4])
                             .bundle(QString::fromUtf8(apps[i % 4]).toLower())
                             .value);
    }
    events.push_back(Event("open", at(11, 50), std::nullopt).app("Code").bundle("code").value);
    const std::vector<TimeBlock> blocks = { Block("a", at(8, 0), at(9, 0), S::confirmed),
        Block("b", at(9, 0), at(9, 40), S::needsConfirmation),
        Block("c", at(9, 41), at(10, 30), S::confirmed), Block("d", at(11, 0), std::nullopt, S::recording) };
    const auto lane = Projection::make(blocks, events, now);
    ASSERT_EQ(lane.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto usages = Projection::applicationUsages(blocks[i].startAt, blocks[i].endAt, events, now);
        ASSERT_EQ(lane[i].apps.size(), usages.size()) << i;
        for (size_t k = 0; k < usages.size(); ++k) {
            EXPECT_EQ(lane[i].apps[k].name, usages[k].name) << i;
            EXPECT_EQ(lane[i].apps[k].duration, usages[k].duration) << i;
        }
    }
}

} // namespace

namespace {

// The lane narrows each block's events by their moments; whatever the day's shape, each
// entry must still be what all the day's events give its block.
TEST(FinalTimelineActivityProjection, EntriesAreWhatAllTheDaysEventsGiveWhateverTheirOrder)
{
    const auto event = [](const QString& id, QDateTime start, std::optional<QDateTime> end, const char* app) {
        return Event(id, start, end).app(app).bundle(QString::fromUtf8(app).toLower()).value;
    };
    std::vector<CapturedActivityEvent> ordered;
    for (int i = 0; i < 30; ++i) {
        const QDateTime start = at(8, 0).addSecs(i * 400);
        ordered.push_back(event(QString::number(i), start, start.addSecs(300), i % 2 ? "Code" : "Slack"));
    }
    // An early event that runs across later blocks while shorter ones start after it.
    auto longFirst = ordered;
    longFirst.insert(longFirst.begin() + 2, event("long", at(8, 10), at(11, 0), "Terminal"));
    auto shuffled = longFirst;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[2], shuffled[20]);
    auto invalid = ordered;
    invalid.push_back(event("no start", QDateTime(), at(9, 30), "Chrome"));
    auto open = ordered;
    open.push_back(event("open", at(10, 0), std::nullopt, "Terminal"));
    const std::vector<std::pair<const char*, std::vector<CapturedActivityEvent>>> days {
        { "in start order", ordered },
        { "a long early event", longFirst },
        { "out of start order", shuffled },
        { "an event without a start", invalid },
        { "an open event", open },
    };
    const std::vector<TimeBlock> blocks = { Block("a", at(8, 0), at(8, 20), S::confirmed),
        Block("b", at(8, 20), at(9, 5), S::needsConfirmation), Block("c", at(9, 30), at(9, 31), S::confirmed),
        Block("d", at(10, 40), at(11, 30), S::confirmed), Block("e", at(11, 30), std::nullopt, S::recording) };
    for (const auto& [name, events] : days) {
        const auto lane = Projection::make(blocks, events, now);
        size_t entry = 0;
        for (const TimeBlock& block : blocks) {
            const auto usages = Projection::applicationUsages(block.startAt, block.endAt, events, now);
            if (usages.empty())
                continue;
            ASSERT_LT(entry, lane.size()) << name;
            EXPECT_EQ(lane[entry].startAt, block.startAt) << name;
            ASSERT_EQ(lane[entry].apps.size(), usages.size()) << name << " " << Json::uuidText(block.id).toStdString();
            for (size_t k = 0; k < usages.size(); ++k) {
                EXPECT_EQ(lane[entry].apps[k].name, usages[k].name) << name;
                EXPECT_EQ(lane[entry].apps[k].duration, usages[k].duration) << name;
            }
            ++entry;
        }
        EXPECT_EQ(entry, lane.size()) << name;
    }
}

} // namespace

#include "EvidenceFixtures.h"

#include "core/Json.h"

#include <algorithm>
#include <random>

namespace {

using namespace EvidenceFixture;
namespace Projector = TimeBlockEvidenceProjector;
using Kind = EventLogItem::Kind;
using Line = TimeBlockSuggestionPayload::EvidenceSummary;

const QDateTime now = at(12, 0);
const FixedRecognizer nobody;

TEST(TimeBlockEvidenceProjection, EmptyHasNothing)
{
    const auto& empty = TimeBlockEvidenceProjection::empty();
    EXPECT_TRUE(empty.titles.empty() && empty.apps.empty() && empty.eventLog.empty() && empty.payloadEvidence.empty());
    EXPECT_EQ(empty.semanticContext.blockBelief.unresolvedProbability, 1.0);
    EXPECT_EQ(empty.semanticContext.blockBelief.duration, 0.0);
    EXPECT_TRUE(empty.semanticContext.activities.empty());
    EXPECT_FALSE(empty.projectAffinitySignature);
}

TEST(TimeBlockEvidenceProjection, RowIdentities)
{
    EXPECT_NE((TitleUsage { "Plan", "Notes" }).id(), (TitleUsage { "Plan", "Docs" }).id());
    EXPECT_EQ((TitleUsage { "Plan", "Notes" }).id(), QStringLiteral("Notes|Plan"));
    EXPECT_EQ((AppUsage { "Code", QString("com.code") }).id(), QStringLiteral("com.code"));
    EXPECT_EQ((AppUsage { "Code", std::nullopt }).id(), QStringLiteral("Code"));
    EXPECT_EQ((AppUsage { "Code", QString() }).id(), QString());
}

TEST(TimeBlockEvidenceProjector, BlocksWithoutAPositiveIntervalAreEmpty)
{
    const std::vector<CapturedActivityEvent> events = { Event("a", at(9, 0), at(11, 0)).app("Code") };
    EXPECT_EQ(project(at(12, 0), at(13, 0), events, now, nobody), TimeBlockEvidenceProjection::empty());
    EXPECT_EQ(project(at(13, 0), std::nullopt, events, now, nobody), TimeBlockEvidenceProjection::empty());
    EXPECT_EQ(project(at(10, 0), at(10, 0), events, now, nobody), TimeBlockEvidenceProjection::empty());
    // A positive interval always carries a signature, even without any event in it.
    const auto quiet = project(at(11, 0), at(11, 30), events, now, nobody);
    ASSERT_TRUE(quiet.projectAffinitySignature);
    EXPECT_EQ(quiet.projectAffinitySignature->blockDuration, 1800.0);
    EXPECT_TRUE(quiet.apps.empty());
}

TEST(TimeBlockEvidenceProjector, ClipsOpenBlocksAndOpenEventsAtNow)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("before", at(8, 0), at(9, 30)).app("Code"),
        Event("open", at(11, 30), std::nullopt).app("Slack"),
        Event("touch", at(8, 0), at(9, 0)).app("Mail"), // meets the block at one instant
    };
    const auto open = project(at(9, 0), std::nullopt, events, now, nobody);
    ASSERT_EQ(open.apps.size(), 2u);
    EXPECT_EQ(open.apps[0], (AppUsage { "Code", std::nullopt, 1800, 1 }));
    EXPECT_EQ(open.apps[1], (AppUsage { "Slack", std::nullopt, 1800, 1 }));
    EXPECT_EQ(open.projectAffinitySignature->blockDuration, 3 * 3600.0);
    // A block that ends after now is cut at now.
    const auto late = project(at(11, 0), at(14, 0), events, now, nobody);
    ASSERT_EQ(late.eventLog.size(), 1u);
    EXPECT_EQ(late.eventLog[0].endAt, now);
    EXPECT_EQ(late.eventLog[0].duration, 1800.0);
}

TEST(TimeBlockEvidenceProjector, ApplicationAndTitleUsage)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("a1", at(9, 0), at(9, 10)).app(" Code ").bundle("com.code").title("main.cpp"),
        Event("a2", at(9, 10), at(9, 15)).app("Code").title("main.cpp"), // no bundle: its own entry
        Event("a3", at(9, 15), at(9, 20)).app("Code").bundle("com.other").title("  "),
        Event("b1", at(9, 20), at(9, 40)).type(Type::urlActive).app("Chrome").bundle("chrome").title(" ").browserTitle(
            "Docs"),
        Event("c1", at(9, 40), at(9, 45)).app("  ").title("nameless"),
        Event("i1", at(9, 45), at(9, 50)).type(Type::idle).app("离开"),
    };
    const auto p = project(at(9, 0), at(10, 0), events, now, nobody);
    ASSERT_EQ(p.apps.size(), 4u);
    EXPECT_EQ(p.apps[0], (AppUsage { "Chrome", QString("chrome"), 1200, 1 }));
    EXPECT_EQ(p.apps[1], (AppUsage { "Code", QString("com.code"), 600, 1 }));
    // Equal name and time: the application key ends the tie ("Code" before "com.other").
    EXPECT_EQ(p.apps[2], (AppUsage { "Code", std::nullopt, 300, 1 }));
    EXPECT_EQ(p.apps[3], (AppUsage { "Code", QString("com.other"), 300, 1 }));

    ASSERT_EQ(p.titles.size(), 3u);
    EXPECT_EQ(p.titles[0], (TitleUsage { "Docs", "Chrome", 1200, 1 }));
    EXPECT_EQ(p.titles[1], (TitleUsage { "main.cpp", "Code", 600, 1 }));
    EXPECT_EQ(p.titles[2], (TitleUsage { "main.cpp", "Code", 300, 1 }));
    EXPECT_EQ(p.eventLog.size(), 6u);
}

TEST(TimeBlockEvidenceProjector, EventLogRows)
{
    const std::vector<CapturedActivityEvent> events = {
        Event("app", at(9, 0), at(9, 1)).app(" ").title(" ").browserTitle("Inbox").host("mail.example.com"),
        Event("url", at(9, 1), at(9, 2)).type(Type::urlActive).title("Window").host("docs.example.com"),
        Event("url2", at(9, 2), at(9, 3)).type(Type::urlActive).app("Chrome").browserTitle("Spec").host("x.com"),
        Event("idle", at(9, 3), at(9, 4)).type(Type::idle).app("离开").title("x"),
        Event("sleep", at(9, 4), at(9, 5)).type(Type::sleep),
        Event("lock", at(9, 5), at(9, 6)).type(Type::lockScreen),
    };
    const auto log = project(at(9, 0), at(10, 0), events, now, nobody).eventLog;
    ASSERT_EQ(log.size(), 6u);
    const std::vector<std::tuple<Kind, QString, std::optional<QString>>> expected = {
        { Kind::app, "应用活动", QString("Inbox") },
        { Kind::url, "浏览器活动", QString("docs.example.com") },
        { Kind::url, "Chrome", QString("Spec") },
        { Kind::idle, "离开电脑", std::nullopt },
        { Kind::sleep, "电脑睡眠", std::nullopt },
        { Kind::lockScreen, "屏幕锁定", std::nullopt },
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(log[i].title, std::get<1>(expected[i])) << i;
        EXPECT_EQ(log[i].detail, std::get<2>(expected[i])) << i;
        EXPECT_EQ(log[i].id, events[i].id);
        EXPECT_EQ(log[i].duration, 60.0);
    }
}

TEST(TimeBlockEvidenceProjector, EventLogKeepsTheTwelveEarliestAndOrdersEqualStartsByIdentifier)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 12; i >= 0; --i)
        events.push_back(Event(QStringLiteral("e%1").arg(i), at(9, i), at(9, i + 1)).app("Code"));
    auto log = project(at(9, 0), at(10, 0), events, now, nobody).eventLog;
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log.front().startAt, at(9, 0));
    EXPECT_EQ(log.back().startAt, at(9, 11));

    const std::vector<CapturedActivityEvent> same = {
        Event("x", at(9, 0), at(9, 5)).app("A"),
        Event("y", at(9, 0), at(9, 5)).app("B"),
        Event("z", at(8, 0), at(9, 5)).app("C"),
    };
    log = project(at(9, 0), at(10, 0), same, now, nobody).eventLog;
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(std::is_sorted(log.begin(), log.end(), [](const EventLogItem& a, const EventLogItem& b) {
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    }));
}

TEST(TimeBlockEvidenceProjector, SameEventInTwoBlocksSharesItsIdentity)
{
    const std::vector<CapturedActivityEvent> events = { Event("long", at(9, 0), at(11, 0)).app("Code") };
    const auto first = project(at(9, 0), at(10, 0), events, now, nobody).eventLog.at(0);
    const auto second = project(at(10, 0), at(10, 30), events, now, nobody).eventLog.at(0);
    EXPECT_EQ(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.duration, 1800.0);
}

// Equal evidence in any input order gives the same projection, ties included.
TEST(TimeBlockEvidenceProjector, InputOrderDoesNotMatter)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 24; ++i) {
        const QString n = QString::number(i);
        events.push_back(Event("e" + n, at(9, i * 2), at(9, i * 2 + 2))
                             .app(i % 3 == 0 ? "Code" : "Chrome")
                             .bundle(i % 2 ? QStringLiteral("b1") : QStringLiteral("b2"))
                             .title(QStringLiteral("t%1").arg(i % 4))
                             .host(QStringLiteral("h%1.com").arg(i % 5)));
    }
    FixedRecognizer recognizer;
    recognizer.answers.insert("Code", { { { TimeBlockLabel::coding, 0.5 } }, 0.5, {} });
    const auto reference = project(at(9, 0), at(10, 0), events, now, recognizer);
    std::mt19937 shuffle(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(events.begin(), events.end(), shuffle);
        EXPECT_EQ(project(at(9, 0), at(10, 0), events, now, recognizer), reference);
    }
}

TEST(TimeBlockEvidenceProjector, CancellationEndsTheProjection)
{
    std::vector<CapturedActivityEvent> events;
    for (int i = 0; i < 50; ++i)
        events.push_back(Event(QString::number(i), at(9, i), at(9, i + 1)).app("Code"));
    std::stop_source stop;
    EXPECT_NO_THROW(Projector::projectCancellable(at(9, 0), at(10, 0), events, {}, nobody, now, stop.get_token()));
    stop.request_stop();
    EXPECT_THROW(Projector::projectCancellable(at(9, 0), at(10, 0), events, {}, nobody, now, stop.get_token()),
        TaskCancelledError);

    // A check that starts failing midway: the failure passes through unchanged.
    int checks = 0;
    struct Stop { };
    EXPECT_THROW(Projector::project(at(9, 0), at(10, 0), events, {}, nobody, now,
                     [&] {
                         if (++checks == 30)
                             throw Stop {};
                     }),
        Stop);
}

TEST(TimeBlockEvidenceProjector, EnrichMergesEvidenceAndTakesTheSemanticContext)
{
    TimeBlockSuggestionPayload payload;
    payload.localTitle = QStringLiteral("Work");
    payload.evidence = {
        { EvidenceKind::app, "Xcode", {}, 100.0, {}, {}, {} },
        { EvidenceKind::idle, "离开", {}, 30.0, {}, {}, {} },
    };
    TimeBlockEvidenceProjection projection;
    projection.titles = { { "Release notes", "Xcode", 600, 3 } };
    projection.payloadEvidence = {
        { EvidenceKind::app, " xcode ", {}, 900.0, QString("com.xcode"), {}, 5 },
        { EvidenceKind::app, "Slack", {}, std::nullopt, {}, {}, 1 },
        { EvidenceKind::url, "github.com", QString("Chrome"), 60.0, {}, QString("github.com"), 2 },
    };
    projection.semanticContext.blockBelief.duration = 42;

    const auto enriched = Projector::enrich(payload, projection, true);
    ASSERT_EQ(enriched.evidence.size(), 5u);
    EXPECT_EQ(enriched.evidence[0], projection.payloadEvidence[0]); // the longer duplicate wins, in place
    EXPECT_EQ(enriched.evidence[1].title, QStringLiteral("Slack"));
    EXPECT_EQ(enriched.evidence[2].kind, EvidenceKind::windowTitle);
    EXPECT_EQ(enriched.evidence[3].kind, EvidenceKind::idle);
    EXPECT_EQ(enriched.evidence[4].kind, EvidenceKind::url);
    EXPECT_EQ(enriched.semanticContext, projection.semanticContext);
    EXPECT_EQ(enriched.localTitle, payload.localTitle);

    const auto withoutClues = Projector::enrich(payload, projection, false);
    EXPECT_TRUE(std::none_of(withoutClues.evidence.begin(), withoutClues.evidence.end(),
        [](const Line& line) { return line.kind == EvidenceKind::windowTitle; }));

    // More than 14 lines are cut to 14.
    TimeBlockEvidenceProjection many;
    for (int i = 0; i < 20; ++i)
        many.payloadEvidence.push_back({ EvidenceKind::url, QStringLiteral("d%1.com").arg(i), {}, 1.0, {}, {}, 1 });
    EXPECT_EQ(Projector::enrich(payload, many, true).evidence.size(), 14u);
}

} // namespace

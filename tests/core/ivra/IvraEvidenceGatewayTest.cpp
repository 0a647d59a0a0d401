#include "core/ivra/IvraEvidenceGateway.h"

#include "IvraQueryPlanningTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using C = IvraEvidenceCapability;
using Ref = IvraLocalSourceReference;
using Key = IvraContextFieldKey;
using Scope = IvraResolvedEvidenceScope;

const QUuid p(QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"));
const QUuid b1(QStringLiteral("{00000000-0000-4000-8000-0000000000B1}"));
const QUuid b2(QStringLiteral("{00000000-0000-4000-8000-0000000000B2}"));
const QUuid t1(QStringLiteral("{00000000-0000-4000-8000-0000000000D1}"));
const QString day = QStringLiteral("2025-03-04");
const QString week = QStringLiteral("2025-03-03");
const QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(12, 0), QTimeZone::utc());

IvraCanonicalContextSource source(Ref reference, std::vector<IvraContextField> fields = {})
{
    IvraCanonicalContextSource s;
    s.kind = sourceKindOf(reference);
    s.reference = std::move(reference);
    s.fields = std::move(fields);
    return s;
}

IvraContextField f(Key key, const char* value)
{
    return { key, QString::fromUtf8(value), false };
}

IvraCanonicalContextSource projectOnly()
{
    return source(Ref::project(p), { f(Key::name, "写作"), f(Key::lifecycle, "ongoing") });
}

// A day of one project, two blocks and a todo, with facts citing each and one citing two.
IvraCanonicalContextProjection busyDay()
{
    IvraCanonicalContextProjection d;
    d.resolvedLens = IvraLens::today(day);
    d.sources = { source(Ref::project(p), { f(Key::name, "写作"), f(Key::lifecycle, "ongoing"), f(Key::actualDurationSeconds, "60") }),
        source(Ref::timeBlock(b1), { f(Key::description, "写稿") }),
        source(Ref::timeBlock(b2), { f(Key::description, "改稿"), f(Key::label, "writing") }),
        source(Ref::todo(t1), { f(Key::title, "交稿") }) };
    d.facts = { { "09:00–10:00 · 写稿", { Ref::timeBlock(b1) } }, { "Today Todo · 交稿 · open", { Ref::todo(t1) } },
        { "Project 写作 今日分配 60 秒", { Ref::project(p) } }, { "写作 · 写稿", { Ref::project(p), Ref::timeBlock(b1) } },
        { "无出处", {} } };
    d.uncertainty = { { "这个 Time Block 尚未确认", { Ref::timeBlock(b2) } } };
    return d;
}

std::vector<QString> texts(const auto& items)
{
    std::vector<QString> found;
    for (const auto& item : items)
        found.push_back(item.text);
    return found;
}

TEST(IvraEvidenceGatewayTest, EachCapabilitySeesOnlyItsKindsAndTheFactsCitingNothingElse)
{
    const auto day = busyDay();
    const struct {
        C capability;
        std::vector<QString> facts;
        std::size_t sources;
    } cases[] = {
        { C::timePlacement, { "09:00–10:00 · 写稿" }, 2 },
        { C::todos, { "Today Todo · 交稿 · open" }, 1 },
        { C::project, { "09:00–10:00 · 写稿", "Project 写作 今日分配 60 秒", "写作 · 写稿" }, 3 },
        { C::weeklyAllocation, { "Project 写作 今日分配 60 秒" }, 1 },
        { C::dailyReview, {}, 0 },
        { C::recentSources, {}, 0 },
    };
    for (const auto& c : cases) {
        const auto bounded = IvraEvidenceGateway::boundedProjection(day, c.capability);
        EXPECT_EQ(texts(bounded.facts), c.facts) << Json::enumName(c.capability).toStdString();
        EXPECT_EQ(bounded.sources.size(), c.sources) << Json::enumName(c.capability).toStdString();
        EXPECT_EQ(bounded.resolvedLens, day.resolvedLens);
    }
    EXPECT_EQ(texts(IvraEvidenceGateway::boundedProjection(day, C::timePlacement).uncertainty),
        std::vector<QString> { "这个 Time Block 尚未确认" });
}

TEST(IvraEvidenceGatewayTest, OnlyAProjectsNameAndLifecycleAreNoEvidence)
{
    IvraCanonicalContextProjection projection;
    EXPECT_FALSE(IvraEvidenceGateway::containsEvidence(projection));
    projection.sources = { projectOnly() };
    EXPECT_FALSE(IvraEvidenceGateway::containsEvidence(projection));
    projection.sources[0].fields.push_back(f(Key::weeklyGoal, "写完"));
    EXPECT_TRUE(IvraEvidenceGateway::containsEvidence(projection));
    projection.sources = { source(Ref::todo(t1)) };
    EXPECT_TRUE(IvraEvidenceGateway::containsEvidence(projection));
    projection.sources.clear();
    projection.uncertainty = { { "不确定", {} } };
    EXPECT_TRUE(IvraEvidenceGateway::containsEvidence(projection));
}

TEST(IvraEvidenceGatewayTest, MergingKeepsTheFullestSourceWhereItWasFirstSeenAndEachItemOnce)
{
    IvraCanonicalContextProjection first, second;
    first.sources = { source(Ref::timeBlock(b1), { f(Key::description, "写稿") }), projectOnly() };
    first.facts = { { "同一事实", { Ref::timeBlock(b1) } } };
    second.resolvedLens = IvraLens::today(day);
    second.sources = { source(Ref::timeBlock(b2)),
        source(Ref::timeBlock(b1), { f(Key::description, "写稿"), f(Key::label, "writing") }),
        source(Ref::project(p), { f(Key::name, "另一个"), f(Key::lifecycle, "ended") }) };
    second.facts = { { "同一事实", { Ref::timeBlock(b1) } }, { "同一事实", { Ref::timeBlock(b2) } } };
    const auto merged = IvraEvidenceGateway::merge({ first, second });
    EXPECT_EQ(merged.resolvedLens, IvraLens::free());
    ASSERT_EQ(merged.sources.size(), 3u);
    EXPECT_EQ(merged.sources[0], second.sources[1]);
    EXPECT_EQ(merged.sources[1], projectOnly()); // a tie keeps the earlier
    EXPECT_EQ(merged.sources[2].reference, Ref::timeBlock(b2));
    EXPECT_EQ(merged.facts, (std::vector<IvraCanonicalContextFact> { second.facts[0], second.facts[1] }));
}

TEST(IvraEvidenceGatewayTest, ExecutionReadsEachScopeAndTellsTheServiceWhatItFound)
{
    auto evidence = std::make_shared<ScriptedEvidence>();
    evidence->projections = { { IvraLens::today(day), busyDay() } };
    IvraCanonicalContextProjection narrow;
    narrow.sources = { projectOnly() };
    evidence->weekProjections = { { { p, week }, narrow } };
    const IvraResolvedQueryPlan plan { QStringLiteral("回顾"),
        { { "q1", C::todos, Scope::day(day) }, { "q2", C::dailyReview, Scope::day(day) },
            { "q3", C::project, Scope::projectWeek(p, week) }, { "q4", C::recentSources, Scope::sources() },
            { "q5", C::weeklyAllocation, Scope::week(week) } } };
    const IvraEvidenceExecution execution = IvraEvidenceGateway(evidence).execute(plan, now);

    EXPECT_EQ(evidence->asked,
        (std::vector<QString> { "today:2025-03-04", "dailyReview:2025-03-04", "projectWeek:2025-03-03",
            "weeklyFeedback:2025-03-03" }));
    std::vector<std::tuple<QString, IvraResolvedScopeKind, QString, QString>> queries;
    for (const auto& q : execution.plan.queries)
        queries.emplace_back(q.id, q.scopeKind, q.scopeKey, q.result);
    EXPECT_EQ(queries,
        (std::vector<std::tuple<QString, IvraResolvedScopeKind, QString, QString>> {
            { "q1", IvraResolvedScopeKind::day, day, "found" }, { "q2", IvraResolvedScopeKind::day, day, "empty" },
            { "q3", IvraResolvedScopeKind::projectWeek, "p1@2025-03-03", "empty" },
            { "q4", IvraResolvedScopeKind::sources, "recent", "empty" },
            { "q5", IvraResolvedScopeKind::week, week, "empty" } }));
    EXPECT_EQ(execution.plan.version, QStringLiteral("ivra-query-plan-v1"));
    EXPECT_EQ(execution.plan.intent, QStringLiteral("回顾"));
    EXPECT_EQ(execution.snapshot.lensKind, QStringLiteral("queryPlan"));
    EXPECT_EQ(execution.snapshot.anchor, std::nullopt);
    EXPECT_EQ(execution.snapshot.sources.size(), 2u); // the todo, then the project
    EXPECT_EQ(execution.sourceMap.referencesByID.at(QStringLiteral("p1")), Ref::project(p));
    EXPECT_EQ(execution.snapshot, IvraCanonicalProjectionEncoder::assigningRevision(execution.snapshot));
    EXPECT_FALSE(execution.snapshot.revision.isEmpty());
}

TEST(IvraEvidenceGatewayTest, AProjectScopeWithoutItsSourceAndAFailingReadEndTheExecution)
{
    auto evidence = std::make_shared<ScriptedEvidence>();
    const IvraEvidenceGateway gateway(evidence);
    const auto failure = [&](const IvraResolvedQueryPlan& plan) -> std::optional<IvraContractError> {
        try {
            gateway.execute(plan, now);
        } catch (const IvraContractFailure& f) {
            return f.error;
        }
        return std::nullopt;
    };
    EXPECT_EQ(failure({ "看", { { "q1", C::project, Scope::project(p) } } }), IvraContractError::invalidProjection);
    EXPECT_EQ(failure({ "看", { { "q1", C::recentSources, Scope::sources() } } }), std::nullopt);
    EXPECT_TRUE(evidence->asked.size() == 1);
    evidence->failing = true;
    EXPECT_THROW(gateway.execute({ "看", { { "q1", C::todos, Scope::day(day) } } }, now), std::runtime_error);
}

} // namespace

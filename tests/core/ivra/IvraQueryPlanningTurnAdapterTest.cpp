#include "core/ivra/IvraQueryPlanningTurnAdapter.h"

#include "core/ivra/IvraText.h"

#include "IvraQueryPlanningTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace IvraQueryPlanningTest;
using C = IvraEvidenceCapability;
using T = IvraSymbolicTimeKind;
using Ref = IvraLocalSourceReference;
using Category = IvraTurnErrorCategory;

const QString zone = QStringLiteral("Asia/Shanghai");
const QUuid conversationID(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-0000000000F2}"));
const QUuid requestID(QStringLiteral("{00000000-0000-4000-8000-0000000000E1}"));
const QUuid blockID(QStringLiteral("{00000000-0000-4000-8000-0000000000B1}"));
const QUuid p(QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"));

// Answers plans with what the test set (ids copied from the request) and final turns with
// one fact citing "b1"; records both.
class ScriptedAgent final : public IvraAgentAIClient {
public:
    IvraPlanResponse planAnswer;
    std::optional<OnlineIvraAIClientError> planError;
    std::optional<OnlineIvraAIClientError> sendError;
    std::vector<IvraPlanRequest> plans;
    std::vector<IvraContractRequest> sent;

    IvraPlanResponse plan(const IvraPlanRequest& request, IvraTurnCancellation&) override
    {
        plans.push_back(request);
        if (planError)
            throw OnlineIvraAIClientFailure(*planError);
        IvraPlanResponse answer = planAnswer;
        answer.requestId = request.requestId;
        answer.turnId = request.turnId;
        return answer;
    }
    IvraContractResponse send(const IvraContractRequest& request, IvraTurnCancellation&) override
    {
        sent.push_back(request);
        if (sendError)
            throw OnlineIvraAIClientFailure(*sendError);
        IvraContractResponse answer;
        answer.requestId = request.requestId;
        answer.turnId = request.turnId;
        answer.source = QStringLiteral("onlineAI");
        answer.segments = { { IvraResponseSegmentKind::fact, QStringLiteral("你写了一小时。"), { QStringLiteral("b1") } } };
        answer.provenance = { QStringLiteral("ivra-turns-v1"), QStringLiteral("model-a"), std::nullopt, std::nullopt,
            std::nullopt };
        return answer;
    }
};

IvraMessage message(std::int64_t ordinal, IvraMessageRole role, QString body, QUuid turn = turnID)
{
    IvraMessage m;
    m.id = QUuid(uint(ordinal + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    m.conversationID = conversationID;
    m.turnID = turn;
    m.ordinal = ordinal;
    m.role = role;
    m.body = std::move(body);
    m.state = turn == turnID && role == IvraMessageRole::user ? IvraMessageState::pending : IvraMessageState::complete;
    return m;
}

IvraCanonicalContextProjection dayWithABlock()
{
    IvraCanonicalContextProjection day;
    day.resolvedLens = IvraLens::today(QStringLiteral("2025-03-05"));
    day.sources = { { Ref::timeBlock(blockID), IvraContextSourceKind::timeBlock, IvraContextSourceState::settled,
        { { IvraContextFieldKey::description, QStringLiteral("写稿"), false } } } };
    day.facts = { { QStringLiteral("09:00–10:00 · 写稿"), { Ref::timeBlock(blockID) } } };
    day.userTexts = { { QStringLiteral("备注"), { Ref::timeBlock(blockID) } } };
    return day;
}

class IvraQueryPlanningTurnAdapterTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedAgent> client = std::make_shared<ScriptedAgent>();
    std::shared_ptr<ScriptedEvidence> evidence = std::make_shared<ScriptedEvidence>();
    int clockReads = 0;
    IvraTurnCancellation cancellation;

    IvraQueryPlanningTurnAdapter adapter()
    {
        const auto now = [this] {
            ++clockReads;
            return *Calendar(zone).date(2025, 3, 5, 12);
        };
        IvraPlanningRequestBuilder planning(QStringLiteral("zh-Hans"), zone, now, [] { return requestID; });
        return IvraQueryPlanningTurnAdapter(
            IvraV3RequestBuilder(std::move(planning), QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), zone),
            IvraQueryResolver(evidence, Calendar(zone)), IvraEvidenceGateway(evidence), client,
            IvraResponseValidator(), now);
    }

    IvraTurnOutcome respond(std::vector<IvraMessage> messages = {})
    {
        if (messages.empty())
            messages = { message(0, IvraMessageRole::user, QStringLiteral("今天做了什么")) };
        IvraTurnRequest request;
        request.conversation.id = conversationID;
        request.turnID = turnID;
        request.messages = std::move(messages);
        request.surface = { IvraSurfaceContext::Kind::settings, {}, false };
        return adapter().respond(request, cancellation);
    }

    void planDirect(std::optional<QString> answer)
    {
        client->planAnswer = evidencePlan({});
        client->planAnswer.outcome = IvraPlanOutcomeKind::direct;
        client->planAnswer.answer = std::move(answer);
    }
};

TEST_F(IvraQueryPlanningTurnAdapterTest, ADirectPlanIsAnsweredAtOnceSingleSpacedAndCut)
{
    planDirect(QStringLiteral("  你好，\n\n今天   不错 ") + QString(400, QChar(u'好')));
    const auto outcome = respond();
    ASSERT_TRUE(outcome.completion());
    EXPECT_EQ(outcome.completion()->body, IvraText::normalized(QStringLiteral("你好， 今天 不错 ") + QString(400, QChar(u'好')), 320));
    EXPECT_EQ(IvraText::length(outcome.completion()->body), 320);
    EXPECT_TRUE(outcome.completion()->sources.empty());
    EXPECT_EQ(outcome.completion()->routeVersion, QStringLiteral("ivra-query-plan-v1"));
    EXPECT_EQ(outcome.completion()->modelVersion, QStringLiteral("planner-1"));
    EXPECT_TRUE(client->sent.empty());
    EXPECT_EQ(clockReads, 1); // the plan request's instant only

    planDirect(QStringLiteral(" \n "));
    EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::contractInvalid));
}

TEST_F(IvraQueryPlanningTurnAdapterTest, APlanThatDoesNotFitItsRequestEndsTheTurnAsInvalid)
{
    const std::vector<std::pair<const char*, std::function<void(IvraPlanResponse&)>>> faults {
        { "direct with a query", [](auto& r) { r.outcome = IvraPlanOutcomeKind::direct; r.answer = "好"; r.queries = { query("q1", C::todos) }; } },
        { "evidence with an answer", [](auto& r) { r.answer = "好"; } },
        { "evidence without queries", [](auto& r) { r.queries.clear(); } },
        { "81-character intent", [](auto& r) { r.intent = QString(81, QChar(u'意')); } },
        { "empty intent", [](auto& r) { r.intent.clear(); } },
        { "other route", [](auto& r) { r.provenance.routeVersion = "ivra-turns-v1"; } },
        { "model with a space", [](auto& r) { r.provenance.modelVersion = "model a"; } },
        { "seven queries", [](auto& r) { for (int i = 2; i <= 7; ++i) r.queries.push_back(query(QStringLiteral("q%1").arg(i), C::todos)); } },
    };
    for (const auto& [name, fault] : faults) {
        client->planAnswer = evidencePlan({ query("q1", C::todos) });
        fault(client->planAnswer);
        EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::contractInvalid)) << name;
    }
    EXPECT_TRUE(client->sent.empty());
    client->planAnswer = evidencePlan({ query("q1", C::todos) });
    client->planAnswer.intent = QString(80, QChar(u'意'));
    EXPECT_TRUE(respond().completion());
}

TEST_F(IvraQueryPlanningTurnAdapterTest, PlanCallFailuresMapByTheClientTable)
{
    const std::pair<OnlineIvraAIClientError, Category> cases[] = {
        { OnlineIvraAIClientError::timeout, Category::interrupted },
        { OnlineIvraAIClientError::unauthorized, Category::unknown },
        { OnlineIvraAIClientError::credentialUnavailable, Category::routeUnavailable },
        { OnlineIvraAIClientError::cancelled, Category::cancelled },
        { OnlineIvraAIClientError::malformedResponse, Category::contractInvalid },
    };
    for (const auto& [error, category] : cases) {
        client->planError = error;
        EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(category)) << Json::enumName(error).toStdString();
    }
    // A message the privacy boundary refuses is never planned.
    client->planError.reset();
    client->plans.clear();
    EXPECT_EQ(respond({ message(0, IvraMessageRole::user, QStringLiteral("看 https://example.com")) }),
        IvraTurnOutcome::unavailable(Category::contractInvalid));
    EXPECT_TRUE(client->plans.empty());
}

TEST_F(IvraQueryPlanningTurnAdapterTest, UnresolvablePlansAreAnsweredLocallyWithoutASecondCall)
{
    evidence->projectsByName = { { QStringLiteral("写作"), { p, QUuid::createUuid() } } };
    const std::pair<IvraPlanQuery, QString> cases[] = {
        { query("q1", C::todos, date(2025, 2, 30)), QStringLiteral("这个日期不存在，请换一个有效日期。") },
        { query("q1", C::todos, time(T::surfaceSelection)), QStringLiteral("我还不能确定你指的是哪个具体对象。请补充对象名称。") },
        { query("q1", C::project, {}, QStringLiteral("写作")), QStringLiteral("有多个同名 Project。请告诉我你指的是哪一个。") },
        { query("q1", C::project, {}, QStringLiteral("新")), QStringLiteral("没有找到名为“新”的 Project。") },
    };
    for (const auto& [planned, text] : cases) {
        client->planAnswer = evidencePlan({ planned });
        EXPECT_EQ(respond(),
            IvraTurnOutcome::completed({ text, {}, QStringLiteral("ivra-query-plan-v1"), QStringLiteral("planner-1") }))
            << text.toStdString();
    }
    EXPECT_TRUE(client->sent.empty());

    client->planAnswer = evidencePlan({ query("q1", C::todos, time(T::relativeDay, 400)) });
    EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::contractInvalid));
    evidence->failing = true;
    client->planAnswer = evidencePlan({ query("q1", C::project, {}, QStringLiteral("写作")) });
    EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::contextUnavailable));
}

TEST_F(IvraQueryPlanningTurnAdapterTest, AnEvidencePlanSendsTheEvidenceWithTheHistorysUserTurnsUnderOneRequestID)
{
    auto day = dayWithABlock();
    for (int i = 2; i <= 5; ++i)
        day.userTexts.push_back({ QStringLiteral("备注 %1").arg(i), { Ref::timeBlock(blockID) } });
    evidence->projections = { { IvraLens::today(QStringLiteral("2025-03-05")), day } };
    client->planAnswer = evidencePlan({ query("q1", C::timePlacement) });
    const QUuid earlier(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const auto outcome = respond({ message(0, IvraMessageRole::user, QStringLiteral("昨天呢"), earlier),
        message(1, IvraMessageRole::assistant, QStringLiteral("写作"), earlier),
        message(2, IvraMessageRole::user, QStringLiteral("前天呢"), QUuid(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
        message(3, IvraMessageRole::assistant, QStringLiteral("开会"), QUuid(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
        message(4, IvraMessageRole::user, QStringLiteral("今天做了什么")) });

    ASSERT_EQ(client->plans.size(), 1u);
    ASSERT_EQ(client->sent.size(), 1u);
    const IvraContractRequest& sent = client->sent[0];
    EXPECT_EQ(sent.requestId, client->plans[0].requestId);
    EXPECT_EQ(sent.turnId, client->plans[0].turnId);
    EXPECT_EQ(sent.conversation, (IvraContractConversation { QStringLiteral("queryPlan"), std::nullopt }));
    EXPECT_EQ(sent.client, (IvraContractClientMetadata { QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), zone }));
    EXPECT_EQ(sent.history, client->plans[0].history);
    EXPECT_EQ(sent.context.lensKind, QStringLiteral("queryPlan"));
    ASSERT_EQ(sent.context.userTexts.size(), 8u);
    EXPECT_EQ(sent.context.userTexts[5], (IvraContextUserText { QStringLiteral("u6"), QStringLiteral("昨天呢"), {} }));
    EXPECT_EQ(sent.context.userTexts[7], (IvraContextUserText { QStringLiteral("u8"), QStringLiteral("今天做了什么"), {} }));
    EXPECT_EQ(sent.context.revision, IvraCanonicalProjectionEncoder::assigningRevision(sent.context).revision);
    ASSERT_TRUE(sent.queryPlan);
    EXPECT_EQ(sent.queryPlan->queries.at(0).result, QStringLiteral("found"));
    EXPECT_FALSE(evidence->asked.empty());
    EXPECT_EQ(clockReads, 3);
    EXPECT_EQ(outcome,
        IvraTurnOutcome::completed({ QStringLiteral("你写了一小时。"),
            { { IvraSourceKind::timeBlock, Json::uuidText(blockID) } }, QStringLiteral("ivra-turns-v1"),
            QStringLiteral("model-a") }));
}

TEST(IvraV3RequestBuilderTest, TheFinalRequestAddsTheHistorysUserTurnsAfterTheEvidenceUpToTwentyFour)
{
    IvraEvidenceExecution execution;
    for (int i = 1; i <= 20; ++i)
        execution.snapshot.userTexts.push_back({ QStringLiteral("u%1").arg(i), QStringLiteral("备注"), { "b1" } });
    IvraPlanRequest plan;
    plan.requestId = requestID;
    plan.turnId = turnID;
    plan.message = QStringLiteral("六");
    for (const char* text : { "一", "二", "三", "四", "五", "六" }) {
        plan.history.push_back({ QStringLiteral("user"), QString::fromUtf8(text) });
        plan.history.push_back({ QStringLiteral("assistant"), QStringLiteral("嗯") });
    }
    plan.history.pop_back();
    const auto request = IvraV3RequestBuilder(IvraPlanningRequestBuilder(QStringLiteral("zh-Hans"), zone, {}, {}),
        QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), zone)
                             .finalRequest(plan, execution);
    ASSERT_EQ(request.context.userTexts.size(), 24u);
    EXPECT_EQ(request.context.userTexts[20], (IvraContextUserText { QStringLiteral("u21"), QStringLiteral("一"), {} }));
    EXPECT_EQ(request.context.userTexts[23].id, QStringLiteral("u24"));
    EXPECT_EQ(request.history, plan.history);
    EXPECT_EQ(request.message, QStringLiteral("六"));
}

TEST_F(IvraQueryPlanningTurnAdapterTest, EvidenceAndFinalCallFailuresEndTheTurnByStage)
{
    client->planAnswer = evidencePlan({ query("q1", C::project, {}, QStringLiteral("写作")) });
    evidence->projectsByName = { { QStringLiteral("写作"), { p } } };
    // The project's projection never arrives: its source is missing from the context.
    EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::contextUnavailable));
    EXPECT_TRUE(client->sent.empty());

    evidence->projections = { { IvraLens::today(QStringLiteral("2025-03-05")), dayWithABlock() } };
    client->planAnswer = evidencePlan({ query("q1", C::timePlacement) });
    client->sendError = OnlineIvraAIClientError::serverFailure;
    EXPECT_EQ(respond(), IvraTurnOutcome::unavailable(Category::unknown));
}

} // namespace

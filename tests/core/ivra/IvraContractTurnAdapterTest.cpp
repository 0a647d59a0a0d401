#include "core/ivra/IvraContractTurnAdapter.h"

#include "IvraResponseCheckTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QUuid conversationID(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-0000000000F2}"));
const QUuid requestID(QStringLiteral("{00000000-0000-4000-8000-0000000000E1}"));
const QUuid projectID(QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"));

// Records what it was sent and answers with what the test set: an answer built from the
// request, or a failure.
class ScriptedClient final : public IvraAIClient {
public:
    std::vector<IvraContractRequest> sent;
    std::optional<OnlineIvraAIClientError> error;
    std::function<void(IvraContractResponse&)> change;

    IvraContractResponse send(const IvraContractRequest& request, IvraTurnCancellation&) override
    {
        sent.push_back(request);
        if (error)
            throw OnlineIvraAIClientFailure(*error);
        IvraContractResponse answer;
        answer.requestId = request.requestId;
        answer.turnId = request.turnId;
        answer.source = QStringLiteral("onlineAI");
        answer.segments = { { IvraResponseSegmentKind::fact, QStringLiteral("你在做 Project。"), { QStringLiteral("p1") } },
            { IvraResponseSegmentKind::question, QStringLiteral("要继续吗？"), {} } };
        answer.navigation = { { QStringLiteral("打开"), { QStringLiteral("p1") } } };
        answer.provenance = { QStringLiteral("ivra-turns-v1"), QStringLiteral("  model-a "), std::nullopt, 12, 30 };
        if (change)
            change(answer);
        return answer;
    }
};

// Gives the project lens three user texts and one source.
class ProjectProvider final : public IvraCanonicalContextProviding {
public:
    std::optional<IvraCanonicalContextProjection> projection(const IvraLens& lens, const QDateTime&) override
    {
        IvraCanonicalContextProjection projection;
        projection.resolvedLens = lens;
        projection.sources = { { IvraLocalSourceReference::project(projectID), IvraContextSourceKind::project, {},
            { { IvraContextFieldKey::name, QStringLiteral("写作"), true } } } };
        for (int i = 1; i <= 3; ++i)
            projection.userTexts.push_back({ QStringLiteral("目标 %1").arg(i), {} });
        return projection;
    }
};

class ProjectRouter final : public IvraTurnContextRouting {
public:
    IvraLens route(const IvraTurnRequest&, const QDateTime&) const override { return IvraLens::project(projectID); }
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
    m.state = role == IvraMessageRole::user && turn == turnID ? IvraMessageState::pending : IvraMessageState::complete;
    return m;
}

IvraTurnRequest turn(std::vector<IvraMessage> messages)
{
    IvraTurnRequest request;
    request.conversation.id = conversationID;
    request.turnID = turnID;
    request.messages = std::move(messages);
    return request;
}

class IvraContractTurnAdapterTest : public ::testing::Test {
protected:
    IvraContractTurnAdapter adapter(IvraContextAssembler assembler = IvraContextAssembler::standard())
    {
        return IvraContractTurnAdapter(IvraContractRequestBuilder(std::move(assembler), QStringLiteral("0.2.1"),
                                           QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai"),
                                           [] { return QDateTime::fromMSecsSinceEpoch(1741000000000, Qt::UTC); },
                                           [] { return requestID; }),
            client);
    }
    IvraContractTurnAdapter projectAdapter()
    {
        return adapter(IvraContextAssembler::standard(std::make_shared<ProjectProvider>(), std::make_shared<ProjectRouter>()));
    }

    std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
    IvraTurnCancellation cancellation;
};

TEST_F(IvraContractTurnAdapterTest, AFreeTurnSendsTheNormalisedMessageWithItsHistoryAndClient)
{
    auto a = adapter();
    client->change = [](IvraContractResponse& r) { r.segments.erase(r.segments.begin()); };
    const auto outcome = a.respond(turn({ message(0, IvraMessageRole::user, QStringLiteral("早"), QUuid(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
                                           message(1, IvraMessageRole::assistant, QStringLiteral("早上好"),
                                               QUuid(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
                                           message(2, IvraMessageRole::user, QStringLiteral("  今天\n\n做了   什么 ")) }),
        cancellation);
    ASSERT_EQ(client->sent.size(), 1u);
    const IvraContractRequest& sent = client->sent[0];
    EXPECT_EQ(sent.requestId, requestID);
    EXPECT_EQ(sent.turnId, turnID);
    EXPECT_EQ(sent.message, QStringLiteral("今天 做了 什么"));
    EXPECT_EQ(sent.conversation, (IvraContractConversation { QStringLiteral("free"), std::nullopt }));
    EXPECT_EQ(sent.client.timezone, QStringLiteral("Asia/Shanghai"));
    EXPECT_EQ(sent.history.size(), 3u);
    ASSERT_EQ(sent.context.userTexts.size(), 2u);
    EXPECT_EQ(sent.context.userTexts[1].id, QStringLiteral("u2"));
    EXPECT_EQ(sent.context.revision, IvraCanonicalProjectionEncoder::assigningRevision(sent.context).revision);
    EXPECT_FALSE(sent.queryPlan);
    ASSERT_TRUE(outcome.completion());
    EXPECT_EQ(outcome.completion()->body, QStringLiteral("要继续吗？"));
}

TEST_F(IvraContractTurnAdapterTest, HistoryUserTurnsFollowTheLensUserTextsAndCitedSourcesComeBack)
{
    auto a = projectAdapter();
    const auto outcome = a.respond(turn({ message(0, IvraMessageRole::user, QStringLiteral("上次"), QUuid(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
                                           message(1, IvraMessageRole::assistant, QStringLiteral("嗯"), QUuid(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
                                           message(2, IvraMessageRole::user, QStringLiteral("这次")) }),
        cancellation);
    const auto& userTexts = client->sent.at(0).context.userTexts;
    ASSERT_EQ(userTexts.size(), 5u);
    EXPECT_EQ(userTexts[3], (IvraContextUserText { QStringLiteral("u4"), QStringLiteral("上次"), {} }));
    EXPECT_EQ(userTexts[4], (IvraContextUserText { QStringLiteral("u5"), QStringLiteral("这次"), {} }));
    EXPECT_EQ(client->sent[0].conversation, (IvraContractConversation { QStringLiteral("project"), QStringLiteral("p1") }));
    EXPECT_EQ(outcome,
        IvraTurnOutcome::completed({ QStringLiteral("你在做 Project。\n\n要继续吗？"),
            { { IvraSourceKind::project, Json::uuidText(projectID) } }, QStringLiteral("ivra-turns-v1"),
            QStringLiteral("model-a") }));
}

TEST_F(IvraContractTurnAdapterTest, WithoutTheTurnsUserMessageInThisConversationNothingIsSent)
{
    auto a = adapter();
    auto stray = message(0, IvraMessageRole::user, QStringLiteral("问"));
    stray.conversationID = QUuid(9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(a.respond(turn({ stray }), cancellation),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::contextUnavailable));
    EXPECT_EQ(a.respond(turn({ message(0, IvraMessageRole::user, QStringLiteral("看 https://example.com")) }), cancellation),
        IvraTurnOutcome::unavailable(IvraTurnErrorCategory::contextUnavailable));
    EXPECT_TRUE(client->sent.empty());

    // Of two user messages of the turn the later one is sent.
    a.respond(turn({ message(0, IvraMessageRole::user, QStringLiteral("先")), message(1, IvraMessageRole::user, QStringLiteral("后")) }),
        cancellation);
    EXPECT_EQ(client->sent.at(0).message, QStringLiteral("后"));
}

TEST_F(IvraContractTurnAdapterTest, ClientFailuresAndRefusedAnswersBecomeTheirCategories)
{
    using E = OnlineIvraAIClientError;
    using C = IvraTurnErrorCategory;
    const std::vector<std::pair<E, C>> mapping { { E::missingConfiguration, C::routeUnavailable },
        { E::invalidConfiguration, C::routeUnavailable }, { E::credentialUnavailable, C::routeUnavailable },
        { E::requestTooLarge, C::interrupted }, { E::unauthorized, C::unknown }, { E::forbidden, C::unknown },
        { E::rateLimited, C::unknown }, { E::serverFailure, C::unknown }, { E::transportFailure, C::interrupted },
        { E::timeout, C::interrupted }, { E::cancelled, C::cancelled }, { E::responseTooLarge, C::interrupted },
        { E::malformedResponse, C::contractInvalid } };
    auto a = adapter();
    const auto request = turn({ message(0, IvraMessageRole::user, QStringLiteral("问")) });
    for (const auto& [error, category] : mapping) {
        client->error = error;
        EXPECT_EQ(a.respond(request, cancellation), IvraTurnOutcome::unavailable(category)) << Json::enumName(error).toStdString();
    }
    client->error.reset();
    for (const auto& change : std::vector<std::function<void(IvraContractResponse&)>> {
             [](auto& r) { r.requestId = QUuid(); }, [](auto& r) { r.provenance.routeVersion = QStringLiteral("v2"); },
             [](auto& r) { r.segments.resize(7, r.segments[0]); } }) {
        client->change = change;
        EXPECT_EQ(a.respond(request, cancellation), IvraTurnOutcome::unavailable(C::contractInvalid));
    }
}

} // namespace

#include "core/ivra/IvraHistoryBuilder.h"

#include <gtest/gtest.h>

namespace {

const QUuid conversation(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid elsewhere(QStringLiteral("{00000000-0000-4000-8000-0000000000C1}"));

QUuid idOf(uint n)
{
    return QUuid(n, 0x3333, 0x4444, 1, 2, 3, 4, 5, 6, 7, 8);
}

// Turn t's question has ordinal 2t and id 100+2t; its answer ordinal 2t+1 and id 101+2t.
IvraMessage message(uint turn, IvraMessageRole role, QString body = QStringLiteral("好"),
    IvraMessageState state = IvraMessageState::complete)
{
    IvraMessage m;
    const uint offset = role == IvraMessageRole::user ? 0 : 1;
    m.id = idOf(100 + 2 * turn + offset);
    m.conversationID = conversation;
    m.turnID = idOf(turn);
    m.ordinal = 2 * turn + offset;
    m.role = role;
    m.body = body.isEmpty() ? QStringLiteral("turn %1").arg(turn) : body;
    m.state = state;
    return m;
}

std::vector<IvraMessage> turns(uint completeTurns)
{
    std::vector<IvraMessage> messages;
    for (uint t = 0; t < completeTurns; ++t) {
        messages.push_back(message(t, IvraMessageRole::user, QStringLiteral("问 %1").arg(t)));
        messages.push_back(message(t, IvraMessageRole::assistant, QStringLiteral("答 %1").arg(t)));
    }
    messages.push_back(message(completeTurns, IvraMessageRole::user, QStringLiteral("现在"), IvraMessageState::pending));
    return messages;
}

std::vector<QString> texts(const std::vector<IvraEncodedHistoryMessage>& history)
{
    std::vector<QString> result;
    for (const auto& entry : history)
        result.push_back(entry.text);
    return result;
}

std::optional<IvraContractError> failure(const std::vector<IvraMessage>& messages, const QUuid& turn)
{
    try {
        IvraHistoryBuilder::build(messages, conversation, turn);
        return std::nullopt;
    } catch (const IvraContractFailure& failure) {
        return failure.error;
    }
}

TEST(IvraHistoryBuilderTest, WholeOldTurnsGoFirstUntilTheCapsHold)
{
    EXPECT_EQ(IvraHistoryBuilder::build(turns(5), conversation, idOf(5)).size(), 11u);
    const auto history = IvraHistoryBuilder::build(turns(6), conversation, idOf(6));
    ASSERT_EQ(history.size(), 11u);
    EXPECT_EQ(history.front().text, QStringLiteral("问 1"));
    EXPECT_EQ(history.back(), (IvraEncodedHistoryMessage { QStringLiteral("user"), QStringLiteral("现在") }));

    // Only the current message: a first turn.
    const auto first = IvraHistoryBuilder::build(turns(0), conversation, idOf(0));
    EXPECT_EQ(texts(first), (std::vector<QString> { "现在" }));
}

TEST(IvraHistoryBuilderTest, LoneQuestionsAreDroppedWhenNoCompletePairRemains)
{
    std::vector<IvraMessage> messages;
    for (uint t = 0; t < 13; ++t)
        messages.push_back(message(t, IvraMessageRole::user, QStringLiteral("q%1").arg(t)));
    const auto history = IvraHistoryBuilder::build(messages, conversation, idOf(12));
    ASSERT_EQ(history.size(), 12u);
    EXPECT_EQ(history.front().text, QStringLiteral("q1"));

    // A question with a pending answer is a complete pair and goes before lone questions.
    std::vector<IvraMessage> mixed;
    for (uint t = 0; t < 12; ++t)
        mixed.push_back(message(t, IvraMessageRole::user, QStringLiteral("q%1").arg(t)));
    mixed.push_back(message(5, IvraMessageRole::assistant, QStringLiteral("a5"), IvraMessageState::pending));
    mixed.push_back(message(12, IvraMessageRole::user, QStringLiteral("now"), IvraMessageState::pending));
    const auto trimmed = texts(IvraHistoryBuilder::build(mixed, conversation, idOf(12)));
    EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), QStringLiteral("q5")), 0);
    EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), QStringLiteral("q0")), 1);
}

TEST(IvraHistoryBuilderTest, OtherConversationsAndUnavailableTurnsNeverAppearAndOrderFollowsOrdinals)
{
    auto messages = turns(2);
    messages[0].conversationID = elsewhere;
    messages[2].state = IvraMessageState::unavailable;
    std::reverse(messages.begin(), messages.end());
    EXPECT_EQ(texts(IvraHistoryBuilder::build(messages, conversation, idOf(2))),
        (std::vector<QString> { "答 0", "答 1", "现在" }));
}

TEST(IvraHistoryBuilderTest, BodiesAreNormalisedAndCutTo480Characters)
{
    auto messages = turns(1);
    messages[0].body = QString(1000, QChar(0x5b57));
    messages[1].body = QStringLiteral("  第一行\n\n第二行 \t 结束  ");
    const auto history = IvraHistoryBuilder::build(messages, conversation, idOf(1));
    EXPECT_EQ(history[0].text.size(), 480);
    EXPECT_EQ(history[1].text, QStringLiteral("第一行 第二行 结束"));
    EXPECT_EQ(history[1].role, QStringLiteral("assistant"));
}

TEST(IvraHistoryBuilderTest, UserTextsMustPassThePrivacyBoundaryWhileAnswersAreSentRedacted)
{
    auto answered = turns(1);
    answered[1].body = QStringLiteral("见 report.pdf 第三页");
    const auto history = IvraHistoryBuilder::build(answered, conversation, idOf(1));
    EXPECT_EQ(history[1].text, QStringLiteral("见 [已隐藏] 第三页"));

    auto leaked = turns(6);
    leaked[0].body = QStringLiteral("token=abc"); // dropped by the caps, still refused
    EXPECT_EQ(failure(leaked, idOf(6)), IvraContractError::invalidProjection);

    EXPECT_EQ(failure({}, idOf(0)), IvraContractError::invalidHistory);
    auto unavailable = turns(0);
    unavailable[0].state = IvraMessageState::unavailable;
    EXPECT_EQ(failure(unavailable, idOf(0)), IvraContractError::invalidHistory);
    auto foreign = turns(0);
    foreign[0].conversationID = elsewhere;
    EXPECT_EQ(failure(foreign, idOf(0)), IvraContractError::invalidHistory);
}

} // namespace

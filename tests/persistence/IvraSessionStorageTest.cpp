#include "RepositoryTestSupport.h"

#include <functional>

namespace {

QUuid uuid(int n)
{
    return QUuid(QStringLiteral("1A000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

const QDateTime started = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0, 250), Qt::UTC);

IvraConversation conversation(int n, const QString& title = QStringLiteral("周报怎么写"))
{
    return { uuid(n), IvraLens::today(QStringLiteral("2025-03-01")), title, started, started };
}

IvraMessage userMessage(int conversationN, int n, std::int64_t ordinal, const QString& body = QStringLiteral("问题"))
{
    IvraMessage m;
    m.id = uuid(100 + n);
    m.conversationID = uuid(conversationN);
    m.turnID = uuid(200 + n);
    m.ordinal = ordinal;
    m.role = IvraMessageRole::user;
    m.body = body;
    m.state = IvraMessageState::pending;
    m.createdAt = started.addSecs(60 * ordinal);
    return m;
}

IvraMessage answer(const IvraMessage& question, int n, const QString& body = QStringLiteral("回答"))
{
    IvraMessage m = question;
    m.id = uuid(300 + n);
    m.ordinal = question.ordinal + 1;
    m.role = IvraMessageRole::assistant;
    m.body = body;
    m.state = IvraMessageState::complete;
    m.createdAt = question.createdAt.addSecs(5);
    m.routeVersion = QStringLiteral("route-1");
    m.modelVersion = QStringLiteral("model-1");
    return m;
}

class IvraSessionStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    IvraMessage startConversation(int n = 1)
    {
        const IvraMessage first = userMessage(n, n * 10, 0);
        repository->createIvraConversation(conversation(n), first);
        return first;
    }

    std::optional<IvraConversation> storedConversation(const QUuid& id)
    {
        for (const auto& c : repository->loadIvraConversations())
            if (c.id == id)
                return c;
        return std::nullopt;
    }
};

TEST_F(IvraSessionStorageTest, ConversationAndMessagesRoundTripWithTheirFields)
{
    const IvraMessage first = startConversation();
    const IvraMessage reply = answer(first, 1);
    IvraMessage withSources = reply;
    withSources.sources = { { IvraSourceKind::timeBlock, Json::uuidText(uuid(900)) },
        { IvraSourceKind::dailyReview, QStringLiteral("2025-02-28") },
        { IvraSourceKind::surface, QStringLiteral("dayPlan") } };
    repository->completeIvraTurn(first.conversationID, first.turnID, withSources);

    IvraMessage completedFirst = first;
    completedFirst.state = IvraMessageState::complete;
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)), (std::vector { completedFirst, withSources }));
    IvraConversation expected = conversation(1);
    expected.updatedAt = withSources.createdAt;
    EXPECT_EQ(repository->loadIvraConversations(), std::vector { expected });
    EXPECT_EQ(texts("SELECT ordinal || ':' || source_kind FROM ivra_message_sources ORDER BY ordinal"),
        (QStringList { "0:timeBlock", "1:dailyReview", "2:surface" }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM profiles"), 0) << "the Ivra tables have no profile";
    EXPECT_TRUE(repository->loadIvraMessages(uuid(77)).empty());
}

TEST_F(IvraSessionStorageTest, AFirstMessageThatIsNotTheConversationsOpeningUserTurnIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(IvraMessage&)> spoil;
    };
    const std::vector<Case> cases {
        { "ordinal 1", [](IvraMessage& m) { m.ordinal = 1; } },
        { "assistant role", [](IvraMessage& m) { m.role = IvraMessageRole::assistant; } },
        { "other conversation", [](IvraMessage& m) { m.conversationID = uuid(2); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IvraMessage first = userMessage(1, 1, 0);
        c.spoil(first);
        const auto error = expectPersistenceError([&] { repository->createIvraConversation(conversation(1), first); });
        EXPECT_EQ(error, PersistenceError::invalidMetadata("Ivra first turn does not match its conversation."));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_conversations"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_messages"), 0);
}

TEST_F(IvraSessionStorageTest, CreatingAStoredConversationAgainKeepsItsTitleAndTimes)
{
    startConversation();
    IvraConversation again = conversation(1, QStringLiteral("另一个标题"));
    again.createdAt = again.updatedAt = started.addDays(1);
    repository->createIvraConversation(again, userMessage(1, 99, 0));
    EXPECT_EQ(repository->loadIvraConversations(), std::vector { conversation(1) });
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)).size(), 1u);
}

TEST_F(IvraSessionStorageTest, AppendingMovesTheConversationAndRefusesAnAssistantMessage)
{
    const IvraMessage first = startConversation();
    const IvraMessage second = userMessage(1, 11, 1);
    repository->appendIvraUserMessage(second);
    EXPECT_EQ(storedConversation(uuid(1))->updatedAt, second.createdAt);
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)), (std::vector { first, second }));

    const auto error = expectPersistenceError([&] { repository->appendIvraUserMessage(answer(second, 1)); });
    EXPECT_EQ(error, PersistenceError::invalidMetadata("Ivra user turn requires a user message."));
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)).size(), 2u);
}

TEST_F(IvraSessionStorageTest, AppendingTheStoredMessageAgainIsANoOp)
{
    startConversation();
    const IvraMessage second = userMessage(1, 11, 1);
    repository->appendIvraUserMessage(second);
    repository->appendIvraUserMessage(userMessage(1, 12, 2));
    repository->markIvraTurnUnavailable(uuid(1), second.turnID, IvraTurnErrorCategory::cancelled);

    repository->appendIvraUserMessage(second);
    EXPECT_EQ(storedConversation(uuid(1))->updatedAt, userMessage(1, 12, 2).createdAt) << "not moved back";
    const auto messages = repository->loadIvraMessages(uuid(1));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].state, IvraMessageState::unavailable) << "its later state stays";
}

TEST_F(IvraSessionStorageTest, ADifferentMessageInATakenPlaceFailsAndStoresNothing)
{
    const IvraMessage first = startConversation();
    struct Case {
        const char* name;
        IvraMessage message;
    };
    IvraMessage sameTurn = userMessage(1, 20, 5);
    sameTurn.turnID = first.turnID;
    IvraMessage sameID = userMessage(1, 21, 6);
    sameID.id = first.id;
    const std::vector<Case> cases {
        { "taken ordinal", userMessage(1, 22, 0, QStringLiteral("另一个问题")) },
        { "taken turn and role", sameTurn },
        { "taken identifier", sameID },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = expectPersistenceError([&] { repository->appendIvraUserMessage(c.message); });
        EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
        EXPECT_EQ(repository->loadIvraMessages(uuid(1)), std::vector { first });
        EXPECT_EQ(storedConversation(uuid(1))->updatedAt, started);
    }
}

TEST_F(IvraSessionStorageTest, AMessageWithoutItsConversationIsRefusedByTheStorage)
{
    const auto error = expectPersistenceError([&] { repository->appendIvraUserMessage(userMessage(5, 1, 0)); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_messages"), 0);
}

TEST_F(IvraSessionStorageTest, PendingTurnsBecomeInterruptedAtStartAndARetryMakesThemPendingAgain)
{
    const IvraMessage first = startConversation(1);
    repository->completeIvraTurn(uuid(1), first.turnID, answer(first, 1));
    const IvraMessage failed = userMessage(1, 12, 2);
    repository->appendIvraUserMessage(failed);
    repository->markIvraTurnUnavailable(uuid(1), failed.turnID, IvraTurnErrorCategory::contractInvalid);
    const IvraMessage waiting = userMessage(1, 13, 3);
    repository->appendIvraUserMessage(waiting);
    const IvraMessage otherWaiting = startConversation(2);

    repository->recoverInterruptedIvraTurns();
    const auto states = [&](int n) {
        QStringList result;
        for (const auto& m : repository->loadIvraMessages(uuid(n)))
            result << Json::enumName(m.state) + "/"
                    + (m.errorCategory ? Json::enumName(*m.errorCategory) : QStringLiteral("-"));
        return result;
    };
    EXPECT_EQ(states(1),
        (QStringList { "complete/-", "complete/-", "unavailable/contractInvalid", "unavailable/interrupted" }));
    EXPECT_EQ(states(2), QStringList { "unavailable/interrupted" });

    repository->markIvraTurnPending(uuid(1), waiting.turnID);
    EXPECT_EQ(states(1).last(), "pending/-");
    repository->markIvraTurnPending(uuid(1), uuid(999)); // no such turn: nothing happens
    EXPECT_EQ(storedConversation(uuid(2))->updatedAt, started) << "marking never moves the conversation";
    (void)otherWaiting;
}

TEST_F(IvraSessionStorageTest, ASecondCompletionKeepsTheFirstAnswerAndItsSources)
{
    const IvraMessage first = startConversation();
    IvraMessage one = answer(first, 1, QStringLiteral("第一个回答"));
    one.sources = { { IvraSourceKind::todo, Json::uuidText(uuid(800)) } };
    repository->completeIvraTurn(uuid(1), first.turnID, one);
    repository->markIvraTurnUnavailable(uuid(1), first.turnID, IvraTurnErrorCategory::unknown);

    IvraMessage two = answer(first, 2, QStringLiteral("第二个回答"));
    two.createdAt = one.createdAt.addSecs(100);
    two.sources = { { IvraSourceKind::project, Json::uuidText(uuid(801)) } };
    repository->completeIvraTurn(uuid(1), first.turnID, two);

    const auto messages = repository->loadIvraMessages(uuid(1));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].state, IvraMessageState::complete);
    EXPECT_EQ(messages[0].errorCategory, std::nullopt);
    EXPECT_EQ(messages[1], one);
    EXPECT_EQ(storedConversation(uuid(1))->updatedAt, one.createdAt);
}

TEST_F(IvraSessionStorageTest, AnAnswerThatDoesNotMatchItsTurnIsRefusedAndTheTurnStaysPending)
{
    const IvraMessage first = startConversation();
    struct Case {
        const char* name;
        std::function<void(IvraMessage&)> spoil;
    };
    const std::vector<Case> cases {
        { "other turn", [](IvraMessage& m) { m.turnID = uuid(555); } },
        { "other conversation", [](IvraMessage& m) { m.conversationID = uuid(2); } },
        { "user role", [](IvraMessage& m) { m.role = IvraMessageRole::user; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IvraMessage reply = answer(first, 1);
        c.spoil(reply);
        const auto error = expectPersistenceError([&] { repository->completeIvraTurn(uuid(1), first.turnID, reply); });
        EXPECT_EQ(error, PersistenceError::invalidMetadata("Ivra assistant result does not match its turn."));
    }
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)), std::vector { first });
}

TEST_F(IvraSessionStorageTest, AnAnswerThatCannotBeStoredUndoesTheWholeCompletion)
{
    const IvraMessage first = startConversation();
    const IvraMessage second = userMessage(1, 11, 1);
    repository->appendIvraUserMessage(second);
    IvraMessage reply = answer(first, 1); // its ordinal 1 is taken by the second question
    reply.sources = { { IvraSourceKind::todo, QStringLiteral("x") } };

    const auto error = expectPersistenceError([&] { repository->completeIvraTurn(uuid(1), first.turnID, reply); });
    EXPECT_EQ(error, PersistenceError::sqlite("Ivra turn message was not persisted."));
    EXPECT_EQ(repository->loadIvraMessages(uuid(1)), (std::vector { first, second }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_message_sources"), 0);
}

TEST_F(IvraSessionStorageTest, RenamingTrimsAndRefusesABlankTitle)
{
    startConversation();
    const auto error = expectPersistenceError(
        [&] { repository->renameIvraConversation(uuid(1), QStringLiteral(" \n\t "), started.addSecs(9)); });
    EXPECT_EQ(error, PersistenceError::invalidMetadata("Ivra conversation title cannot be empty."));
    repository->renameIvraConversation(uuid(1), QStringLiteral("  新标题\n"), started.addSecs(9));
    EXPECT_EQ(storedConversation(uuid(1))->title, "新标题");
    EXPECT_EQ(storedConversation(uuid(1))->updatedAt, started.addSecs(9));
    repository->renameIvraConversation(uuid(42), QStringLiteral("无"), started); // unknown: nothing happens
}

TEST_F(IvraSessionStorageTest, DeletingCascadesToMessagesAndSourcesButNotReceipts)
{
    const IvraMessage first = startConversation(1);
    IvraMessage reply = answer(first, 1);
    reply.sources = { { IvraSourceKind::todo, QStringLiteral("k") } };
    repository->completeIvraTurn(uuid(1), first.turnID, reply);
    startConversation(2);
    startConversation(3);
    const IvraInvitationReceipt receipt { { QStringLiteral("dailyReview:2025-03-01") }, QStringLiteral("dailyReview"),
        IvraInvitationReceiptDisposition::presented, started };
    repository->saveIvraInvitationReceipt(receipt);

    repository->deleteIvraConversation(uuid(1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_messages WHERE conversation_id = ?", { Json::uuidText(uuid(1)) }), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_message_sources"), 0);
    EXPECT_EQ(repository->loadIvraConversations().size(), 2u);

    repository->clearIvraConversations();
    EXPECT_TRUE(repository->loadIvraConversations().empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ivra_messages"), 0);
    EXPECT_EQ(repository->loadIvraInvitationReceipts(), std::vector { receipt });

    startConversation(4);
    repository->clearAllIvraData();
    EXPECT_TRUE(repository->loadIvraConversations().empty());
    EXPECT_TRUE(repository->loadIvraInvitationReceipts().empty());
}

TEST_F(IvraSessionStorageTest, ConversationsLoadNewestFirstThenByIdentifierAndSkipUnreadableRows)
{
    startConversation(3);
    startConversation(1);
    startConversation(2);
    repository->renameIvraConversation(uuid(2), QStringLiteral("最新"), started.addSecs(30));
    auto db = raw();
    db->execute(QStringLiteral("INSERT INTO ivra_conversations VALUES (?, 'week', NULL, 't', 1, 99999999999)"),
        { Json::uuidText(uuid(7)) });
    db->execute(QStringLiteral("INSERT INTO ivra_conversations VALUES (?, 'project', 'abc', 't', 1, 99999999999)"),
        { Json::uuidText(uuid(8)) });
    db->execute(QStringLiteral("INSERT INTO ivra_conversations VALUES ('not-a-uuid', 'free', NULL, 't', 1, 99999999999)"));

    QStringList order;
    for (const auto& c : repository->loadIvraConversations())
        order << Json::uuidText(c.id).right(1);
    EXPECT_EQ(order, (QStringList { "2", "1", "3" }));
}

TEST_F(IvraSessionStorageTest, UnknownStoredValuesReadAsNoneOrAreLeftOut)
{
    const IvraMessage first = startConversation();
    repository->completeIvraTurn(uuid(1), first.turnID, answer(first, 1));
    auto db = raw();
    db->execute(QStringLiteral("UPDATE ivra_messages SET error_category = 'timeout' WHERE role = 'user'"));
    db->execute(QStringLiteral("INSERT INTO ivra_message_sources VALUES (?, 0, 'calendar', 'k')"),
        { Json::uuidText(uuid(301)) });
    db->execute(QStringLiteral("INSERT INTO ivra_message_sources VALUES (?, 1, 'todo', 'kept')"),
        { Json::uuidText(uuid(301)) });

    const auto messages = repository->loadIvraMessages(uuid(1));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].errorCategory, std::nullopt);
    EXPECT_EQ(messages[1].sources, (std::vector<IvraMessageSource> { { IvraSourceKind::todo, "kept" } }));
}

TEST_F(IvraSessionStorageTest, AReceiptIsKeptOncePerEventKeyOldestFirst)
{
    const IvraEventKey key { QStringLiteral("dailyReview:2025-03-01") };
    repository->saveIvraInvitationReceipt(
        { key, QStringLiteral("dailyReview"), IvraInvitationReceiptDisposition::presented, started.addSecs(10) });
    const IvraInvitationReceipt older { { QStringLiteral("weekPlan:2025-02-24") }, QStringLiteral("weekPlan"),
        IvraInvitationReceiptDisposition::openedSource, started.addSecs(5) };
    repository->saveIvraInvitationReceipt(older);
    const IvraInvitationReceipt second { key, QStringLiteral("review"), IvraInvitationReceiptDisposition::dismissed,
        started.addSecs(20) };
    repository->saveIvraInvitationReceipt(second);
    raw()->execute(QStringLiteral("INSERT INTO ivra_invitation_receipts VALUES ('x', 'x', 'ignored', 1)"));

    EXPECT_EQ(repository->loadIvraInvitationReceipts(), (std::vector { older, second }));
}

TEST_F(IvraSessionStorageTest, AReadOnlyRepositoryRefusesEveryWriteAndStillLoads)
{
    const IvraMessage first = startConversation();
    auto readOnly = openReadOnly();
    const QString refusal = QStringLiteral("Read-only repository cannot save Ivra data.");
    struct Case {
        const char* name;
        std::function<void()> call;
        QString message;
    };
    const std::vector<Case> cases {
        { "create", [&] { readOnly->createIvraConversation(conversation(2), userMessage(2, 1, 0)); }, refusal },
        { "append", [&] { readOnly->appendIvraUserMessage(userMessage(1, 5, 1)); }, refusal },
        { "recover", [&] { readOnly->recoverInterruptedIvraTurns(); },
            QStringLiteral("Read-only repository cannot recover Ivra turns.") },
        { "pending", [&] { readOnly->markIvraTurnPending(uuid(1), first.turnID); }, refusal },
        { "complete", [&] { readOnly->completeIvraTurn(uuid(1), first.turnID, answer(first, 1)); }, refusal },
        { "unavailable",
            [&] { readOnly->markIvraTurnUnavailable(uuid(1), first.turnID, IvraTurnErrorCategory::unknown); },
            refusal },
        { "rename", [&] { readOnly->renameIvraConversation(uuid(1), QStringLiteral("t"), started); }, refusal },
        { "delete", [&] { readOnly->deleteIvraConversation(uuid(1)); }, refusal },
        { "clear", [&] { readOnly->clearIvraConversations(); }, refusal },
        { "receipt",
            [&] {
                readOnly->saveIvraInvitationReceipt(
                    { { QStringLiteral("k") }, QStringLiteral("k"), IvraInvitationReceiptDisposition::invoked, started });
            },
            refusal },
        { "clear all", [&] { readOnly->clearAllIvraData(); }, refusal },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expectPersistenceError(c.call), PersistenceError::sqlite(c.message));
    }
    EXPECT_EQ(readOnly->loadIvraMessages(uuid(1)), std::vector { first });
    EXPECT_EQ(readOnly->loadIvraConversations(), std::vector { conversation(1) });
}

} // namespace

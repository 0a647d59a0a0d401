#include "core/agent/CodexCompletionQueue.h"

#include <gtest/gtest.h>

namespace {

using Kind = CodexCompletionEvent::Kind;

const QDateTime now = QDateTime::fromMSecsSinceEpoch(1797000000000, Qt::UTC);

QUuid id(int n) { return QUuid(static_cast<uint>(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

// Thread A..Z by number; turns by number; a fresh occurrence where the kind carries one.
CodexCompletionEvent event(Kind kind, int threadNumber, std::optional<int> turnNumber, int occurrence = 0)
{
    CodexCompletionEvent e;
    e.threadID = id(threadNumber);
    if (turnNumber)
        e.turnID = id(1000 + *turnNumber);
    e.kind = kind;
    e.receivedAt = now;
    if (kind == Kind::permission || kind == Kind::ended)
        e.occurrenceID = id(5000 + occurrence);
    if (kind == Kind::submitted)
        e.request = QStringLiteral("prompt %1").arg(turnNumber.value_or(0));
    return e;
}

std::vector<Kind> kinds(const CodexCompletionQueue& queue)
{
    std::vector<Kind> result;
    for (const CodexCompletionEvent& e : queue.pending)
        result.push_back(e.kind);
    return result;
}

} // namespace

TEST(CodexCompletionQueueTest, RepeatsStaleEventsAndFinishedTurnsAreRefused)
{
    CodexCompletionQueue queue;
    EXPECT_TRUE(queue.receive(event(Kind::completion, 1, 1), now));
    EXPECT_FALSE(queue.receive(event(Kind::completion, 1, 1), now)) << "same completion twice";

    EXPECT_TRUE(queue.receive(event(Kind::interrupted, 2, 1), now));
    EXPECT_FALSE(queue.receive(event(Kind::completion, 2, 1), now))
        << "completion after the turn's interruption";
    EXPECT_FALSE(queue.receive(event(Kind::permission, 1, 1, 1), now))
        << "permission after the turn's completion";

    CodexCompletionEvent stale = event(Kind::completion, 3, 1);
    stale.receivedAt = now.addSecs(-31);
    EXPECT_FALSE(queue.receive(stale, now));
    EXPECT_TRUE(std::find(queue.seen.begin(), queue.seen.end(), stale.id()) == queue.seen.end())
        << "a stale event is not remembered";
    stale.receivedAt = now;
    EXPECT_TRUE(queue.receive(stale, now));
}

TEST(CodexCompletionQueueTest, PromptTextTravelsToTheTurnsReminders)
{
    CodexCompletionQueue queue;
    ASSERT_TRUE(queue.receive(event(Kind::submitted, 1, 1), now));
    ASSERT_TRUE(queue.receive(event(Kind::permission, 1, 1, 1), now));
    ASSERT_EQ(queue.pending.size(), 1u);
    EXPECT_EQ(queue.pending.front().kind, Kind::permission);
    EXPECT_EQ(queue.pending.front().request, QStringLiteral("prompt 1"));

    ASSERT_TRUE(queue.receive(event(Kind::completion, 1, 1), now));
    ASSERT_EQ(queue.pending.size(), 1u) << "the completion replaces the thread's approval request";
    EXPECT_EQ(queue.pending.front().kind, Kind::completion);
    EXPECT_EQ(queue.pending.front().request, QStringLiteral("prompt 1"));
    EXPECT_TRUE(queue.prompts.empty()) << "the turn is over";
}

TEST(CodexCompletionQueueTest, ANewPromptWithdrawsAndFinishesTheEarlierTurn)
{
    CodexCompletionQueue queue;
    ASSERT_TRUE(queue.receive(event(Kind::permission, 1, 1, 1), now));
    ASSERT_TRUE(queue.receive(event(Kind::submitted, 1, 2), now));
    EXPECT_TRUE(queue.pending.empty());
    EXPECT_FALSE(queue.receive(event(Kind::completion, 1, 1), now))
        << "a late completion of the superseded turn";

    ASSERT_TRUE(queue.receive(event(Kind::completion, 2, 1), now));
    ASSERT_TRUE(queue.receive(event(Kind::submitted, 2, 2), now));
    EXPECT_TRUE(queue.pending.empty());

    ASSERT_TRUE(queue.receive(event(Kind::submitted, 3, 1), now));
    ASSERT_TRUE(queue.receive(event(Kind::permission, 3, 1, 2), now));
    ASSERT_TRUE(queue.receive(event(Kind::ended, 3, std::nullopt, 3), now));
    EXPECT_TRUE(queue.pending.empty());
    EXPECT_TRUE(std::none_of(queue.prompts.begin(), queue.prompts.end(),
        [](const CodexCompletionEvent& p) { return p.threadID == id(3); }));
}

TEST(CodexCompletionQueueTest, OrderIsPermissionsNewestFirstThenCompletionsOldestFirst)
{
    CodexCompletionQueue queue;
    queue.receive(event(Kind::completion, 1, 1), now);
    queue.receive(event(Kind::permission, 2, 1, 1), now);
    queue.receive(event(Kind::completion, 3, 1), now);
    queue.receive(event(Kind::permission, 4, 1, 2), now);
    std::vector<QUuid> threads;
    for (const CodexCompletionEvent& e : queue.pending)
        threads.push_back(e.threadID);
    EXPECT_EQ(threads, (std::vector { id(4), id(2), id(1), id(3) }));

    // Two requests of one turn: both accepted, the second replaces the first at the front.
    EXPECT_TRUE(queue.receive(event(Kind::permission, 2, 1, 9), now));
    EXPECT_EQ(queue.pending.front().occurrenceID, id(5009));
    EXPECT_EQ(queue.pending.size(), 4u);
}

TEST(CodexCompletionQueueTest, AFullQueueDropsTheLastCompletionOrTheLastEvent)
{
    CodexCompletionQueue permissions;
    for (int t = 1; t <= 20; ++t)
        ASSERT_TRUE(permissions.receive(event(Kind::permission, t, 1, t), now));
    EXPECT_TRUE(permissions.receive(event(Kind::completion, 50, 1), now)) << "accepted";
    EXPECT_EQ(permissions.pending.size(), 20u);
    EXPECT_EQ(kinds(permissions), std::vector<Kind>(20, Kind::permission)) << "but not inserted";
    const QUuid lastThread = permissions.pending.back().threadID;
    ASSERT_TRUE(permissions.receive(event(Kind::permission, 51, 1, 51), now));
    EXPECT_EQ(permissions.pending.front().threadID, id(51));
    EXPECT_NE(permissions.pending.back().threadID, lastThread);

    CodexCompletionQueue mixed;
    for (int t = 1; t <= 18; ++t)
        mixed.receive(event(Kind::completion, t, 1), now);
    mixed.receive(event(Kind::permission, 19, 1, 1), now);
    mixed.receive(event(Kind::permission, 20, 1, 2), now);
    ASSERT_TRUE(mixed.receive(event(Kind::completion, 21, 1), now));
    EXPECT_EQ(mixed.pending.size(), 20u);
    EXPECT_EQ(mixed.pending.back().threadID, id(21));
    EXPECT_TRUE(std::none_of(mixed.pending.begin(), mixed.pending.end(), [](const CodexCompletionEvent& e) {
        return e.threadID == id(18);
    })) << "the last completion made room";
}

TEST(CodexCompletionQueueTest, MemoryBounds)
{
    CodexCompletionQueue queue;
    for (int t = 1; t <= 21; ++t)
        queue.receive(event(Kind::submitted, t, 1), now);
    EXPECT_EQ(queue.prompts.size(), 20u);
    EXPECT_EQ(queue.prompts.front().threadID, id(2));

    CodexCompletionQueue identities;
    for (int t = 1; t <= 257; ++t)
        identities.receive(event(Kind::interrupted, t, 1), now);
    EXPECT_EQ(identities.seen.size(), 256u);
    EXPECT_EQ(identities.seen.front(), event(Kind::interrupted, 2, 1).id());
    EXPECT_EQ(identities.finishedTurns.size(), 256u);
}

TEST(CodexCompletionQueueTest, DismissTouchesOnlyTheHeadAndCompletionsGoOnExpiry)
{
    CodexCompletionQueue queue;
    queue.receive(event(Kind::completion, 1, 1), now);
    queue.receive(event(Kind::permission, 2, 1, 1), now);
    queue.receive(event(Kind::permission, 3, 1, 2), now);
    // pending: permission 3, permission 2, completion 1
    queue.dismiss(queue.pending[1].id());
    EXPECT_EQ(queue.pending.size(), 3u);
    CodexCompletionQueue expired = queue;
    expired.dismissCompletions();
    EXPECT_EQ(kinds(expired), (std::vector { Kind::permission, Kind::permission }));
    EXPECT_EQ(expired.pending.front().threadID, id(3));
    queue.dismiss(queue.pending.front().id());
    EXPECT_EQ(queue.pending.front().threadID, id(2));
}

#include "app/online/suggestions/OnlineSuggestionRules.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using Error = OnlineTimeBlockSuggestionError;
using Category = TimeBlockSuggestionFailureCategory;

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute, second), QTimeZone::utc());
}

TEST(OnlineSuggestionRules, FailureMapping)
{
    struct Case {
        Error error;
        Category category;
        bool retried;
        const char* reason;
    };
    const Case cases[] {
        { Error::http(503), Category::unavailable, true, "online_ai_http_503" },
        { Error::http(408), Category::unavailable, true, "online_ai_http_408" },
        { Error::http(425), Category::unavailable, true, "online_ai_http_425" },
        { Error::http(429), Category::unavailable, true, "online_ai_http_429" },
        { Error::http(400), Category::unavailable, false, "online_ai_http_400" },
        { Error::http(302), Category::unavailable, false, "online_ai_http_302" },
        { Error::withReason(Error::Kind::requestFailed, QStringLiteral("TimeoutError")), Category::unavailable, true,
            "online_ai_request_failed_TimeoutError" },
        { Error::withReason(Error::Kind::invalidResponse, QStringLiteral("decode_failed")), Category::unavailable, false,
            "online_ai_invalid_response_decode_failed" },
        { Error::of(Error::Kind::notConfigured), Category::unavailable, false, "online_ai_not_configured" },
        { Error::of(Error::Kind::credentialUnavailable), Category::unavailable, false, "online_ai_credential_unavailable" },
        { Error::of(Error::Kind::invalidEndpoint), Category::unavailable, false, "online_ai_invalid_endpoint" },
        { Error::of(Error::Kind::insufficientEvidence), Category::insufficientEvidence, false,
            "online_ai_insufficient_specific_evidence" },
        { Error::withReason(Error::Kind::contentRejected, QStringLiteral("policy")), Category::contentRejected, false,
            "online_ai_content_rejected_policy" },
        { Error::withReason(Error::Kind::noSuggestion, QStringLiteral("empty")), Category::contentRejected, false,
            "online_ai_no_suggestion_empty" },
        { Error::of(Error::Kind::cancelled), Category::unavailable, false, "online_ai_cancelled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto f = OnlineSuggestionRules::failure(c.error);
        EXPECT_EQ(f.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(f.category, c.category);
        EXPECT_EQ(f.shouldRetryAutomatically, c.retried);
    }
    const auto foreign = OnlineSuggestionRules::foreignFailure(QStringLiteral("bad_alloc"));
    EXPECT_EQ(foreign.reason, QStringLiteral("online_ai_request_failed_bad_alloc"));
    EXPECT_TRUE(foreign.shouldRetryAutomatically);
}

TEST(OnlineSuggestionRules, AutomaticDelays)
{
    TimeBlock b;
    b.endAt = at(10, 0);
    EXPECT_DOUBLE_EQ(OnlineSuggestionRules::automaticDelay(b, at(10, 0, 30), false, 75), 45);
    EXPECT_DOUBLE_EQ(OnlineSuggestionRules::automaticDelay(b, at(10, 10), false, 75), 0);
    EXPECT_DOUBLE_EQ(OnlineSuggestionRules::automaticDelay(b, at(10, 10), true, 75), 75);
}

TEST(OnlineSuggestionRules, TheAnswerCarriesTheBlocksCurrentProject)
{
    TimeBlockSuggestion answer;
    answer.proposedThemeName = QStringLiteral("Other");
    answer.proposedDescription = QStringLiteral("整理");
    TimeBlock b;
    EXPECT_FALSE(OnlineSuggestionRules::applyingProjectAffinity(answer, b).proposedThemeName.has_value());
    b.theme = Theme { QUuid::createUuid(), QStringLiteral("Alpha"), ThemeColorToken::focus, false };
    const auto shaped = OnlineSuggestionRules::applyingProjectAffinity(answer, b);
    EXPECT_EQ(shaped.proposedThemeName, QStringLiteral("Alpha"));
    EXPECT_EQ(shaped.proposedDescription, QStringLiteral("整理"));
}

TEST(OnlineSuggestionRules, AManualAnswerFitsARecordingBlockThatGrewButNotOneThatChanged)
{
    TimeBlockSuggestionPayload sent;
    sent.blockId = QUuid::createUuid();
    sent.startAt = at(9, 0);
    sent.localTitle = QStringLiteral("Editor");
    sent.localLabel = TimeBlockLabel::coding;
    sent.state = TimeBlockState::recording;
    struct Case {
        const char* name;
        std::function<void(TimeBlockSuggestionPayload&)> change;
        bool matches;
    };
    const Case cases[] {
        { "grew", [](TimeBlockSuggestionPayload& p) { p.duration = 900; p.evidence.push_back({}); }, true },
        { "closed", [](TimeBlockSuggestionPayload& p) { p.endAt = at(9, 30); }, false },
        { "renamed", [](TimeBlockSuggestionPayload& p) { p.localTitle = QStringLiteral("x"); }, false },
        { "relabelled", [](TimeBlockSuggestionPayload& p) { p.localLabel = TimeBlockLabel::writing; }, false },
        { "project", [](TimeBlockSuggestionPayload& p) { p.localThemeName = QStringLiteral("Alpha"); }, false },
        { "moved", [](TimeBlockSuggestionPayload& p) { p.startAt = at(9, 1); }, false },
        { "no longer recording", [](TimeBlockSuggestionPayload& p) { p.state = TimeBlockState::confirmed; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto current = sent;
        c.change(current);
        EXPECT_EQ(OnlineSuggestionRules::subjectMatches(current, QStringLiteral("h2"), sent, QStringLiteral("h1")), c.matches);
    }
    auto finished = sent;
    finished.endAt = at(9, 30);
    EXPECT_TRUE(OnlineSuggestionRules::subjectMatches(finished, QStringLiteral("h1"), finished, QStringLiteral("h1")));
    EXPECT_FALSE(OnlineSuggestionRules::subjectMatches(finished, QStringLiteral("h2"), finished, QStringLiteral("h1")));
}

TEST(OnlineSuggestionRules, BatchBookkeepingCountsEachBlockOnceAndOnlyForItsBatch)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    TimeBlockDescriptionBatchState batch { QUuid::createUuid(), { a, b }, {}, 0, 0 };
    auto state = OnlineSuggestionRules::completing(batch, batch.id, a, true);
    state = OnlineSuggestionRules::completing(state, batch.id, a, false); // a second completion
    state = OnlineSuggestionRules::completing(state, QUuid::createUuid(), b, false); // another batch
    state = OnlineSuggestionRules::completing(state, std::nullopt, b, false);
    state = OnlineSuggestionRules::completing(state, batch.id, QUuid::createUuid(), false); // not in it
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->completedBlockIDs, std::set<QUuid> { a });
    EXPECT_EQ(state->successCount, 1);
    EXPECT_EQ(state->failureCount, 0);
    state = OnlineSuggestionRules::completing(state, batch.id, b, false);
    EXPECT_EQ(state->completedBlockIDs.size(), 2U);
    EXPECT_EQ(state->failureCount, 1);
    EXPECT_FALSE(OnlineSuggestionRules::completing(std::nullopt, batch.id, a, true).has_value());
}

} // namespace

#include "app/account/OnlineAIAccountAuthorization.h"

#include <gtest/gtest.h>

namespace {

class FixedTokenSource : public AccountAccessTokenProviding {
public:
    explicit FixedTokenSource(AccountResult<QString> answer)
        : m_answer(std::move(answer))
    {
    }
    void accessToken(AccountCallback<QString> done) override { done(m_answer); }

private:
    AccountResult<QString> m_answer;
};

TEST(OnlineAIAccountAuthorization, TheAccountsTokenWinsUnlessItIsBlank)
{
    struct Case {
        const char* name;
        std::optional<QString> staticToken;
        std::optional<AccountResult<QString>> source;
        std::optional<QString> expected;
        std::optional<AccountAccessTokenError> error;
    };
    const Case cases[] = {
        { "static only", QStringLiteral("  st\n"), std::nullopt, QStringLiteral("st"), std::nullopt },
        { "blank static", QStringLiteral(" \n "), std::nullopt, std::nullopt, std::nullopt },
        { "nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "account trimmed", QStringLiteral("st"), AccountResult<QString>(QStringLiteral(" acc\t")),
            QStringLiteral("acc"), std::nullopt },
        { "blank account", QStringLiteral(" st "), AccountResult<QString>(QStringLiteral("  ")),
            QStringLiteral("st"), std::nullopt },
        { "account fails", QStringLiteral("st"), AccountResult<QString>(AccountAccessTokenError::unavailable),
            std::nullopt, AccountAccessTokenError::unavailable },
        { "refresh fails", std::nullopt, AccountResult<QString>(AccountAccessTokenError::refreshFailed),
            std::nullopt, AccountAccessTokenError::refreshFailed },
    };
    for (const Case& c : cases) {
        std::optional<FixedTokenSource> source;
        if (c.source)
            source.emplace(*c.source);
        std::optional<AccountResult<std::optional<QString>>> result;
        OnlineAIAccountAuthorization::bearerToken(c.staticToken, source ? &*source : nullptr,
            [&](AccountResult<std::optional<QString>> r) { result = r; });
        ASSERT_TRUE(result) << c.name;
        if (c.error) {
            ASSERT_FALSE(result->hasValue()) << c.name;
            EXPECT_EQ(*accountErrorAs<AccountAccessTokenError>(result->error()), *c.error) << c.name;
        } else {
            ASSERT_TRUE(result->hasValue()) << c.name;
            EXPECT_EQ(result->value(), c.expected) << c.name;
        }
    }
}

} // namespace

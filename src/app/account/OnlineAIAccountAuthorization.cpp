#include "app/account/OnlineAIAccountAuthorization.h"

namespace OnlineAIAccountAuthorization {

std::optional<QString> normalized(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void bearerToken(const std::optional<QString>& staticToken, AccountAccessTokenProviding* accountTokenProvider,
    AccountCallback<std::optional<QString>> done)
{
    if (!accountTokenProvider) {
        done(normalized(staticToken));
        return;
    }
    accountTokenProvider->accessToken([staticToken, done = std::move(done)](AccountResult<QString> token) {
        if (!token) {
            done(token.error());
            return;
        }
        const QString trimmed = token->trimmed();
        if (!trimmed.isEmpty())
            done(std::optional<QString>(trimmed));
        else
            done(normalized(staticToken));
    });
}

} // namespace OnlineAIAccountAuthorization

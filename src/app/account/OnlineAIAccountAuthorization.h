#pragma once

#include "app/account/AccountServices.h"

#include <optional>

// Which bearer token an online AI request carries: the account's access token when the
// client has a token source and it yields a non-blank token, else the configuration's
// static token. A failure of the token source reaches the caller unchanged.
namespace OnlineAIAccountAuthorization {

void bearerToken(const std::optional<QString>& staticToken, AccountAccessTokenProviding* accountTokenProvider,
    AccountCallback<std::optional<QString>> done);

// Trimmed of white space and new lines; none when nothing is left.
std::optional<QString> normalized(const std::optional<QString>& text);

} // namespace OnlineAIAccountAuthorization

#pragma once

#include "app/online/OnlineClients.h"

#include <QString>
#include <QUrl>

#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

// Where every online AI client sends its requests and with which static token: read from the
// given environment and the first usable configuration file of key=value lines, else the
// public host this build was configured with. Nothing here fails or logs; whatever cannot be
// read is skipped.
namespace OnlineAIConfiguration {

using Environment = std::map<QString, QString>;

// The configuration and where it came from: only the built-in public endpoint may carry the
// signed-in account's token (any local user may listen on a loopback or file-given endpoint).
struct Resolved {
    OnlineClientConfiguration configuration;
    bool builtInPublicEndpoint = false;

    friend bool operator==(const Resolved&, const Resolved&) = default;
};

inline constexpr double descriptionTimeout = 150;
inline const QString suggestionPath = QStringLiteral("/v1/time-block-suggestions");

Environment processEnvironment();

// None when no endpoint can be formed from the environment or the file.
std::optional<OnlineClientConfiguration> localConfiguration(const Environment& environment);
// The local configuration, else the public endpoint without a token; none when neither exists
// (a build without a public host and nothing configured locally).
std::optional<Resolved> resolve(const Environment& environment, const QString& publicHost);
// The host this build was configured with; empty when none.
QString builtInPublicHost();
// https://<host>/v1/time-block-suggestions; none for an empty or unusable host.
std::optional<QUrl> publicEndpointURL(const QString& host);
// Whether a request to `endpoint` may carry the account's token.
bool mayCarryAccountToken(const Resolved& resolved, const QString& publicHost);

std::optional<QUrl> endpointURL(const std::optional<QString>& candidate, bool hasToken);
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates);
std::map<QString, QString> parseEnv(const QString& text);
// Without the single or double quotes at either end.
QString stripQuotes(QString text);

struct FileValues {
    std::map<QString, QString> values;
    // Whether a token in the file may be used: the user owns it and no one else can read it.
    bool private_ = false;
};
FileValues configurationFileValues(const Environment& environment);
// The candidate configuration files, in the order tried.
std::vector<QString> configurationFileCandidates(const Environment& environment);
// The trimmed content of a token file the user owns and no one else can read; none otherwise.
std::optional<QString> tokenFromFile(const std::optional<QString>& path, const Environment& environment);

} // namespace OnlineAIConfiguration

// Typed failures of an online description exchange; `code()` is the text the store records.
struct OnlineTimeBlockSuggestionError {
    enum class Kind {
        httpStatus,
        contentRejected,
        noSuggestion,
        invalidResponse,
        requestFailed,
        notConfigured,
        credentialUnavailable,
        invalidEndpoint,
        insufficientEvidence,
        cancelled, // the caller gave up; never recorded as a failure
    };

    Kind kind = Kind::notConfigured;
    int status = 0; // httpStatus only
    QString reason; // contentRejected, noSuggestion, invalidResponse, requestFailed

    static OnlineTimeBlockSuggestionError http(int status) { return { Kind::httpStatus, status, {} }; }
    static OnlineTimeBlockSuggestionError withReason(Kind kind, QString reason)
    {
        return { kind, 0, std::move(reason) };
    }
    static OnlineTimeBlockSuggestionError of(Kind kind) { return { kind, 0, {} }; }

    QString code() const;
    // HTTP 408, 425, 429, 500 to 599 and transport failures.
    bool isRetryable() const;

    friend bool operator==(const OnlineTimeBlockSuggestionError&, const OnlineTimeBlockSuggestionError&)
        = default;
};

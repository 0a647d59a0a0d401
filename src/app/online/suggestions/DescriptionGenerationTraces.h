#pragma once

#include "app/online/suggestions/OnlineTimeBlockDescriptionExchange.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <stdexcept>
#include <vector>

// The diagnostic record of one description request: what was sent, what came back, what
// was shown and what became of it. Kept only while provider diagnostics are on.
struct DescriptionGenerationTrace {
    enum class Outcome {
        pending,
        noSuggestion,
        acceptedUnchanged,
        acceptedAfterEdit,
        rejected,
        regenerated,
        invalidatedByBoundaryEdit,
    };
    // One attempt of the service at a model provider, as the answer reported it.
    using ProviderAttempt = OnlineTimeBlockDescriptionResponse::Attempt;

    QUuid traceId;
    QUuid requestId;
    QUuid blockId;
    QString payloadHash;
    QDateTime generatedAt;
    QJsonObject request; // the request exactly as sent
    std::optional<QString> routeVersion;
    std::optional<QString> promptVersion;
    std::optional<QString> provider;
    std::optional<QString> modelVersion;
    std::vector<ProviderAttempt> providerAttempts;
    std::optional<QString> parsedDescription;
    std::optional<QString> presentedDescription;
    Outcome outcome = Outcome::pending;
    std::optional<QString> finalDescription;
    std::optional<QDateTime> actionAt;
    std::optional<QString> failureReason;

    friend bool operator==(const DescriptionGenerationTrace&, const DescriptionGenerationTrace&) = default;

    static DescriptionGenerationTrace of(const OnlineTimeBlockDescriptionResponse& response,
        const OnlineTimeBlockDescriptionRequest& request, const QUuid& blockId, const QString& payloadHash,
        const QUuid& requestId);
    // Sorted keys, dates in whole seconds, absent values left out.
    QJsonObject toJson() const;
    // Throws std::runtime_error without a required key, with an unknown outcome or a bad date.
    static DescriptionGenerationTrace fromJson(const QJsonObject& object);
};

// One pretty-printed JSON file per request ("<REQUEST-ID>.json") in a private folder; files
// are replaced atomically and never deleted. Every failure is thrown; an update of a request
// without a file does nothing.
class DescriptionGenerationTraceStore {
public:
    // Empty: "<data folder>/DescriptionGenerationTraces". Nothing is created here.
    explicit DescriptionGenerationTraceStore(QString directory = {});

    const QString& directory() const { return m_directory; }
    QString fileOf(const QUuid& requestId) const;

    void record(const DescriptionGenerationTrace& trace) const;
    void recordAccepted(const QUuid& requestId, const QString& finalDescription, const QDateTime& at) const;
    void recordOutcome(const QUuid& requestId, DescriptionGenerationTrace::Outcome outcome, const QDateTime& at) const;

private:
    std::optional<DescriptionGenerationTrace> read(const QUuid& requestId) const;
    QString m_directory;
};

template <>
struct Json::EnumNames<DescriptionGenerationTrace::Outcome> {
    static constexpr std::array entries {
        std::pair { DescriptionGenerationTrace::Outcome::pending, "pending" },
        std::pair { DescriptionGenerationTrace::Outcome::noSuggestion, "noSuggestion" },
        std::pair { DescriptionGenerationTrace::Outcome::acceptedUnchanged, "acceptedUnchanged" },
        std::pair { DescriptionGenerationTrace::Outcome::acceptedAfterEdit, "acceptedAfterEdit" },
        std::pair { DescriptionGenerationTrace::Outcome::rejected, "rejected" },
        std::pair { DescriptionGenerationTrace::Outcome::regenerated, "regenerated" },
        std::pair { DescriptionGenerationTrace::Outcome::invalidatedByBoundaryEdit, "invalidatedByBoundaryEdit" },
    };
};

#pragma once

#include "core/OnlineProjectRecommendation.h"
#include "core/TimeBlockLabel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

// Stored settlement state of a suggestion; stored by case name.
enum class TimeBlockSuggestionStatus { pending, accepted, rejected, autoAccepted };

template <>
struct Json::EnumNames<TimeBlockSuggestionStatus> {
    static constexpr std::array entries {
        std::pair { TimeBlockSuggestionStatus::pending, "pending" },
        std::pair { TimeBlockSuggestionStatus::accepted, "accepted" },
        std::pair { TimeBlockSuggestionStatus::rejected, "rejected" },
        std::pair { TimeBlockSuggestionStatus::autoAccepted, "autoAccepted" },
    };
};

// Who made a suggestion; stored by case name.
enum class TimeBlockSuggestionSource { localRule, onlineAI };

template <>
struct Json::EnumNames<TimeBlockSuggestionSource> {
    static constexpr std::array entries {
        std::pair { TimeBlockSuggestionSource::localRule, "localRule" },
        std::pair { TimeBlockSuggestionSource::onlineAI, "onlineAI" },
    };
};

// A proposal for how to name, describe, label and place one block, kept on the block with
// its lifetime and the provenance of an online answer.
struct TimeBlockSuggestion {
    QUuid id;
    QDateTime createdAt;
    QDateTime expiresAt; // from here on a still pending proposal counts as accepted
    TimeBlockSuggestionStatus status = TimeBlockSuggestionStatus::pending;
    TimeBlockSuggestionSource source = TimeBlockSuggestionSource::onlineAI;
    QString proposedTitle;
    QString proposedDescription;
    TimeBlockLabel proposedLabel = TimeBlockLabel::unclear;
    std::optional<QString> proposedThemeName;
    std::vector<QString> evidenceSummary;
    std::optional<QString> payloadHash; // "sha256:<hex>" of the outbound payload answered
    std::optional<QString> requestId;
    std::optional<QString> routeVersion;
    std::optional<QString> modelVersion;
    std::optional<QString> fallbackReason;
    std::optional<QString> generatedBy;
    std::optional<OnlineProjectRecommendation> onlineProjectRecommendation;

    friend bool operator==(const TimeBlockSuggestion&, const TimeBlockSuggestion&) = default;

    // The effective state at `now`: a pending proposal reads as autoAccepted from
    // expiresAt on. The stored status is left as it is; whoever settles it writes it.
    TimeBlockSuggestionStatus statusAt(const QDateTime& now) const;

    QJsonObject toJson() const;
    static TimeBlockSuggestion fromJson(const Json::Reader& r);
};

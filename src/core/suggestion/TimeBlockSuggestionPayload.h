#pragma once

#include "core/Evidence.h"
#include "core/Json.h"
#include "core/TimeBlockLabel.h"
#include "core/TimeBlockState.h"
#include "core/suggestion/TimeBlockSemanticContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The one description of a block prepared for the online description service. Its coded
// form is not what leaves the machine: the wire request and the hash input are derived
// from it field by field.
struct TimeBlockSuggestionPayload {
    // One outbound evidence line; optional fields are left out of the JSON when absent.
    struct EvidenceSummary {
        EvidenceKind kind = EvidenceKind::app;
        QString title;
        std::optional<QString> detail;
        std::optional<double> duration; // seconds
        std::optional<QString> appBundleId;
        std::optional<QString> urlDomain;
        std::optional<std::int64_t> sampleCount;

        friend bool operator==(const EvidenceSummary&, const EvidenceSummary&) = default;
        QJsonObject toJson() const;
        static EvidenceSummary fromJson(const Json::Reader& r);
    };

    struct OutboundPrivacyRule {
        enum class Action { doNotRecord, noTitle, domainOnly };

        QString target; // as the user typed it
        Action action = Action::doNotRecord;

        friend bool operator==(const OutboundPrivacyRule&, const OutboundPrivacyRule&) = default;
        QJsonObject toJson() const;
        static OutboundPrivacyRule fromJson(const Json::Reader& r);
    };

    QUuid blockId;
    QDateTime startAt;
    std::optional<QDateTime> endAt;
    QString localTitle;
    TimeBlockLabel localLabel = TimeBlockLabel::unclear;
    std::optional<QString> localThemeName;
    double duration = 1.0; // seconds, never below 1.0
    TimeBlockState state = TimeBlockState::needsConfirmation;
    std::vector<EvidenceSummary> evidence;
    std::vector<TimeBlockLabel> availableLabels { selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end() };
    std::vector<QString> availableThemeNames;
    TimeBlockSemanticContext semanticContext;
    std::vector<OutboundPrivacyRule> outboundPrivacyRules;

    friend bool operator==(const TimeBlockSuggestionPayload&, const TimeBlockSuggestionPayload&) = default;
    QJsonObject toJson() const;
    // "endAt" and "localThemeName" may be missing; every other key is required.
    static TimeBlockSuggestionPayload fromJson(const Json::Reader& r);
};

template <>
struct Json::EnumNames<TimeBlockSuggestionPayload::OutboundPrivacyRule::Action> {
    using Action = TimeBlockSuggestionPayload::OutboundPrivacyRule::Action;
    static constexpr std::array entries {
        std::pair { Action::doNotRecord, "doNotRecord" },
        std::pair { Action::noTitle, "noTitle" },
        std::pair { Action::domainOnly, "domainOnly" },
    };
};

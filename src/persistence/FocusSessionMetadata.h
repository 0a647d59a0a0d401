#pragma once

#include "core/FocusDuration.h"
#include "core/FocusInferenceEvidenceSnapshot.h"
#include "core/FocusScene.h"
#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// What a focus session row keeps in metadata_json: the manual session's settings, or the
// evidence of an inferred one. Every key is optional; an empty object is valid.
struct FocusSessionMetadata {
    std::optional<FocusScene> scene;
    std::optional<FocusDuration> plannedDuration;
    std::optional<QDateTime> pausedAt;
    std::optional<double> accumulatedPausedDuration;
    std::optional<bool> isMuted;
    std::optional<QString> intention;
    std::optional<QUuid> projectID;
    std::optional<FocusInferenceEvidenceSnapshot> inferenceEvidence;

    friend bool operator==(const FocusSessionMetadata&, const FocusSessionMetadata&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("scene", scene)
            .set("plannedDuration", plannedDuration)
            .set("pausedAt", pausedAt)
            .set("accumulatedPausedDuration", accumulatedPausedDuration)
            .set("isMuted", isMuted)
            .set("intention", intention)
            .set("projectID", projectID)
            .set("inferenceEvidence", inferenceEvidence);
    }

    static FocusSessionMetadata fromJson(const Json::Reader& r)
    {
        return { r.optional<FocusScene>("scene"), r.optional<FocusDuration>("plannedDuration"),
            r.optional<QDateTime>("pausedAt"), r.optional<double>("accumulatedPausedDuration"),
            r.optional<bool>("isMuted"), r.optional<QString>("intention"), r.optional<QUuid>("projectID"),
            r.optional<FocusInferenceEvidenceSnapshot>("inferenceEvidence") };
    }
};

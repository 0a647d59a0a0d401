#pragma once

#include "core/FocusInferenceEvidenceSnapshot.h"
#include "core/Json.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// A focus session found in the day's activity. Its identifier is derived from its start,
// so recomputing the day finds the same session again; it is never open.
struct InferredFocusSession {
    QUuid id;
    QDateTime startedAt;
    QDateTime endedAt;
    std::optional<FocusInferenceEvidenceSnapshot> evidence; // absent only for rows stored without it

    friend bool operator==(const InferredFocusSession&, const InferredFocusSession&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("startedAt", startedAt)
            .set("endedAt", endedAt)
            .set("evidence", evidence);
    }
    static InferredFocusSession fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QDateTime>("startedAt"), r.required<QDateTime>("endedAt"),
            r.optional<FocusInferenceEvidenceSnapshot>("evidence") };
    }
};

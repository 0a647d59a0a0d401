#pragma once

#include "core/Json.h"
#include "core/planning/DailyCloseDraft.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

// The stored form of a close still being composed, one per day key, so that a close left
// unsaved resumes where it stopped. The derived parts of the editing draft (today's todos,
// cues, unavailable saved todos) are rebuilt when the close begins and are not kept.
struct PersistedDailyReviewDraft {
    QUuid reviewID;
    QString localDateKey;
    QDateTime firstOpenedAt;
    std::map<QUuid, DailyCloseTodoResolution> todoResolutions;
    std::optional<DailyProgressDecision> progressDecision;
    QString signalText; // as typed
    std::optional<DailyCloseTomorrowDecision> tomorrowDecision;
    std::vector<DailyCloseExtraTodo> additionalTodos;
    std::vector<QUuid> reportEvidenceBlockIDs;
    QDateTime updatedAt;

    static PersistedDailyReviewDraft make(const DailyCloseDraft& draft, const QDateTime& updatedAt);

    friend bool operator==(const PersistedDailyReviewDraft&, const PersistedDailyReviewDraft&) = default;

    // "todoResolutions" is one array alternating a todo identifier and its resolution.
    QJsonObject toJson() const;
    static PersistedDailyReviewDraft fromJson(const Json::Reader& reader);
};

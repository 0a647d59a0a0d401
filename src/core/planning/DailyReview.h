#pragma once

#include "core/Json.h"
#include "core/planning/DailyProgressDecision.h"
#include "core/planning/DailyTomorrowDecision.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The saved close of one day; one per day key. Saving the same day again keeps `id` and
// `firstOpenedAt`.
struct DailyReview {
    QUuid id;
    QString localDateKey;
    QDateTime firstOpenedAt;
    QDateTime lastCompletedAt;
    DailyProgressDecision progressDecision;
    std::optional<QString> signalText; // absent rather than blank
    DailyTomorrowDecision tomorrowDecision;
    std::vector<QUuid> additionalTodoIDs; // the next day's further todos, never the core task
    std::vector<QUuid> evidenceBlockIDs; // at most maxEvidenceBlocks
    QDateTime updatedAt;

    static constexpr std::size_t maxEvidenceBlocks = 5;

    friend bool operator==(const DailyReview&, const DailyReview&) = default;

    QJsonObject toJson() const;
    // "additionalTodoIDs" may be absent (records from before further todos existed).
    static DailyReview fromJson(const Json::Reader& reader);
};

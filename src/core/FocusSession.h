#pragma once

#include "core/FocusDuration.h"
#include "core/FocusScene.h"
#include "core/Json.h"
#include "core/SoundMode.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One focus session the user started by hand. `endedAt` stays absent while it runs or is
// paused; `pausedAt` is the start of the pause in progress.
struct FocusSession {
    QUuid id;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    FocusScene scene;
    SoundMode sound;
    FocusDuration plannedDuration;
    std::optional<QDateTime> pausedAt;
    double accumulatedPausedDuration; // seconds of pauses already ended; never negative
    bool isMuted;
    std::optional<QString> intention; // trimmed and never empty
    std::optional<QUuid> projectID;

    // Negative or not-a-number pause seconds become 0; the intention is normalised.
    FocusSession(QUuid id, QDateTime startedAt, std::optional<QDateTime> endedAt, FocusScene scene, SoundMode sound,
        FocusDuration plannedDuration, std::optional<QDateTime> pausedAt, double accumulatedPausedDuration,
        bool isMuted, std::optional<QString> intention, std::optional<QUuid> projectID);

    // Trimmed of white space and new lines at both ends; an empty result is absent.
    static std::optional<QString> normalizedIntention(const std::optional<QString>& text);

    friend bool operator==(const FocusSession&, const FocusSession&) = default;

    QJsonObject toJson() const;
    static FocusSession fromJson(const Json::Reader& r);
};

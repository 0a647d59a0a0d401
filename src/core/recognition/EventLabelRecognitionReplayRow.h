#pragma once

#include "core/recognition/EventLabelRecognition.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

// One recognized event of the developer replay: its captured and effective interval, the
// belief the generator used and what each matching rule did.
struct EventLabelRecognitionReplayRow {
    QUuid eventID;
    QDateTime capturedStartAt;
    std::optional<QDateTime> capturedEndAt; // absent for an open event
    QDateTime effectiveStartAt;
    QDateTime effectiveEndAt;
    EventLabelBelief belief;
    TimeBlockLabel compatibilityLabel = TimeBlockLabel::unclear;
    std::optional<EventLabelSystemFact> systemFact;
    std::vector<EventLabelRecognitionRuleDiagnostic> ruleDiagnostics;

    friend bool operator==(const EventLabelRecognitionReplayRow&, const EventLabelRecognitionReplayRow&)
        = default;
    QJsonObject toJson() const;
    static EventLabelRecognitionReplayRow fromJson(const Json::Reader& r);
};

#pragma once

#include "core/recommendation/ProjectAffinitySignature.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// What one recommendation presented for a block.
struct ProjectEvaluationPrediction {
    std::optional<QUuid> projectID;
    bool prefill = false;

    friend bool operator==(const ProjectEvaluationPrediction&, const ProjectEvaluationPrediction&) = default;
};

// The project the user finally committed for a block (none when cleared).
struct ProjectEvaluationLabel {
    std::optional<QUuid> projectID;
    QDateTime committedAt;

    friend bool operator==(const ProjectEvaluationLabel&, const ProjectEvaluationLabel&) = default;
};

// A block's proposal with the user's history beside the one without it, for offline
// evaluation; it names the block's subjects only by a fingerprint.
struct ProjectEvaluationPair {
    QString version;
    ProjectEvaluationPrediction personal;
    ProjectEvaluationPrediction withoutHistory;
    QString sourceFingerprint;
    QDateTime blockStart;
    QDateTime blockEnd;
    QDateTime cutoff;
    bool hasApplicablePriorRejection = false;
    QString availability;

    friend bool operator==(const ProjectEvaluationPair&, const ProjectEvaluationPair&) = default;

    // SHA-256 (lowercase hex) of the canonical JSON array of the 16 heaviest title subjects in
    // ascending order; empty without subjects.
    static QString fingerprint(const ProjectAffinitySignature& signature);
};

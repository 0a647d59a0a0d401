#pragma once

#include "core/ConfidenceLevel.h"
#include "core/Evidence.h"
#include "core/Theme.h"
#include "core/TimeBlockCustomLabel.h"
#include "core/TimeBlockLabel.h"
#include "core/TimeBlockProjectAllocation.h"
#include "core/TimeBlockState.h"
#include "core/TimeBlockSuggestion.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// One stretch of the user's day on the timeline. Identity in lists is `id`; equality is
// over every field, nested records and merged blocks included.
struct TimeBlock {
    QUuid id;
    QDateTime startAt;
    std::optional<QDateTime> endAt; // absent while the block is still being recorded
    QString title;
    std::optional<Theme> theme; // the primary project when the time is shared
    TimeBlockLabel label = TimeBlockLabel::unclear;
    std::optional<TimeBlockLabel> secondaryLabel;
    TimeBlockState state = TimeBlockState::needsConfirmation;
    ConfidenceLevel confidence = ConfidenceLevel::low;
    std::vector<Evidence> evidence;
    bool isUserEdited = false; // kept as it is when the day is regenerated
    std::optional<QString> note;
    QString statusText;
    std::vector<QString> confirmationOptions;
    std::optional<QString> confirmationResult;
    std::optional<TimeBlockSuggestion> suggestion;
    std::optional<TimeBlockCustomLabel> customLabel;
    // As entered; read it through normalizedSecondaryProjectAllocation().
    std::optional<TimeBlockProjectAllocation> secondaryProjectAllocation;
    // The blocks a merge joined into this one, so the merge can be split back; nests.
    std::optional<std::vector<TimeBlock>> recoverableMergeBlocks;
    std::optional<QString> userNote;

    friend bool operator==(const TimeBlock&, const TimeBlock&) = default;

    // Shown in the time flow: every state but skipped.
    bool isVisibleInZedeRivi() const;
    // Drawn with a dashed rail while not settled (idle, recording, merge suggested, to confirm).
    bool usesDashedRail() const;
    // Whether this existing block keeps a regenerated draft from replacing it. A skipped
    // block only does once it spans 300 seconds (an open one measured up to `now`).
    bool protectsGeneratedDraft(const QDateTime& now) const;
    // The secondary allocation when its fraction is finite and strictly between 0 and 1,
    // with the fraction clamped into [0.01, 0.99].
    std::optional<TimeBlockProjectAllocation> normalizedSecondaryProjectAllocation() const;
    // How the block's time divides between at most two projects; the fractions add up to 1.
    std::vector<TimeBlockProjectAllocation> projectAllocations() const;

    QJsonObject toJson() const;
    static TimeBlock fromJson(const Json::Reader& r);
};

#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/recommendation/CapturedActivityOverlap.h"
#include "core/recommendation/ProjectAffinitySignature.h"
#include "core/suggestion/TimeBlockSemanticContext.h"
#include "core/suggestion/TimeBlockSuggestionPayload.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// Time per (application, window title); identity is the application name, "|", the title.
struct TitleUsage {
    QString title; // trimmed
    QString appName; // trimmed
    double duration = 0; // seconds
    int sampleCount = 0; // events that contributed

    QString id() const { return appName + QLatin1Char('|') + title; }
    friend bool operator==(const TitleUsage&, const TitleUsage&) = default;
};

// Time per application; identity is the bundle identifier when present (even an empty
// one), otherwise the name.
struct AppUsage {
    QString name; // trimmed
    std::optional<QString> bundleId;
    double duration = 0; // seconds
    int sampleCount = 0;

    QString id() const { return bundleId ? *bundleId : name; }
    friend bool operator==(const AppUsage&, const AppUsage&) = default;
};

// One captured event's part inside a block; identity is the event's identifier, so the same
// event in two blocks gives two rows with one identity.
struct EventLogItem {
    enum class Kind { app, url, idle, sleep, lockScreen };

    QUuid id;
    Kind kind = Kind::app;
    QDateTime startAt;
    QDateTime endAt;
    QString title;
    std::optional<QString> detail;
    double duration = 0; // endAt - startAt, seconds

    friend bool operator==(const EventLogItem&, const EventLogItem&) = default;
};

// The evidence of one block, computed on demand from its captured events and never stored.
struct TimeBlockEvidenceProjection {
    std::vector<TitleUsage> titles; // longest first, not capped
    std::vector<AppUsage> apps; // longest first, not capped
    std::vector<EventLogItem> eventLog; // the first 12 events in time order
    std::vector<TimeBlockSuggestionPayload::EvidenceSummary> payloadEvidence; // at most 14
    TimeBlockSemanticContext semanticContext;
    // Present in every computed projection; absent only in `empty()`.
    std::optional<ProjectAffinitySignature> projectAffinitySignature;

    // No rows, the empty semantic context, no signature: the value that stands for no evidence.
    static const TimeBlockEvidenceProjection& empty();

    friend bool operator==(const TimeBlockEvidenceProjection&, const TimeBlockEvidenceProjection&) = default;
};

// The working overlap list of a projection, sorted by clipped start.
using TimeBlockEvidenceOverlap = CapturedActivityOverlap;

// Sums per application key while a projection is built.
struct AppAccumulator {
    QString name;
    std::optional<QString> bundleId;
    double duration = 0;
    int sampleCount = 0;
};

// Sums per (application key, title) while a projection is built.
struct TitleAccumulator {
    QString title;
    QString appName;
    double duration = 0;
    int sampleCount = 0;
};

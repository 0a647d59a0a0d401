#pragma once

#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The identity of one evidence computation of the inspector. It holds the block's identity
// and time range only, so edits of its texts, label, project or state never restart the
// projection; its start or end, the evidence revision, the day's projects and, for an open
// block, the 30-second bucket of the timeline's current time do.
struct TimeBlockDetailEvidenceRequestKey {
    QUuid blockID;
    QDateTime blockStartAt;
    std::optional<QDateTime> blockEndAt;
    std::uint64_t evidenceRevision = 0;
    std::vector<Theme> themes;
    std::optional<std::int64_t> liveTimeBucket;

    // `now` is the timeline's present (the day's now, moved on by every sample), not the wall
    // clock, so the bucket moves only when the store moves the timeline.
    static TimeBlockDetailEvidenceRequestKey make(
        const TimeBlock& block, std::uint64_t evidenceRevision, const std::vector<Theme>& themes, const QDateTime& now);

    // Seconds from 2001-01-01 00:00:00 UTC to `now`, divided by 30 and cut toward zero.
    static std::int64_t liveBucket(const QDateTime& now);

    friend bool operator==(const TimeBlockDetailEvidenceRequestKey&, const TimeBlockDetailEvidenceRequestKey&)
        = default;
};

size_t qHash(const TimeBlockDetailEvidenceRequestKey& key, size_t seed = 0);

// The identity of one split-availability check: the whole block, so any edit of it restarts
// the check, as does a change of the revision, of the day's projects or of the granularity.
struct TimeBlockAutomaticSplitRequestKey {
    TimeBlock block;
    std::uint64_t evidenceRevision = 0;
    std::vector<Theme> themes;
    QString granularityRawValue;

    // None for a block that is recording, idle or skipped: those are never split.
    static std::optional<TimeBlockAutomaticSplitRequestKey> make(const TimeBlock& block,
        std::uint64_t evidenceRevision, const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity);

    friend bool operator==(const TimeBlockAutomaticSplitRequestKey&, const TimeBlockAutomaticSplitRequestKey&)
        = default;
};

// Whether the selected block can be split automatically, as the split loader last wrote it.
struct TimeBlockAutomaticSplitAvailability {
    enum class Case { idle, loading, loaded };

    Case state = Case::idle;
    QUuid blockID; // null for idle
    bool canSplit = false; // meaningful for loaded only

    static TimeBlockAutomaticSplitAvailability idle() { return {}; }
    static TimeBlockAutomaticSplitAvailability loading(const QUuid& id) { return { Case::loading, id, false }; }
    static TimeBlockAutomaticSplitAvailability loaded(const QUuid& id, bool value) { return { Case::loaded, id, value }; }

    // The split is offered only for a true answer about exactly this block.
    bool isAvailable(const QUuid& id) const { return state == Case::loaded && blockID == id && canSplit; }
    bool isChecking(const QUuid& id) const { return state == Case::loading && blockID == id; }

    friend bool operator==(const TimeBlockAutomaticSplitAvailability&, const TimeBlockAutomaticSplitAvailability&)
        = default;
};

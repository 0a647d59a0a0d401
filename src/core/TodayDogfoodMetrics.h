#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockCorrectionSignal.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

// How capture and review are working today. Durations are seconds; skipped blocks are left
// out of every block figure.
struct TodayDogfoodMetrics {
    double capturedDuration = 0; // sum of the events' lengths
    double activeSpan = 0; // earliest event start to latest event end, gaps included
    std::int64_t activityEventCount = 0;
    std::int64_t generatedBlockCount = 0;
    double averageBlockDuration = 0;
    double medianBlockDuration = 0;
    std::int64_t shortBlockCount = 0; // under five minutes
    double longestBlockDuration = 0;
    double unclassifiedOrIdleDuration = 0; // idle, unclear or on an unconfirmed project
    std::int64_t confirmedCount = 0;
    std::int64_t pendingCount = 0;
    std::int64_t renamedCount = 0;
    std::int64_t splitCount = 0;
    std::int64_t mergedCount = 0;
    std::int64_t skippedCount = 0; // skip signals, or skipped blocks when there are none
    std::int64_t labelChangedCount = 0;
    std::int64_t directionChangedCount = 0;

    // Open events and blocks are measured up to `now`; every event and block counts at
    // least one second.
    static TodayDogfoodMetrics make(const std::vector<TimeBlock>& blocks,
        const std::vector<CapturedActivityEvent>& activityEvents,
        const std::vector<TimeBlockCorrectionSignal>& corrections, const QDateTime& now);

    friend bool operator==(const TodayDogfoodMetrics&, const TodayDogfoodMetrics&) = default;
};

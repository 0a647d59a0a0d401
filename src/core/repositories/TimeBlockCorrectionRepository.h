#pragma once

#include "core/TimeBlockCorrectionSignal.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

// How the user corrected blocks recently, read back from the edited blocks themselves.
class TimeBlockCorrectionRepository {
public:
    virtual ~TimeBlockCorrectionRepository() = default;
    // Signals of blocks edited at or after `since`, latest first, at most `limit` (none
    // when it is 0 or below).
    virtual std::vector<TimeBlockCorrectionSignal> loadCorrectionSignals(const QDateTime& since, std::int64_t limit) = 0;
};

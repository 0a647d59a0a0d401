#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/FocusActivitySpan.h"
#include "core/TimeBlock.h"
#include "core/focus/FocusActivitySpanMemo.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <vector>

// The day's activity spans (FocusSessionProjection::activitySpansWithoutIdentifiers) built
// again and again, each build named. A minute mostly changes only the latest spans: the
// builds say how many leading spans a reader that was last given an earlier build has seen
// already, so inference and break detection need not compare those again.
class FocusActivitySpanBuilds {
public:
    // The spans of one build; `build` names it (0: of no build).
    struct Built {
        std::vector<FocusActivitySpan> spans;
        std::uint64_t build = 0;
    };

    Built build(const std::vector<CapturedActivityEvent>& events, const std::vector<TimeBlock>& blocks,
        const std::vector<DirectionLabel>& labels, const QDateTime& now);

    // How many leading spans of `spans` equal, field by field, those of the build
    // `lastGiven` (0: none) names: all of them for that build itself, the spans the next
    // build kept for it, none for any other.
    std::size_t knownSame(const Built& spans, std::uint64_t lastGiven) const;

private:
    FocusActivitySpanMemo m_memo;
    std::uint64_t m_last = 0;
    std::size_t m_sameAsBefore = 0; // of the last build, with the one before it
};

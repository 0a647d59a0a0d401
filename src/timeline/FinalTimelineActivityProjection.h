#pragma once

#include "core/ActivityEvent.h"
#include "core/CapturedActivityEvent.h"
#include "core/TimeBlock.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"
#include "timeline/lane/FinalTimelineActivityMemo.h"

#include <QDateTime>

#include <vector>

// The activity lane beside the final blocks of a day: once the draft is reconciled and
// merged with the user's blocks the lane follows those blocks, one entry per shown,
// non-idle block, listing the applications used inside it.
namespace FinalTimelineActivityProjection {

// Blocks in start order, equal starts by identifier text; a block in which no application
// was used, or whose end is not after its start, has no entry. An entry keeps its
// identifier as long as its block does.
std::vector<ActivityEvent> make(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now);

// The same, taking from `memo` the entries of blocks that read what they read at the last
// call, and leaving there this call's.
std::vector<ActivityEvent> make(const std::vector<TimeBlock>& blocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now, FinalTimelineActivityMemo& memo);

// The identifier of `block`'s entry.
QUuid entryID(const QUuid& blockID);

// "1s" below one second, "59s", "59m", "1h", "1h 30m", from the duration rounded to whole
// seconds.
QString durationText(double seconds);

// One application's time inside [blockStartAt, blockEndAt), the end cut at `now` (an
// open block runs to `now`), ranked exactly as the block's evidence ranks it: keyed by the
// bundle identifier as stored, else the trimmed name, longest first, then by name, then by
// that key.
using ApplicationUsage = AppUsage;
std::vector<ApplicationUsage> applicationUsages(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const QDateTime& now);

} // namespace FinalTimelineActivityProjection

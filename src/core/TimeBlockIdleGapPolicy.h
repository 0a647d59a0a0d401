#pragma once

#include "core/CapturedActivityEvent.h"

#include <QDateTime>

#include <optional>
#include <vector>

// Where an idle gap ends the current block: the reconciler closes a user-edited recording
// there, and a past day's open blocks are closed there.
namespace TimeBlockIdleGapPolicy {

// The first moment at or after `after` at which the user went away for at least
// `threshold` seconds: a recorded idle, sleep or lock-screen period that starts then, or a
// stretch without app or web activity between two activities or up to `now`. A gap
// before the first activity after `after` does not count. Open events last until `now`.
//
//   activity  [====]        [===]           gap boundary: the end of the first ====
//                   <-gap->
std::optional<QDateTime> firstBoundary(const QDateTime& after,
    const std::vector<CapturedActivityEvent>& events, double threshold, const QDateTime& now);

} // namespace TimeBlockIdleGapPolicy

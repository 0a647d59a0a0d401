#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/TimeBlock.h"

#include <QDateTime>

#include <optional>
#include <vector>

// A fresh draft of today knows nothing of what the user did to the blocks on screen. This
// decides which previous block each draft block continues and what it takes over (the
// user's note, a pending online suggestion), how a block the user edited while it was
// still recording follows the draft, and which previous blocks survive the redraft as
// they are.
namespace LiveDraftBlockReconciler {

struct Reconciliation {
    // One block per input draft block, in draft order.
    std::vector<TimeBlock> draftBlocks;
    // Previous blocks that survive as they are: the edited recordings closed at an idle
    // gap, then the kept previous blocks, each group in previous order.
    std::vector<TimeBlock> protectedBlocks;

    friend bool operator==(const Reconciliation&, const Reconciliation&) = default;
};

Reconciliation make(const std::vector<TimeBlock>& draftBlocks, const std::vector<TimeBlock>& previousBlocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, double idleGapThreshold, const QDateTime& now);
// The same, taking the draft blocks over rather than copying them.
Reconciliation make(std::vector<TimeBlock>&& draftBlocks, const std::vector<TimeBlock>& previousBlocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, double idleGapThreshold, const QDateTime& now);

// Whether a previous block's suggestion moves onto the draft block with its identifier: a
// requested online suggestion of a block still recording, or any other pending suggestion
// but a local fallback on a finished block the user did not edit.
bool shouldCarrySuggestion(const TimeBlock& previous);

// The user's block with the draft's times: still recording while the draft is open,
// confirmed once the draft has ended.
TimeBlock reconcileUserEditedRecording(const TimeBlock& previous, const TimeBlock& draft);

// The draft block that holds `moment` and starts latest; on equal starts the first in
// the list (first met).
std::optional<size_t> bestDraftIndex(const QDateTime& moment, const std::vector<TimeBlock>& draftBlocks);

} // namespace LiveDraftBlockReconciler

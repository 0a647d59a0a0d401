#pragma once

#include "core/TimeBlock.h"

#include <QDateTime>

// Which previous blocks and suggestions survive a redraft of today.
namespace LiveDraftBlockProtection {

// A block still recording, not edited by the user, whose pending online suggestion was
// requested (it has a request id): the suggestion moves onto the draft block.
bool shouldCarryRequestBackedSuggestion(const TimeBlock& block);

// A finished block, not edited by the user, whose pending online suggestion has both a
// request id and a payload hash: an online review still waiting for the user.
bool isFinitePendingOnlineReviewArtifact(const TimeBlock& block);

// Whether a protected block keeps fresh drafts out of its time: every visible block, a
// skipped one of at least 300 seconds, and a skipped one the user edited and ended.
bool shouldExcludeGeneratedDraft(const TimeBlock& block, const QDateTime& now);

} // namespace LiveDraftBlockProtection

#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/TimeBlock.h"

#include <QDateTime>

#include <vector>

// A past day shown again must not look as if it were still recording. Blocks the day left
// open at its end are closed where the user went away (the first idle gap of at least 300
// seconds after the block's start), or at the day's end.
namespace HistoricalZedeRiviDayBoundary {

// The same blocks in the same order, less the open away blocks: the night or a day away is
// never asked about, and an open one was never answered, so nothing the user wrote goes.
// An away block the user came back from (it has its end) stays. Closed are: every open recording, and every generated
// draft awaiting confirmation that was held open to exactly `dayEnd` when an idle gap comes
// before `dayEnd`. A user-edited block closes as confirmed; any other awaits confirmation
// again.
std::vector<TimeBlock> resolvingOpenBlocks(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& events, const QDateTime& dayEnd);

// `block` ended at `end` (never before its start): a user-edited block as confirmed, any
// other awaiting confirmation again, its question's options and answer gone.
TimeBlock closedAt(TimeBlock block, const QDateTime& end);

// An away block still waiting for the user's return, which a past day drops.
bool isOpenAwayBlock(const TimeBlock& block);

// Once the day ending at `dayEnd` is over, its open away blocks (the night, a day away) as
// they are stored: ended where the day's last activity ended, never before their start, and
// hidden as a past day shows them. Only the changed blocks are returned.
std::vector<TimeBlock> closingAwayLeftOpen(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& events, const QDateTime& dayEnd);

} // namespace HistoricalZedeRiviDayBoundary

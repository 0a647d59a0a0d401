#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

// The block that is happening now, without the user having picked one.

// The block still recording on the day on screen, for the status bar.
namespace CurrentRecordingBlockProjection {

// `selectedDate` names the time-flow day on screen (its identifier, or any moment of that
// calendar date). None unless that day holds `referenceDate`; otherwise the visible block
// recording without an end that started latest, at or before `referenceDate`, on that day
// (equal starts: the first in the list). Between midnight and 03:00 the day on screen is
// still the evening's, and so is the block recording since then.
std::optional<TimeBlock> block(const std::vector<TimeBlock>& blocks, const QDateTime& selectedDate,
    const QDateTime& referenceDate, const Calendar& calendar);

} // namespace CurrentRecordingBlockProjection

// The one block a quick action outside the timeline works on: the recording block, else
// the block at `now`, else the one that ended last, else the selected block, else the
// latest-starting one. Skipped blocks never count.
namespace ZedeRiviLightActionTarget {

std::optional<TimeBlock> currentBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& now, const std::optional<QUuid>& selectedBlockId);

// From its start up to its end (or `now` while open), both included.
bool contains(const TimeBlock& block, const QDateTime& now);

} // namespace ZedeRiviLightActionTarget

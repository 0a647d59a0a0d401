#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QtGlobal>

#include <utility>
#include <vector>

// The recorded time of a range as the week pages and insights count it: every block shown
// in the time flow (skipped ones are not), cut to the range's start and to a limit (the
// earlier of the range's end and now), each moment counted once however many blocks cover
// it. Only which open blocks count differs between the pages, so the caller names that.
namespace CoveredTime {

enum class OpenBlocks {
    // Every block without an end runs to the limit.
    reachTheLimit,
    // Only today's live recording block runs to the limit: the latest-starting open
    // recording block that began by the limit on the limit's calendar day. Other open
    // blocks count nothing.
    liveRecordingOnly,
};

// Milliseconds since the epoch, as a week of blocks compares them often.
struct Piece {
    qint64 start = 0;
    qint64 end = 0;
    const TimeBlock* block = nullptr;
};

// The part of each block that counts, in the blocks' order; empty parts are left out.
// `calendar` decides the live recording block's day; the other rule does not read it.
std::vector<Piece> pieces(const std::vector<TimeBlock>& blocks, const QDateTime& rangeStart, const QDateTime& limit,
    OpenBlocks open, const Calendar* calendar = nullptr);

// The covered stretches, earliest first: overlapping and touching pieces joined.
std::vector<std::pair<qint64, qint64>> stretches(const std::vector<Piece>& pieces);

} // namespace CoveredTime

#pragma once

#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"

#include <QDateTime>

#include <vector>

// Storage of the day's time blocks. The day of a state is the 03:00-to-03:00 time-flow
// day of its `date`.
class ZedeRiviRepository {
public:
    virtual ~ZedeRiviRepository() = default;
    // Writes the default projects and the system labels, then returns `defaultState` with
    // the stored blocks that start in its day (unchanged when there are none).
    virtual TodayZedeRiviViewState loadTodayFlow(const TodayZedeRiviViewState& defaultState) = 0;
    // Every block that overlaps [from, to), in start order.
    virtual std::vector<TimeBlock> loadTimeBlocks(const QDateTime& from, const QDateTime& to) = 0;
    // A reviewed day: the stored day becomes exactly the state's blocks.
    virtual void save(const TodayZedeRiviViewState& state) = 0;
    // A generated day: replaces the unedited blocks; edited ones only get their times,
    // state, confidence and metadata brought up to date.
    virtual void saveGeneratedDraft(const TodayZedeRiviViewState& state) = 0;
    // Rewrites one stored block; a block without a row is not inserted.
    virtual void updateTimeBlock(const TimeBlock& block) = 0;
};

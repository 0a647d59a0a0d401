#pragma once

#include "core/IdentifierSource.h"
#include "core/TimeBlock.h"
#include "timeline/ActivityGroup.h"
#include "timeline/BlockEvidence.h"
#include "timeline/TimeBlockDraftSegmentation.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

// One draft block per kept activity group. A draft block never carries a project: the
// project is assigned after drafting.
namespace TimeBlockDraftGenerator {

// The classification of a segment: the best-scoring selectable label when it holds at
// least 70 % of the weighted time and some event carries it as its own label; otherwise
// the unclassified classification ("待确认").
ActivityClassification compatibilityClassification(std::span<const ClassifiedEvent> events,
    const std::vector<Theme>& themes, const IdentifierSource& newIdentifier);

// The classification with the most weighted time; equal totals go to the one met first.
// `events` must not be empty.
ActivityClassification dominantClassification(std::span<const ClassifiedEvent> events);

// "待确认", unclear, low, on the project "未归类" of `themes`, or on a new one named so.
ActivityClassification unclassifiedClassification(
    const std::vector<Theme>& themes, const IdentifierSource& newIdentifier);

// A group ending no more than this before `now` is still being recorded.
inline constexpr double recordingTolerance = 12.0; // seconds

// Whether the group is still going on at `now` (it may end after `now`).
bool endsNearPresent(const ActivityGroup& group, const QDateTime& now);

// `newIdentifier` names the evidence lines that carry no stable identifier.
TimeBlock block(const ActivityGroup& group, const QDateTime& now, const IdentifierSource& newIdentifier);
// The same from the group's `totals` (keyTotals(group)), for a caller that needs them too.
TimeBlock block(const ActivityGroup& group, const GroupKeyTotals& totals, const QDateTime& now,
    const IdentifierSource& newIdentifier);

// The longest time away that is still asked about: a night or a day away is not.
inline constexpr double longestAskedAwayStretch = 4 * 3600.0; // seconds

// The block that asks what an away stretch was: one at least `idleGapThreshold` and at most
// `longestAskedAwayStretch` long, either between two active runs (closed) or, while the user
// is still away at `now`, open from its start. None for any other stretch.
std::optional<TimeBlock> idleBlock(
    const AwayStretch& stretch, const QDateTime& now, double idleGapThreshold, const IdentifierSource& newIdentifier);

// From the first captured event and the start, so a redraft keeps the identifier while
// both stay the same.
QUuid stableBlockID(const ActivityGroup& group);

// "稳定专注" for 25 minutes of coding or more, else "已整理".
QString statusTextForConfirmed(const ActivityGroup& group);

// The selectable label with the most time other than the group's own; none when no other
// selectable label occurs.
std::optional<TimeBlockLabel> secondaryLabel(const ActivityGroup& group);

} // namespace TimeBlockDraftGenerator

#pragma once

#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"
#include "core/insights/InsightRangeSnapshot.h"
#include "core/insights/InsightRecords.h"

#include <optional>
#include <vector>

// The analysis report of a range: overlap-aware totals, one summary per included day, the
// overview metrics, checkable facts and at most four findings. Deterministic.
namespace InsightAnalysisBuilder {

struct Input {
    const std::vector<TimeBlock>& blocks;
    const std::vector<ProjectedFocusSession>& focusSessions;
    const InsightRangeSelection& selection;
    const std::vector<InsightDistributionItem>& directionItems;
    const std::vector<InsightDistributionItem>& labelItems;
    const std::vector<InsightIntentRow>& intentRows;
    const std::optional<InsightStableObservation>& stableObservation;
    InsightDataState dataState;
    QDateTime now; // the earlier of the range's end and the selection's moment
};

InsightAnalysisReport make(const Input& input, const Calendar& calendar);

// The analysis's own duration text: "0m" under one second, otherwise as the projection's.
QString durationText(int seconds);

// Union seconds of the blocks' intervals clipped to [from, to); open blocks end at `to`.
int seconds(const std::vector<TimeBlock>& blocks, const QDateTime& from, const QDateTime& to);
std::vector<InsightDailySummary> makeDailySummaries(const std::vector<TimeBlock>& blocks,
    const std::vector<ProjectedFocusSession>& focusSessions, const InsightRangeSelection& selection,
    const QDateTime& now, const Calendar& calendar);
// The block's custom label, else its label's English name, else nothing for `unclear`.
std::optional<QString> timelineLabelText(const TimeBlock& block);
bool isPending(const TimeBlock& block);

} // namespace InsightAnalysisBuilder

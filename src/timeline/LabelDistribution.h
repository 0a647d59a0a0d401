#pragma once

#include "timeline/ClassifiedEvent.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "timeline/WorkContextAnchor.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <utility>

// Time-weighted measures of a window of events, compared on both sides of a possible
// boundary or of an idle gap. A window is half-open: start included, end excluded; an
// event counts with the part of it inside the window.
struct TimeWindow {
    QDateTime start;
    QDateTime end;
};

// Evidence for one selectable label, or evidence that stays unresolved ("ambiguous").
struct BoundaryEvidence {
    std::optional<TimeBlockLabel> label; // none: ambiguous

    static BoundaryEvidence ambiguous() { return {}; }
    friend bool operator==(const BoundaryEvidence&, const BoundaryEvidence&) = default;
};

// Shares of the covered seconds per label, plus the ambiguous share; they add up to 1.
// A share of 0 means the key is absent.
struct LabelDistribution {
    static constexpr size_t ambiguousIndex = selectableTimeBlockLabels.size();
    std::array<double, selectableTimeBlockLabels.size() + 1> shares {};
    double coverage = 0; // seconds

    double share(const BoundaryEvidence& key) const;
    bool isEmpty() const { return coverage == 0; }
    double distance(const LabelDistribution& other) const;
};

// Half the summed absolute difference of two share lists sorted by key; a key missing on
// one side counts as 0 there. Both sides walk in key order, so the sum runs over the union
// of keys in that order, whatever container holds them.
template <typename Shares>
double halfAbsoluteDifference(const Shares& left, const Shares& right)
{
    double sum = 0;
    auto a = left.begin();
    auto b = right.begin();
    while (a != left.end() || b != right.end()) {
        if (b == right.end() || (a != left.end() && a->first < b->first)) {
            sum += std::abs(a->second);
            ++a;
        } else if (a == left.end() || b->first < a->first) {
            sum += std::abs(b->second);
            ++b;
        } else {
            sum += std::abs(a->second - b->second);
            ++a;
            ++b;
        }
    }
    return sum / 2;
}

// Shares of the covered seconds per work-context anchor.
struct WorkContextDistribution {
    std::map<QString, double> shares;
    double coverage = 0; // seconds covered by events that carry an anchor

    double distance(const WorkContextDistribution& other) const;
    // The largest share; near ties (within 0.000001) go to the anchor first in text order.
    std::optional<std::pair<QString, double>> dominant() const;
};

// Shares of the covered seconds per kind of tool.
struct ObjectiveActivityDistribution {
    std::array<double, Json::allCases<AppToolType>().size()> shares {};
    double coverage = 0; // seconds covered by events that carry a tool type

    double share(AppToolType type) const { return shares[static_cast<size_t>(type)]; }
    double distance(const ObjectiveActivityDistribution& other) const;
    // The largest share; exact ties go to the tool type declared first.
    std::optional<std::pair<AppToolType, double>> dominant() const;
};

namespace TimeBlockDraftGenerator {

// Each of these scans every event it is given.
LabelDistribution distribution(const TimeWindow& window, std::span<const ClassifiedEvent> events);
WorkContextDistribution contextDistribution(
    const TimeWindow& window, std::span<const ClassifiedEvent> events);
ObjectiveActivityDistribution objectiveActivityDistribution(
    const TimeWindow& window, std::span<const ClassifiedEvent> events);
double meetingShare(const TimeWindow& window, std::span<const ClassifiedEvent> events);
// The context shares over a contiguous slice of a time-ordered run, from its first start to
// its last end.
std::map<QString, double> phaseContextDistribution(std::span<const ClassifiedEvent> slice);

bool isMeetingEvidence(const CapturedActivityEvent& event);
// The same for an event whose application the caller has already looked up in the catalog:
// `meetingApplication` tells whether it is a meeting tool. Builds no joined text.
bool isMeetingEvidence(const CapturedActivityEvent& event, bool meetingApplication);
// The same with the event's titles already lower-cased.
bool isMeetingEvidence(const CapturedActivityEvent& event, bool meetingApplication, const LoweredTitles& lowered);
// Whether the tool in use clearly changes: different dominant tools, or media or meeting
// tools dominating one side while the other hardly shows them.
bool objectiveModesAreDistinctAndDominant(const ObjectiveActivityDistribution& before,
    const ObjectiveActivityDistribution& after, const TimeBlockSegmentationPolicy& policy);

// The part of a list that can reach into `window`, for lists in time order whose
// intervals do not overlap (every list the recognition stage makes, and any slice of
// one). Measures over the part equal measures over the whole list: the events left out
// would contribute nothing.
std::span<const ClassifiedEvent> eventsReaching(
    const TimeWindow& window, std::span<const ClassifiedEvent> events);

} // namespace TimeBlockDraftGenerator

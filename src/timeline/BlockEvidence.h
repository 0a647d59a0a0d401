#pragma once

#include "core/ActivityEvent.h"
#include "core/Evidence.h"
#include "core/IdentifierSource.h"
#include "timeline/ActivityGroup.h"

#include <optional>
#include <vector>

// The evidence lines that tell the user why a draft block exists, and the ranking of a
// group's applications for the activity lane.
namespace TimeBlockDraftGenerator {

// Time per key of a group: an application, a window title or a site.
struct KeyTotal {
    QString key;
    double total = 0;
    const ClassifiedEvent* first = nullptr; // the first event under the key
    std::optional<QString> bundleId; // applications only: the first bundle met under the key
};

// A group's totals per application, title and site, each in the order the keys are first
// met: what its evidence lines and its lane row are made from. One walk of the events
// gives all three, the same the separate totals of each would give.
struct GroupKeyTotals {
    std::vector<KeyTotal> applications;
    std::vector<KeyTotal> titles;
    std::vector<KeyTotal> hosts;
};
GroupKeyTotals keyTotals(const ActivityGroup& group);

// At most five: the top three applications, the top window title, the top site and, for
// two events or more, how often the activity switched.
std::vector<Evidence> evidenceItems(const ActivityGroup& group, const IdentifierSource& newIdentifier);
// The same from the group's `totals` (keyTotals(group)).
std::vector<Evidence> evidenceItems(
    const ActivityGroup& group, const GroupKeyTotals& totals, const IdentifierSource& newIdentifier);
std::vector<Evidence> topAppEvidence(const ActivityGroup& group, const IdentifierSource& newIdentifier);
std::vector<Evidence> topTitleEvidence(const ActivityGroup& group);
std::vector<Evidence> topURLEvidence(const ActivityGroup& group);
std::vector<ActivityEventApp> topActivityApps(const ActivityGroup& group, size_t limit);
// The same from the group's application totals (keyTotals(group).applications).
std::vector<ActivityEventApp> topActivityApps(const std::vector<KeyTotal>& applications, size_t limit);

// "1s" ... "59s", "1m" ... "59m", "2h", "1h 5m"; at least "1s", never days.
QString durationText(double seconds);

} // namespace TimeBlockDraftGenerator

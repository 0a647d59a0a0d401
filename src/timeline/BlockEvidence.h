#pragma once

#include "core/ActivityEvent.h"
#include "core/Evidence.h"
#include "core/IdentifierSource.h"
#include "timeline/ActivityGroup.h"

#include <vector>

// The evidence lines that tell the user why a draft block exists, and the ranking of a
// group's applications for the activity lane.
namespace TimeBlockDraftGenerator {

// At most five: the top three applications, the top window title, the top site and, for
// two events or more, how often the activity switched.
std::vector<Evidence> evidenceItems(const ActivityGroup& group, const IdentifierSource& newIdentifier);
std::vector<Evidence> topAppEvidence(const ActivityGroup& group, const IdentifierSource& newIdentifier);
std::vector<Evidence> topTitleEvidence(const ActivityGroup& group);
std::vector<Evidence> topURLEvidence(const ActivityGroup& group);
std::vector<ActivityEventApp> topActivityApps(const ActivityGroup& group, size_t limit);

// "1s" ... "59s", "1m" ... "59m", "2h", "1h 5m"; at least "1s", never days.
QString durationText(double seconds);

} // namespace TimeBlockDraftGenerator

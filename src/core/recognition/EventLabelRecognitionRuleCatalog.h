#pragma once

#include "core/recognition/EventLabelRecognitionRule.h"

#include <vector>

// The recognition rules the system ships with: window-title keywords and web domains per
// label, then the application and bundle rules of the application catalog, sorted by id.
// The repository seeds them into the database; the recognizer falls back to them.
namespace EventLabelRecognitionRuleCatalog {

inline constexpr std::int64_t catalogVersion = 2;

// Built once per process.
const std::vector<EventLabelRecognitionRule>& rules();

} // namespace EventLabelRecognitionRuleCatalog

#pragma once

#include "core/planning/ProjectCatalogRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The order of the project catalog: by the direction's sort index (projects without one
// take the largest index, so they come last), then by name compared case-insensitively under the given locale; stable.
namespace ProjectCatalogOrdering {

struct Entry {
    ProjectCatalogRecord record;
    std::optional<std::int64_t> sortIndex;
};

std::vector<ProjectCatalogRecord> sorted(std::vector<Entry> entries, const QString& localeName);

} // namespace ProjectCatalogOrdering

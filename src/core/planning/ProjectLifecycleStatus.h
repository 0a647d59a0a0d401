#pragma once

#include "core/Json.h"

#include <cstdint>
#include <optional>

// Whether a catalog project still runs; stored as the project's archived flag.
enum class ProjectLifecycleStatus { ongoing, ended };

template <>
struct Json::EnumNames<ProjectLifecycleStatus> {
    static constexpr std::array entries { std::pair { ProjectLifecycleStatus::ongoing, "ongoing" },
        std::pair { ProjectLifecycleStatus::ended, "ended" } };
};

// A flag of 1 reads as ended; anything else, or none, as ongoing.
inline ProjectLifecycleStatus projectLifecycleStatus(std::optional<std::int64_t> archivedFlag)
{
    return archivedFlag == 1 ? ProjectLifecycleStatus::ended : ProjectLifecycleStatus::ongoing;
}

inline std::int64_t archivedFlag(ProjectLifecycleStatus status)
{
    return status == ProjectLifecycleStatus::ended ? 1 : 0;
}

#pragma once

#include "core/Json.h"

// A screen of the application that a lens or a cited source can point at. Its coded
// form is its stored name.
enum class IvraSurfaceAnchor { zedeRivi, dayPlan, weekPlan, project, focus, records, settings };

template <>
struct Json::EnumNames<IvraSurfaceAnchor> {
    static constexpr std::array entries { std::pair { IvraSurfaceAnchor::zedeRivi, "zedeRivi" },
        std::pair { IvraSurfaceAnchor::dayPlan, "dayPlan" }, std::pair { IvraSurfaceAnchor::weekPlan, "weekPlan" },
        std::pair { IvraSurfaceAnchor::project, "project" }, std::pair { IvraSurfaceAnchor::focus, "focus" },
        std::pair { IvraSurfaceAnchor::records, "records" }, std::pair { IvraSurfaceAnchor::settings, "settings" } };
};

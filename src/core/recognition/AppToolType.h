#pragma once

#include "core/Json.h"

#include <QString>

// The kind of tool an application is. It says something about the work only for some
// kinds; the drafting treats time trackers, system and file tools and unknown apps as
// saying nothing.
enum class AppToolType {
    development,
    design,
    research,
    documentKnowledge,
    planning,
    communication,
    meeting,
    timeAwareness,
    system,
    file,
    media,
    generalAI,
    browser,
    commandLine,
    personal,
    marketing,
    unrecognized,
};

template <> struct Json::EnumNames<AppToolType> {
    static constexpr std::array entries {
        std::pair { AppToolType::development, "development" },
        std::pair { AppToolType::design, "design" },
        std::pair { AppToolType::research, "research" },
        std::pair { AppToolType::documentKnowledge, "documentKnowledge" },
        std::pair { AppToolType::planning, "planning" },
        std::pair { AppToolType::communication, "communication" },
        std::pair { AppToolType::meeting, "meeting" },
        std::pair { AppToolType::timeAwareness, "timeAwareness" },
        std::pair { AppToolType::system, "system" },
        std::pair { AppToolType::file, "file" },
        std::pair { AppToolType::media, "media" },
        std::pair { AppToolType::generalAI, "generalAI" },
        std::pair { AppToolType::browser, "browser" },
        std::pair { AppToolType::commandLine, "commandLine" },
        std::pair { AppToolType::personal, "personal" },
        std::pair { AppToolType::marketing, "marketing" },
        std::pair { AppToolType::unrecognized, "unrecognized" },
    };
};

// The name the user sees ("开发工具", "浏览器", ...).
QString displayName(AppToolType type);

#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>

#include <array>

// The pages of the main window. A section's display title is also its stored value and
// its identity, so "Day Plan" and "Project" stay English on purpose.
enum class ShellSection {
    zedeRivi,
    dayPlan,
    weeklyFeedback,
    weekPlan,
    project,
    insights,
    direction,
    focus,
    dailyShutdown,
    records,
    settings,
};

template <>
struct Json::EnumNames<ShellSection> {
    static constexpr std::array entries {
        std::pair { ShellSection::zedeRivi, "时间流" },
        std::pair { ShellSection::dayPlan, "Day Plan" },
        std::pair { ShellSection::weeklyFeedback, "周反馈" },
        std::pair { ShellSection::weekPlan, "周计划" },
        std::pair { ShellSection::project, "Project" },
        std::pair { ShellSection::insights, "洞察" },
        std::pair { ShellSection::direction, "方向" },
        std::pair { ShellSection::focus, "专注" },
        std::pair { ShellSection::dailyShutdown, "收好今天" },
        std::pair { ShellSection::records, "记录" },
        std::pair { ShellSection::settings, "设置" },
    };
};

namespace ShellSections {

// The display title; equal to the stored value and the identity.
QString title(ShellSection section);
// Exact match on the title: no case folding, case names are not titles.
std::optional<ShellSection> fromTitle(const QString& title);
// Name of the section's symbol in the icon theme.
QString iconName(ShellSection section);
QString moduleQuestion(ShellSection section);
// What the placeholder page lists under "计划中".
QStringList plannedItems(ShellSection section);

// The sections the sidebar lists, in order; insights, direction and dailyShutdown are
// reached from elsewhere.
inline constexpr std::array sidebar {
    ShellSection::zedeRivi,
    ShellSection::dayPlan,
    ShellSection::focus,
    ShellSection::weeklyFeedback,
    ShellSection::weekPlan,
    ShellSection::project,
    ShellSection::records,
    ShellSection::settings,
};

} // namespace ShellSections

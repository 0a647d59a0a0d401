#include "ui/shell/SidebarPresentation.h"

#include <algorithm>

namespace SidebarPresentation {

ShellSection boundSection(ShellSection displayed)
{
    return displayed == ShellSection::dailyShutdown ? ShellSection::dayPlan : displayed;
}

std::optional<ShellSection> highlightedRow(ShellSection displayed)
{
    const ShellSection bound = boundSection(displayed);
    const auto& rows = ShellSections::sidebar;
    if (std::find(rows.begin(), rows.end(), bound) == rows.end())
        return std::nullopt;
    return bound;
}

bool startsGroup(ShellSection section)
{
    return section == ShellSection::weeklyFeedback || section == ShellSection::project;
}

QString gettingStartedSubtitle(const std::optional<QString>& nextTopicTitle)
{
    return nextTopicTitle ? QStringLiteral("下一步：") + *nextTopicTitle : QStringLiteral("已经全部了解");
}

QString accountDetail(const std::optional<QString>& email)
{
    return email ? *email : QStringLiteral("Pallamo 账户");
}

QString accountStatus(bool configured)
{
    return configured ? QStringLiteral("已登录") : QStringLiteral("此版本未配置账户");
}

QString accountAccessibleValue(const std::optional<QString>& email)
{
    return email ? *email : QStringLiteral("已登录");
}

} // namespace SidebarPresentation

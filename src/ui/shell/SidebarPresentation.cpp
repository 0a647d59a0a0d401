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

const std::vector<std::pair<QString, QString>>& guidedTopicOrder()
{
    static const std::vector<std::pair<QString, QString>> topics {
        { QStringLiteral("time-flow"), QStringLiteral("看懂时间流") },
        { QStringLiteral("day-plan"), QStringLiteral("用 Day Plan 选出今天") },
        { QStringLiteral("time-block"), QStringLiteral("补上少掉的 Time Block") },
        { QStringLiteral("daily-review"), QStringLiteral("收好今天") },
        { QStringLiteral("handoff"), QStringLiteral("接住昨晚留下") },
        { QStringLiteral("project"), QStringLiteral("用 Project 看时间流向哪里") },
        { QStringLiteral("week-plan"), QStringLiteral("用 Week Plan 放下这一周的方向") },
        { QStringLiteral("weekly-feedback"), QStringLiteral("在 Weekly Feedback 回看这一周") },
        { QStringLiteral("visual-assistance"), QStringLiteral("提升识别准确度") },
    };
    return topics;
}

std::optional<QString> nextTopicTitle(const QSet<QString>& completedTopicIDs)
{
    for (const auto& [id, title] : guidedTopicOrder()) {
        if (!completedTopicIDs.contains(id))
            return title;
    }
    return std::nullopt;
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

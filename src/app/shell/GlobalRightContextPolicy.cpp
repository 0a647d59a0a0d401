#include "app/shell/GlobalRightContextPolicy.h"

namespace GlobalRightContextPolicy {

QString sourceName(DayPlanContextSource source)
{
    return Json::enumName(source);
}

const std::vector<GlobalRightContextItem>& items()
{
    static const std::vector<GlobalRightContextItem> all {
        { sourceName(DayPlanContextSource::overview), QStringLiteral("日概览"), QStringLiteral("sun.max"), false },
        { sourceName(DayPlanContextSource::thoughts), QStringLiteral("思绪"), QStringLiteral("text.quote"), false },
        { sourceName(DayPlanContextSource::handoff), QStringLiteral("昨晚留下"), QStringLiteral("clock.arrow.circlepath"),
            false },
        { sourceName(DayPlanContextSource::calendar), QStringLiteral("日历"), QStringLiteral("calendar"), false },
        { sourceName(DayPlanContextSource::todos), QStringLiteral("当日 Todo"), QStringLiteral("checklist"), false },
        { sourceName(DayPlanContextSource::weeklyContext), QStringLiteral("周目标"), QStringLiteral("flag"), false },
        { sourceName(DayPlanContextSource::habits), QStringLiteral("习惯"), QStringLiteral("repeat"), true },
        { sourceName(DayPlanContextSource::backlog), QStringLiteral("Backlog"), QStringLiteral("archivebox"), false },
    };
    return all;
}

namespace {
std::vector<GlobalRightContextItem> without(DayPlanContextSource a, DayPlanContextSource b)
{
    std::vector<GlobalRightContextItem> kept;
    for (const GlobalRightContextItem& item : items()) {
        if (item.source != sourceName(a) && item.source != sourceName(b))
            kept.push_back(item);
    }
    return kept;
}
} // namespace

std::vector<GlobalRightContextItem> dayPlanItems()
{
    return without(DayPlanContextSource::overview, DayPlanContextSource::todos);
}

std::vector<GlobalRightContextItem> zedeRiviItems()
{
    return without(DayPlanContextSource::handoff, DayPlanContextSource::calendar);
}

QString title(DayPlanContextSource source)
{
    for (const GlobalRightContextItem& item : items()) {
        if (item.source == sourceName(source))
            return item.title;
    }
    return {};
}

QSet<QString> availableSources(bool isToday)
{
    QSet<QString> sources;
    if (!isToday)
        return { sourceName(DayPlanContextSource::overview), sourceName(DayPlanContextSource::thoughts) };
    for (const GlobalRightContextItem& item : items())
        sources.insert(item.source);
    return sources;
}

} // namespace GlobalRightContextPolicy

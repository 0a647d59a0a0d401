#include "ui/drawer/ProjectAllocationPresentation.h"

#include <cmath>

namespace ProjectAllocationPresentation {

long long roundedPercent(double fraction)
{
    return std::llround(fraction * 100.0);
}

QString splitText(const QString& primaryName, double primaryFraction, const QString& secondaryName)
{
    const long long p = roundedPercent(primaryFraction);
    // One pass over the pattern: a "%1" inside a name is not a place for the next value.
    return QStringLiteral("%1 %2% + %3 %4%").arg(primaryName, QString::number(p), secondaryName, QString::number(100 - p));
}

std::optional<QString> settledValueText(const TimeBlock& block)
{
    const auto allocations = block.projectAllocations();
    if (allocations.empty())
        return std::nullopt;
    if (allocations.size() == 1)
        return allocations.front().theme.name;
    return splitText(allocations[0].theme.name, allocations[0].fraction, allocations[1].theme.name);
}

std::optional<Theme> themeNamed(const QString& name, const std::vector<Theme>& themes)
{
    for (const Theme& theme : themes) {
        if (theme.name == name)
            return theme;
    }
    return std::nullopt;
}

std::optional<QString> pendingValueText(const QString& primaryThemeName, const QString& secondaryThemeName,
    double primaryFraction, const std::vector<Theme>& themes)
{
    const auto primary = themeNamed(primaryThemeName, themes);
    if (!primary)
        return std::nullopt;
    const auto secondary = themeNamed(secondaryThemeName, themes);
    if (!secondary)
        return primary->name;
    return splitText(primary->name, primaryFraction, secondary->name);
}

TimeBlock pendingDraftBlock(const TimeBlock& block, const QString& primaryThemeName,
    const QString& secondaryThemeName, double primaryFraction, const std::vector<Theme>& themes)
{
    TimeBlock draft = block;
    draft.theme = themeNamed(primaryThemeName, themes);
    const auto secondary = themeNamed(secondaryThemeName, themes);
    if (secondary)
        draft.secondaryProjectAllocation = TimeBlockProjectAllocation { *secondary, 1.0 - primaryFraction };
    else
        draft.secondaryProjectAllocation.reset();
    return draft;
}

QString buttonToolTip(const std::optional<QString>& value)
{
    if (value)
        return QStringLiteral("更改 Project 分配：") + *value;
    return QStringLiteral("添加 Project");
}

ProjectAllocationChoice normalized(ProjectAllocationChoice choice)
{
    if (choice.secondaryThemeID && !choice.primaryThemeID) {
        choice.primaryThemeID = choice.secondaryThemeID;
        choice.secondaryThemeID.reset();
    }
    if (choice.secondaryThemeID && choice.secondaryThemeID == choice.primaryThemeID)
        choice.secondaryThemeID.reset();
    if (choice.secondaryThemeID && !std::isfinite(choice.primaryFraction))
        choice.secondaryThemeID.reset();
    if (!choice.secondaryThemeID)
        choice.primaryFraction = 1.0;
    return choice;
}

} // namespace ProjectAllocationPresentation

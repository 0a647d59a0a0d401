#pragma once

#include "core/Theme.h"
#include "core/TimeBlock.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The result of assigning projects to a block: the primary project, the secondary one and
// the primary's share (1.0 whenever there is no secondary project).
struct ProjectAllocationChoice {
    std::optional<QUuid> primaryThemeID;
    std::optional<QUuid> secondaryThemeID;
    double primaryFraction = 1.0;

    friend bool operator==(const ProjectAllocationChoice&, const ProjectAllocationChoice&) = default;
};

// Texts and values the project allocation controls show.
namespace ProjectAllocationPresentation {

// fraction × 100 to the nearest integer, halves away from zero.
long long roundedPercent(double fraction);

// "Writing 70% + Reading 30%" for two shares, the name alone for one.
QString splitText(const QString& primaryName, double primaryFraction, const QString& secondaryName);

// The line a settled block's button shows; none without a primary project.
std::optional<QString> settledValueText(const TimeBlock& block);

// The first project of `themes` whose name equals `name` exactly.
std::optional<Theme> themeNamed(const QString& name, const std::vector<Theme>& themes);

// The line of a block whose suggestion waits for review, from the draft's names and share.
std::optional<QString> pendingValueText(const QString& primaryThemeName, const QString& secondaryThemeName,
    double primaryFraction, const std::vector<Theme>& themes);

// The block with its projects replaced by the draft's, as the modal starts from it.
TimeBlock pendingDraftBlock(const TimeBlock& block, const QString& primaryThemeName,
    const QString& secondaryThemeName, double primaryFraction, const std::vector<Theme>& themes);

// "更改 Project 分配：<value>" or "添加 Project".
QString buttonToolTip(const std::optional<QString>& value);

// A choice that can be stored as it is: never a secondary project without a primary one, never
// the same project twice. Either degenerate form becomes one project at 100%.
ProjectAllocationChoice normalized(ProjectAllocationChoice choice);

} // namespace ProjectAllocationPresentation

#pragma once

#include "core/Direction.h"
#include "core/DirectionLabel.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the directions page, its drawer and its sheets show, computed without widgets.
namespace DirectionSurfacePresentation {

// Every direction but the pending ones, in the given order.
std::vector<Direction> visibleDirections(const std::vector<Direction>& directions);
// "每天 2h", "每周上限 30m", "未设置预期".
QString expectationText(const Direction& direction);

QString periodText(ExpectationPeriod period); // "每天" / "每周"
QString unitText(ExpectationUnit unit); // "h" / "m"

// Drawer: "时间预期（上限）" for a boundary direction or expectation, else "时间预期".
QString expectationTitle(const Direction& direction);
// The labels offered for relating: the selectable system labels, in stored order.
std::vector<DirectionLabel> activeLabels(const std::vector<DirectionLabel>& labels);
// The value field's text as a number: only numeric characters kept, read as a decimal
// 64-bit integer; 0 when nothing is left or it cannot be read.
std::int64_t expectationValue(const QString& text);

// Label manager: "3 个方向" (each direction counted once), or "未使用".
QString usageText(const DirectionLabel& label, const std::vector<Direction>& directions);

} // namespace DirectionSurfacePresentation

#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// The top panel's fixed sizes, in pixels (the original's points).
namespace NotchLayoutMetrics {
inline constexpr double expandedWidth = 600;
inline constexpr double reminderExpandedWidth = 680;
inline constexpr double panelContentInset = 44;
inline constexpr double compactFallbackWidth = 300;
inline constexpr double panelHostingMargin = 4;
inline constexpr double compactFallbackMinimumSurfaceHeight = 18;
inline constexpr double compactHardwareLeadingWingWidth = 54;
inline constexpr double compactHardwareTrailingWingWidth = 42;
inline constexpr double compactHardwareWingSpan = compactHardwareLeadingWingWidth + compactHardwareTrailingWingWidth;
inline constexpr double compactHardwareOuterContentInset = 6;
inline constexpr double compactGlintRailWidth = compactHardwareTrailingWingWidth - 2 * compactHardwareOuterContentInset;
inline constexpr double compactStatusRowHeight = 20;
// The panel window: the wider surface plus the hosting margin.
inline constexpr double panelWidth = (expandedWidth > reminderExpandedWidth ? expandedWidth : reminderExpandedWidth)
    + panelHostingMargin;
} // namespace NotchLayoutMetrics

namespace NotchExpandedMastheadGeometry {
inline constexpr double minimumHeight = 32;
inline constexpr double railVerticalInset = 6;
inline constexpr double railScaleHeight = 42;
inline constexpr double railContextHeight = 22;
inline constexpr double railSeparatorHeight = 7;
inline constexpr double focusRailVerticalInset = 12;
inline constexpr double focusRailScaleHeight = 55;
inline constexpr double focusRailCornerRadius = 7;
inline constexpr double focusRailContentInset = 14;
inline constexpr double focusRailOuterInset = 24;
inline constexpr double focusActionTopSpacing = 14;
inline constexpr double focusActionBottomInset = 20;
inline constexpr double focusActionSpacing = 8;
inline constexpr double focusEndControlWidth = 172;
inline constexpr double focusSoundControlWidth = 44;
inline constexpr double focusNoteControlWidth = 44;

struct MastheadFrames {
    QRectF leading, camera, trailing;
};
struct FocusActionFrames {
    QRectF pauseResume, end, note, sound;
};

MastheadFrames mastheadFrames(double surfaceWidth, double cameraWidth, double physicalNotchHeight);
FocusActionFrames focusActionFrames(double contentWidth);
} // namespace NotchExpandedMastheadGeometry

namespace NotchDistributedScaleGeometry {
inline constexpr double maximumTickWidth = 3;
double tickCenterX(int index, int tickCount, double availableWidth);
} // namespace NotchDistributedScaleGeometry

enum class NotchScaleRhythm { recording, focus, breakTime };

struct NotchScalePresentation {
    NotchScaleRhythm rhythm = NotchScaleRhythm::recording;
    QString startLabel;
    QString endLabel;
    friend bool operator==(const NotchScalePresentation&, const NotchScalePresentation&) = default;

    // An open session shows a half-hour horizon from now.
    static NotchScalePresentation focus(const QDateTime& startedAt, const std::optional<QDateTime>& plannedEnd,
        const QDateTime& now, const Calendar& calendar);
};

struct NotchTodoSelectionItem {
    ActionTodo todo;
    bool isCore = false;
    friend bool operator==(const NotchTodoSelectionItem&, const NotchTodoSelectionItem&) = default;
};

namespace NotchTodoProjection {
// The core todo first, then the tasks in order; recurring todos never appear.
std::vector<NotchTodoSelectionItem> make(const std::optional<ActionTodo>& core, const std::vector<ActionTodo>& tasks);
} // namespace NotchTodoProjection

// Hit tests in Qt's y-down coordinates: the surface hangs from the top edge, so its two
// rounded corners are at the bottom (maxY).
namespace NotchPanelGeometry {
inline constexpr double fallbackClosedSurfaceWidth = NotchLayoutMetrics::compactFallbackWidth;
inline constexpr double hostingMargin = NotchLayoutMetrics::panelHostingMargin;
inline constexpr double visibleTolerance = 0;
inline constexpr double hoverTolerance = 10;
inline constexpr double expandedCornerRadius = 22;
inline constexpr double compactCornerRadius = 20;

bool containsSurface(const QPointF& point, const QRectF& frame, double cornerRadius, double tolerance);
// The top `headerHeight` pixels of the surface (x is not tested).
bool isHeaderPoint(const QPointF& point, const QRectF& bounds, double headerHeight);
// A surface of `size` centred on `area`'s horizontal middle, its top on the area's top.
QRectF topCentred(const QRectF& area, double width, double height);
} // namespace NotchPanelGeometry

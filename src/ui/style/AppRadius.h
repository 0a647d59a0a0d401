#pragma once

#include <QRectF>

#include <algorithm>

// Corner radii in pixels. `pill` is deliberately huge rather than half a control's height:
// drawn through cornerRadius() it turns any control into a capsule.
namespace AppRadius {

inline constexpr int small = 6;
inline constexpr int medium = 8;
inline constexpr int large = 12;
inline constexpr int pill = 9999;

// The radius to give QPainter for both axes of `rect`. Qt clamps the x and y radii
// separately, to half the width and half the height, so a large radius passed as is draws
// an ellipse; clamping it to half the shorter side keeps the ends round and the sides straight.
inline qreal cornerRadius(qreal radius, const QRectF& rect)
{
    return std::clamp<qreal>(radius, 0, std::min(rect.width(), rect.height()) / 2);
}

} // namespace AppRadius

#include "ui/shell/GlobalCapturePanelLayout.h"

#include <algorithm>
#include <cmath>

namespace GlobalCapturePanelLayout {

QPointF centredTopLeft(const QSizeF& panelSize, const QRectF& visibleFrame)
{
    const QPointF centre = visibleFrame.center();
    return { std::floor(centre.x() - panelSize.width() * 0.5),
        std::floor(centre.y() - panelSize.height() * 0.5 - verticalOffset) };
}

QPointF constrainedTopLeft(const QPointF& topLeft, const QSizeF& panelSize, const QRectF& visibleFrame)
{
    const QRectF& v = visibleFrame;
    const double x = panelSize.width() >= v.width()
        ? v.left()
        : std::min(v.left() + v.width() - panelSize.width(), std::max(topLeft.x(), v.left()));
    const double y = panelSize.height() >= v.height()
        ? v.top() + v.height() - panelSize.height()
        : std::min(v.top() + v.height() - panelSize.height(), std::max(topLeft.y(), v.top()));
    return { std::floor(x), std::floor(y) };
}

std::optional<double> noteTargetHeight(double contentHeight, double visibleHeight)
{
    if (!std::isfinite(contentHeight) || !std::isfinite(visibleHeight))
        return std::nullopt;
    const double cap = std::min(std::max(noteMinimumPanelHeight, visibleHeight - screenVerticalInset),
        noteMaximumPanelHeight);
    return std::min(cap, std::max(contentHeight, noteMinimumPanelHeight));
}

std::optional<double> todoTargetHeight(double contentHeight)
{
    if (!std::isfinite(contentHeight))
        return std::nullopt;
    return std::max(contentHeight, todoPanelHeight);
}

bool isMeaningfulHeightChange(double current, double target)
{
    return std::abs(current - target) > 1.0;
}

std::optional<int> screenContaining(
    const QPointF& topLeft, const QSizeF& panelSize, const std::vector<QRectF>& visibleFrames)
{
    const QRectF panel(topLeft, panelSize);
    for (std::size_t i = 0; i < visibleFrames.size(); ++i) {
        if (visibleFrames[i].intersects(panel))
            return int(i);
    }
    return std::nullopt;
}

std::optional<int> screenUnderPointer(
    const QPointF& pointer, const std::vector<QRectF>& frames, std::optional<int> primary)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(pointer))
            return int(i);
    }
    if (primary && *primary >= 0 && std::size_t(*primary) < frames.size())
        return primary;
    if (!frames.empty())
        return 0;
    return std::nullopt;
}

bool isStorableCorner(const QPointF& topLeft)
{
    return std::isfinite(topLeft.x()) && std::isfinite(topLeft.y());
}

} // namespace GlobalCapturePanelLayout

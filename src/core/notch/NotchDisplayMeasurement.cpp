#include "core/notch/NotchDisplayMeasurement.h"

#include <algorithm>
#include <cmath>

namespace NotchDisplayMeasurement {

bool hasCameraHousing(const NotchScreenInfo& screen)
{
    return screen.safeAreaTopInset > 0 || (screen.auxiliaryTopLeftWidth && *screen.auxiliaryTopLeftWidth > 0)
        || (screen.auxiliaryTopRightWidth && *screen.auxiliaryTopRightWidth > 0);
}

double topStatusBarHeight(const NotchScreenInfo& screen)
{
    const double gap = std::max(screen.availableFrame.top() - screen.frame.top(), 0.0);
    if (gap > 0)
        return gap;
    if (screen.safeAreaTopInset > 0)
        return screen.safeAreaTopInset;
    return 24;
}

NotchSize notchSize(const NotchScreenInfo& screen)
{
    if (!hasCameraHousing(screen))
        return { 190, topStatusBarHeight(screen) };
    const double height = screen.safeAreaTopInset > 0 ? screen.safeAreaTopInset : topStatusBarHeight(screen);
    double width = 190;
    if (screen.auxiliaryTopLeftWidth && screen.auxiliaryTopRightWidth && *screen.auxiliaryTopLeftWidth > 0
        && *screen.auxiliaryTopRightWidth > 0)
        width = std::clamp(
            screen.frame.width() - *screen.auxiliaryTopLeftWidth - *screen.auxiliaryTopRightWidth + 4, 180.0, 240.0);
    return { width, height };
}

NotchProfileValues measure(const NotchScreenInfo& screen)
{
    const bool housing = hasCameraHousing(screen);
    const NotchSize size = notchSize(screen);
    return { housing ? NotchPlacementMode::hardwareNotch : NotchPlacementMode::topBarFallback,
        housing ? size.height : topStatusBarHeight(screen), size.width, screen.name };
}

NotchProfileValues normalized(const NotchProfileValues& given)
{
    const double minimum = given.mode == NotchPlacementMode::hardwareNotch ? 24 : 20;
    return { given.mode, std::max(std::ceil(given.closedSurfaceHeight), minimum),
        std::clamp(std::ceil(given.notchWidth), 180.0, 240.0), given.screenName };
}

bool differs(const NotchProfileValues& current, const NotchProfileValues& next)
{
    return current.mode != next.mode || std::abs(current.closedSurfaceHeight - next.closedSurfaceHeight) > 0.5
        || std::abs(current.notchWidth - next.notchWidth) > 0.5 || current.screenName != next.screenName;
}

} // namespace NotchDisplayMeasurement

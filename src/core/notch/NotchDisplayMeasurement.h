#pragma once

#include <QRectF>
#include <QString>

#include <optional>

enum class NotchPlacementMode { hardwareNotch, topBarFallback };

// What the panel needs to know of one screen, in Qt's y-down logical pixels. Linux screens
// have no camera housing: the safe-area inset is 0 and there are no auxiliary areas.
struct NotchScreenInfo {
    QRectF frame;
    QRectF availableFrame;
    double safeAreaTopInset = 0;
    std::optional<double> auxiliaryTopLeftWidth;
    std::optional<double> auxiliaryTopRightWidth;
    QString name;
};

struct NotchSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const NotchSize&, const NotchSize&) = default;
};

// The measured values a display profile holds.
struct NotchProfileValues {
    NotchPlacementMode mode = NotchPlacementMode::topBarFallback;
    double closedSurfaceHeight = 38;
    double notchWidth = 190;
    QString screenName;
    friend bool operator==(const NotchProfileValues&, const NotchProfileValues&) = default;
};

namespace NotchDisplayMeasurement {

bool hasCameraHousing(const NotchScreenInfo& screen);
// The gap between the frame's and the available area's tops, else the safe-area inset,
// else 24.
double topStatusBarHeight(const NotchScreenInfo& screen);
NotchSize notchSize(const NotchScreenInfo& screen);
// What the panel controller hands the profile for this screen (before normalising).
NotchProfileValues measure(const NotchScreenInfo& screen);
// Rounded up and clamped: width 180…240, height at least 24 (housing) or 20 (fallback).
NotchProfileValues normalized(const NotchProfileValues& given);
// Whether `next` (already normalised) differs from `current` enough to publish.
bool differs(const NotchProfileValues& current, const NotchProfileValues& next);

} // namespace NotchDisplayMeasurement

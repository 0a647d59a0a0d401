#pragma once

#include <QFont>

// The size class a caller picks for a shared control; each control maps it to its own
// pixel sizes.
enum class AppControlSize { mini, small, regular, large, extraLarge };

namespace AppControlSizes {

// How opaque a disabled shared control is drawn: the platform's dimming, the control's own
// look unchanged.
inline constexpr double disabledOpacity = 0.4;

// The label type size for a control of that size.
int labelPixelSize(AppControlSize size);
// The application font at that label size.
QFont labelFont(AppControlSize size);

} // namespace AppControlSizes

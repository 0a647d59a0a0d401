#pragma once

// Whether the desktop blends translucent windows. An X11 session without a compositing
// manager paints their clear parts black, so floating panels then cut their own shape.
namespace DesktopCompositing {

bool translucentWindowsBlend();

} // namespace DesktopCompositing

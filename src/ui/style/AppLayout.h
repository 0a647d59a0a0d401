#pragma once

// Fixed widths and heights of the window's regions, in pixels.
namespace AppLayout {

inline constexpr int sidebarWidth = 200;
inline constexpr int inspectorWidth = 400;
inline constexpr int statusbarHeight = 44;
inline constexpr int laneTimeWidth = 48;
inline constexpr int laneActivityWidth = 120;
inline constexpr int gutterChrome = 16;
inline constexpr int gutterContent = 24;

} // namespace AppLayout

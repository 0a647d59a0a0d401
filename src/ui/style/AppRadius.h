#pragma once

// Corner radii in pixels. `pill` is deliberately huge rather than half a control's height:
// painters clamp it, so any control drawn with it becomes a capsule.
namespace AppRadius {

inline constexpr int small = 6;
inline constexpr int medium = 8;
inline constexpr int large = 12;
inline constexpr int pill = 9999;

} // namespace AppRadius

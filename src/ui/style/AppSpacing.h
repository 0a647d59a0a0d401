#pragma once

// Spacing steps in pixels: the number in each name times 4.
namespace AppSpacing {

inline constexpr int x1 = 4;
inline constexpr int x2 = 8;
inline constexpr int x3 = 12;
inline constexpr int x4 = 16;
inline constexpr int x5 = 20;
inline constexpr int x6 = 24;
inline constexpr int x8 = 32;
inline constexpr int x12 = 48;

} // namespace AppSpacing

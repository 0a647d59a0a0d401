#pragma once

// Display type sizes, in pixels (set with QFont::setPixelSize).
namespace AppFontSize {

inline constexpr int lg = 18;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;

} // namespace AppFontSize

#pragma once

// Interface type sizes, in pixels (set with QFont::setPixelSize).
namespace AppUIFontSize {

inline constexpr int micro = 10;
inline constexpr int caption = 11;
inline constexpr int meta = 12;
inline constexpr int body = 13;
inline constexpr int title = 15;
inline constexpr int heading = 17;

} // namespace AppUIFontSize

#pragma once

#include <QStringView>

// One colour of the design tokens as sRGB components and opacity, each 0...1.
// Built from the constant hexadecimal texts of the palette ("#RRGGBB" or "#RRGGBBAA").
struct DesignTokenRGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // Characters that are not letters or digits are trimmed from both ends, so a leading
    // "#" and surrounding blanks go. The rest must be 6 or 8 hexadecimal digits in either
    // case; anything else throws std::invalid_argument, since only the palette's own
    // constants are ever converted.
    static DesignTokenRGBA fromHex(QStringView hex);

    friend bool operator==(const DesignTokenRGBA&, const DesignTokenRGBA&) = default;
};

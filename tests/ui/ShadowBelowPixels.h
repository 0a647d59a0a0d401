#pragma once

#include "support/StripBrightness.h"

#include <QImage>
#include <QRect>

// How bright a picture is just below a box (4 to 10 down) and beyond the reach of a shadow of
// radius 24 cast 12 down (70 to 76 down), each over the box's middle half: such a shadow
// darkens the first.
struct BrightnessBelow {
    double below;
    double beyond;
};

inline BrightnessBelow brightnessBelow(const QImage& picture, const QRect& box)
{
    const int x0 = box.left() + box.width() / 4;
    const int x1 = box.right() - box.width() / 4;
    return { stripBrightness(picture, QRect(QPoint(x0, box.bottom() + 4), QPoint(x1, box.bottom() + 10))),
        stripBrightness(picture, QRect(QPoint(x0, box.bottom() + 70), QPoint(x1, box.bottom() + 76))) };
}

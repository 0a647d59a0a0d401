#pragma once

#include <QImage>
#include <QRect>

// The mean brightness (red + green + blue) of a strip of a picture; 0 for a strip outside it.
inline double stripBrightness(const QImage& image, const QRect& strip)
{
    const QRect inside = strip & image.rect();
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
        }
    return inside.isEmpty() ? 0 : sum / (inside.width() * inside.height());
}

#pragma once

#include "ui/controls/FocusRing.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// How many of the widget's pixels are drawn in (or near) the shared focus ring's colour.
inline int focusRingPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ring = FocusRing::color();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            lit += std::abs(qRed(p) - ring.red()) + std::abs(qGreen(p) - ring.green()) + std::abs(qBlue(p) - ring.blue()) < 60;
        }
    return lit;
}

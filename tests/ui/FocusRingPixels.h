#pragma once

#include "ui/controls/FocusRing.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// How many pixels around and on the widget, as its window shows them, are drawn in (or near)
// the shared focus ring's colour: the ring lies outside the widget.
inline int focusRingPixels(QWidget* widget)
{
    // A ring drawn by an overlay follows once the widget's paint asked for it.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* window = widget->window();
    const int room = FocusRing::outset + 1;
    const QRect around = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-room, -room, room, room)
        & window->rect();
    const QImage image = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ring = FocusRing::color();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            lit += std::abs(qRed(p) - ring.red()) + std::abs(qGreen(p) - ring.green()) + std::abs(qBlue(p) - ring.blue()) < 60;
        }
    return lit;
}

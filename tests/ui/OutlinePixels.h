#pragma once

#include <QImage>
#include <QWidget>

// What `widget` paints at a device scale of `scale`, through the same painting a screen of that
// scale runs. An outlined control registers with its ancestor on its first paint, so the
// widget is painted once before the picture is taken.
inline QImage renderedAt(QWidget* widget, qreal scale)
{
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    for (int pass = 0; pass < 2; ++pass) {
        image.fill(Qt::transparent);
        widget->render(&image);
    }
    return image;
}

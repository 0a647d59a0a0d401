#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// The soft shadow the top panel's surface casts into the window's clear margin below and
// beside it: the outline's silhouette blurred (a Gaussian of `radius`, approximated by three
// box passes at a quarter of the resolution), tinted and moved down by `offsetY`.
namespace NotchShadow {

struct Look {
    QColor colour;
    double radius = 0;
    double offsetY = 0;
};

// The surface's shadow for its placement and presentation.
Look look(bool hardwareNotch, bool expanded, QColor backdrop);
// The tinted, blurred silhouette at a quarter of the resolution (drawn at four times its
// size) and where its top left goes.
QImage render(const QPainterPath& outline, const Look& look, QPointF* topLeft);
void paint(QPainter& painter, const QPainterPath& outline, const Look& look);

} // namespace NotchShadow

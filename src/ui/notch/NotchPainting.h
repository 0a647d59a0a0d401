#pragma once

#include "core/notch/NotchSurfaceRules.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

// Drawing pieces of the top panel's surfaces, each a pure function of its values.
namespace NotchPainting {

// The 6 × 6 status dot with its aura (clear: none).
void statusDot(QPainter& p, const QPointF& centre, const QColor& colour, const QColor& aura, double diameter = 6);

// A Gaussian-like blur (three box passes) of a premultiplied image, in place.
void blur(QImage& image, double radius);

// The tick scale in `frame`; fixed spacing centres the row, distributed spreads it.
struct TickScale {
    NotchScaleRhythm rhythm = NotchScaleRhythm::recording;
    bool compact = false;
    std::optional<int> markerIndex;
    bool distributesTicks = false;
    std::optional<int> tickCountOverride;
    QColor colour(int index) const;
    void paint(QPainter& p, const QRectF& frame) const;
};

// "09:30 … 10:00 … 10:30" under a scale.
void timeLabels(QPainter& p, const QRectF& row, const QString& start, const QString& current, const QString& end);

// The glint rail in a frame railWidth × 10 whose top left is `origin`.
struct GlintRail {
    NotchScaleRhythm rhythm = NotchScaleRhythm::recording;
    double position = 0;
    NotchGlintGeometry geometry = NotchGlintGeometry::prototypeA();
    void paint(QPainter& p, const QPointF& origin) const;
};

// One frame of the attention reminder's light over a surface of `size`.
QImage reminderLight(const QSize& size, const QPointF& origin, const NotchReminderLightPhase& phase, qreal dpr = 1);

} // namespace NotchPainting

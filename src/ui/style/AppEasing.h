#pragma once

#include <QEasingCurve>

// The cubic curves the views animate with: one writer of each, shared by every area.
namespace AppEasing {

inline QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
inline QEasingCurve easeInOut() { return cubic(0.42, 0, 0.58, 1); }
inline QEasingCurve easeOut() { return cubic(0, 0, 0.58, 1); }

} // namespace AppEasing

#pragma once

#include <QPointer>

class QPainter;
class QWidget;

// A control whose 1-point outline is stroked on its frame's edge, half of it outside the
// widget: the nearest ancestor with room for that half paints the shape behind its children.
class OutlinedControl {
public:
    virtual ~OutlinedControl() = default;
    // The shape's fill and its outline, in the widget's own coordinates.
    virtual void paintOutlinedShape(QPainter& painter) const = 0;

protected:
    // From the control's paint: makes sure an ancestor paints the outer half.
    void keepOutlineBehind(QWidget* self);
    // After a change of look: the ancestor repaints the outer half.
    static void updateOutlineBehind(QWidget* self);

private:
    // The ancestor's outline painter this control is registered with: later paints skip the
    // lookup, which would build a name on every paint.
    QPointer<QObject> m_behind;
};

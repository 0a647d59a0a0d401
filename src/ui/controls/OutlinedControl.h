#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QPainter;

// A control whose 1-point outline is stroked on its frame's edge (OutlineStroke::Lie::onEdge):
// at a device scale of 2 half of it lies outside the widget, and the nearest ancestor with room
// for that half paints the shape behind its children.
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

// A plain container drawn as a rounded rectangle filled over its whole frame and outlined on its
// edge by a 1-point line.
class OutlinedBox : public QWidget, public OutlinedControl {
public:
    OutlinedBox(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent = nullptr);
    void setColors(const QColor& fill, const QColor& stroke);
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill, m_stroke;
};

// A line edit on a rounded rectangle outlined on its edge, in place of a style sheet's border,
// which can only lie inside. Its style sheet should leave out the background and the border.
class OutlinedLineEdit : public QLineEdit, public OutlinedControl {
public:
    OutlinedLineEdit(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent = nullptr);
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill, m_stroke;
};

#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget faded and scaled about an anchor given as a fraction of its size ((0, 0) the
// top-left corner, (0.5, 0.5) the centre), for transitions that grow a view into place. At
// opacity 1 and scale 1 it draws the widget as it is.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ScaleFadeEffect(QPointF anchor, QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }
    QPointF anchor() const { return m_anchor; }
    void setOpacity(double opacity);
    void setScale(double scale);

protected:
    void draw(QPainter* painter) override;

private:
    QPointF m_anchor;
    double m_opacity = 1;
    double m_scale = 1;
};

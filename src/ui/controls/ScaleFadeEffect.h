#pragma once

#include "ui/controls/BlurredShadow.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

#include <optional>

// Draws a widget faded and scaled about an anchor given as a fraction of its size ((0, 0) the
// top-left corner, (0.5, 0.5) the centre), for transitions that grow a view into place. At
// opacity 1, scale 1 and no offset it draws the widget as it is; an offset moves the picture
// (a transition that moves a view in from an edge). A widget that casts a shadow gives it
// here (Qt draws one effect per widget): it fades and scales with the widget, as one picture
// with it, and stays at rest.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ScaleFadeEffect(QPointF anchor, QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }
    QPointF anchor() const { return m_anchor; }
    QPointF offset() const { return m_offset; }
    void setOpacity(double opacity);
    void setScale(double scale);
    void setOffset(QPointF offset);
    // The shadow of the widget's rounded rectangle of `cornerRadius`.
    void setShadow(const BlurredShadow::Look& shadow, qreal cornerRadius);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QPointF m_anchor;
    double m_opacity = 1;
    double m_scale = 1;
    QPointF m_offset;
    std::optional<BlurredShadow::Look> m_shadow;
    qreal m_cornerRadius = 0;
    QImage m_layer; // a faded widget over its shadow
};

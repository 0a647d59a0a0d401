#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <optional>
#include <utility>

// One line of text inside a timeline layer: a frame in the layer's coordinates, an opacity
// computed from the layer's height, and a text cut with an ellipsis to the frame's width.
// It never wraps and never draws outside its frame's width.
class NativeTextLayer {
public:
    NativeTextLayer() = default;
    NativeTextLayer(const QFont& font, const QColor& color, Qt::Alignment alignment);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    const QRectF& frame() const { return m_frame; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    double opacity() const { return m_opacity; }
    bool isVisible() const { return m_opacity > 0 && !m_text.isEmpty() && m_frame.width() > 0; }
    const QFont& font() const { return m_font; }
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    // The text as drawn at the current width.
    QString displayedText() const;

    // The height, from the top of the frame's coordinates, that the drawn glyphs must stay
    // within: a line that would be cut at that edge is lifted onto it, one taller than the
    // height is not drawn. Absent: the glyphs go where the frame puts them.
    void setFitHeight(std::optional<double> height) { m_fitHeight = height; }
    // The drawn glyphs' top and bottom from the baseline, fallback faces included.
    std::pair<double, double> inkExtent() const;

    // Draws at the frame, translated by the layer's origin; the line is centred on the frame.
    void paint(QPainter& painter, const QPointF& origin, double layerOpacity = 1.0) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics { QFont() };
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_text;
    QRectF m_frame;
    double m_opacity = 1;
    std::optional<double> m_fitHeight;
    // The cut text, its advance and its laid-out glyphs, kept until the text or the width
    // changes: a zoom frame only moves and fades texts, so it shapes none.
    void prepare() const;
    mutable QString m_elided;
    mutable double m_elidedWidth = -1;
    mutable double m_advance = 0;
    mutable double m_lineAscent = 0; // of the laid-out line, fallback fonts included
    mutable double m_inkTop = 0; // the glyphs' extent from the baseline, fallback fonts included
    mutable double m_inkBottom = 0;
    mutable QStaticText m_static;
};

namespace NativeLayerFactory {

// Every text of the timeline is made here, so all of them cut and align alike.
NativeTextLayer textLayer(const QFont& font, const QColor& color, Qt::Alignment alignment);

// The interface font at a pixel size and weight; `monospaced` picks the fixed-pitch face.
QFont font(int pixelSize, QFont::Weight weight, bool monospaced = false);

} // namespace NativeLayerFactory

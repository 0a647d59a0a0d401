#include "ui/today/NativeLayerFactory.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

NativeTextLayer::NativeTextLayer(const QFont& font, const QColor& color, Qt::Alignment alignment)
    : m_font(font)
    , m_metrics(font)
    , m_color(color)
    , m_alignment(alignment)
{
}

void NativeTextLayer::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_elidedWidth = -1;
    m_naturalWidth = -1;
}

double NativeTextLayer::naturalWidth() const
{
    if (m_naturalWidth < 0)
        m_naturalWidth = m_metrics.horizontalAdvance(m_text);
    return m_naturalWidth;
}

void NativeTextLayer::prepare() const
{
    if (m_elidedWidth == m_frame.width())
        return;
    m_elided = m_metrics.elidedText(m_text, Qt::ElideRight, m_frame.width());
    m_elidedWidth = m_frame.width();
    m_advance = m_metrics.horizontalAdvance(m_elided);
    m_static = QStaticText(m_elided);
    m_static.setTextFormat(Qt::PlainText); // titles and names are outside text
    m_static.prepare(QTransform(), m_font);
    // Glyphs from a fallback face (Chinese text in a Latin face) make the line taller; the
    // static text is placed by its line's top, so keep its baseline where drawText puts it.
    QTextLayout layout(m_elided, m_font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    m_lineAscent = line.isValid() ? line.ascent() : m_metrics.ascent();
    // The outlines, fallback faces included (the metrics' tight rectangle knows one face only).
    QPainterPath outline;
    outline.addText(0, 0, m_font, m_elided);
    const QRectF ink = outline.boundingRect();
    m_inkTop = ink.top();
    m_inkBottom = ink.bottom();
}

QString NativeTextLayer::displayedText() const
{
    prepare();
    return m_elided;
}

void NativeTextLayer::paint(QPainter& painter, const QPointF& origin, double layerOpacity) const
{
    if (!isVisible())
        return;
    prepare();
    if (m_elided.isEmpty())
        return;
    const QRectF frame = m_frame.translated(origin);
    const double lineHeight = m_metrics.ascent() + m_metrics.descent();
    double baseline = frame.top() + (frame.height() - lineHeight) / 2 + m_metrics.ascent();
    if (m_fitHeight && m_inkBottom > m_inkTop) {
        // Glyphs that cannot show whole are not shown at all: halves read as another line.
        if (m_inkBottom - m_inkTop > *m_fitHeight)
            return;
        const double top = origin.y();
        const double bottom = origin.y() + *m_fitHeight;
        if (baseline + m_inkBottom > bottom)
            baseline = bottom - m_inkBottom;
        if (baseline + m_inkTop < top)
            baseline = (top + bottom) / 2 - (m_inkTop + m_inkBottom) / 2;
    }
    // On a whole device pixel: glyphs then come straight from the glyph cache, and a
    // zoom frame, which moves every text by fractions, draws them crisp and fast.
    const double deviceY = painter.transform().map(QPointF(0, baseline)).y();
    baseline += std::round(deviceY) - deviceY;
    const double top = baseline - m_lineAscent;
    double x = frame.left();
    if (m_alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        x = (m_alignment & Qt::AlignRight) ? frame.right() - m_advance
                                           : frame.left() + (frame.width() - m_advance) / 2;
    }
    painter.setOpacity(layerOpacity * m_opacity);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawStaticText(QPointF(x, top), m_static);
    painter.setOpacity(1);
}

namespace NativeLayerFactory {

NativeTextLayer textLayer(const QFont& font, const QColor& color, Qt::Alignment alignment)
{
    return NativeTextLayer(font, color, alignment);
}

QFont font(int pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace NativeLayerFactory

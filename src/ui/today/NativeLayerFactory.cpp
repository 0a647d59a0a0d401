#include "ui/today/NativeLayerFactory.h"

#include <QFontDatabase>
#include <QGuiApplication>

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
}

QString NativeTextLayer::displayedText() const
{
    if (m_elidedWidth != m_frame.width()) {
        m_elided = m_metrics.elidedText(m_text, Qt::ElideRight, m_frame.width());
        m_elidedWidth = m_frame.width();
    }
    return m_elided;
}

void NativeTextLayer::paint(QPainter& painter, const QPointF& origin, double layerOpacity) const
{
    if (!isVisible())
        return;
    const QString shown = displayedText();
    if (shown.isEmpty())
        return;
    const QRectF frame = m_frame.translated(origin);
    const double lineHeight = m_metrics.ascent() + m_metrics.descent();
    const double baseline = frame.top() + (frame.height() - lineHeight) / 2 + m_metrics.ascent();
    double x = frame.left();
    if (m_alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double width = m_metrics.horizontalAdvance(shown);
        x = (m_alignment & Qt::AlignRight) ? frame.right() - width : frame.left() + (frame.width() - width) / 2;
    }
    painter.setOpacity(layerOpacity * m_opacity);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QPointF(x, baseline), shown);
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

#include "ui/style/ReflectionWritingLayout.h"

#include <QFontMetricsF>

#include <algorithm>

ReflectionWritingLayout::ReflectionWritingLayout(const QFont& font, qreal lineSpacing)
    : m_font(font)
    , m_lineSpacing(lineSpacing)
{
}

qreal ReflectionWritingLayout::fixedLineHeight() const
{
    return QFontMetricsF(m_font).lineSpacing() + m_lineSpacing;
}

qreal ReflectionWritingLayout::defaultBaselineOffset() const
{
    return QFontMetricsF(m_font).ascent();
}

bool ReflectionWritingLayout::adjustLine(QRectF& lineFragment, QRectF& usedRect, qreal& baselineOffset) const
{
    const qreal fixedHeight = fixedLineHeight();
    const qreal shift = std::max<qreal>(0, defaultBaselineOffset() - baselineOffset);
    baselineOffset += shift;
    lineFragment.setHeight(std::max(fixedHeight, shift + lineFragment.height()));
    usedRect.setHeight(std::max(fixedHeight, shift + usedRect.height()));
    return true;
}

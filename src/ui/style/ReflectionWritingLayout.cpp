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

QTextBlockFormat ReflectionWritingLayout::blockFormat() const
{
    // A document's line is the font's ascent plus descent; the rest of the fixed height goes
    // below it: between the lines of a paragraph as their distance, after its last line (an
    // empty paragraph's only one) as its bottom margin.
    const QFontMetricsF metrics(m_font);
    const qreal below = std::max<qreal>(0, fixedLineHeight() - (metrics.ascent() + metrics.descent()));
    QTextBlockFormat format;
    format.setLineHeight(below, QTextBlockFormat::LineDistanceHeight);
    format.setBottomMargin(below);
    return format;
}

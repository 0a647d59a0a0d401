#pragma once

#include <QFont>
#include <QRectF>
#include <QTextBlockFormat>

// The line geometry of the reflection editors: every line is at least one line of `font`
// plus the line spacing tall, and a line whose baseline would sit above the font's own
// baseline is pushed down to it. Taller content keeps its own height. Whoever lays out the
// text passes each line it makes through adjustLine(); the quick-capture note measures its
// height that way.
class ReflectionWritingLayout {
public:
    ReflectionWritingLayout(const QFont& font, qreal lineSpacing);

    const QFont& font() const { return m_font; }
    // The space after every line.
    qreal lineSpacing() const { return m_lineSpacing; }

    // The font's natural line height plus the line spacing.
    qreal fixedLineHeight() const;
    // The font's natural distance from a line's top to its baseline.
    qreal defaultBaselineOffset() const;

    // Adjusts one proposed line in place: the baseline offset is never above the font's,
    // and both rectangles are at least fixedLineHeight() tall (origin and width unchanged).
    // Answers true: the adjusted geometry is to be used.
    bool adjustLine(QRectF& lineFragment, QRectF& usedRect, qreal& baselineOffset) const;

    // The paragraph format under which a text document lays every line of the font out
    // at least fixedLineHeight() tall, an empty line too, the space below the text.
    QTextBlockFormat blockFormat() const;

private:
    QFont m_font;
    qreal m_lineSpacing;
};

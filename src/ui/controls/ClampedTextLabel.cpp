#include "ui/controls/ClampedTextLabel.h"

#include "ui/controls/PaintedAccessibility.h"
#include "ui/controls/ShownTextFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

ClampedTextLabel::ClampedTextLabel(const QString& text, const QFont& font, const QColor& color, int maxLines,
    Elide elide, qreal lineSpacing, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
    , m_elide(elide)
    , m_lineSpacing(lineSpacing)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Read as the label it stands for, the whole text even where the lines cut it.
    PaintedAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

void ClampedTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    forget();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedTextLabel::forget() const
{
    m_lines.fill({});
    m_sizeHint = {};
}

QStringList ClampedTextLabel::visibleLines(int width) const
{
    if (width <= 0)
        return {};
    for (const Lines& kept : m_lines) {
        if (kept.width == width)
            return kept.lines;
    }
    Lines& slot = m_lines[m_next];
    m_next = (m_next + 1) % m_lines.size();
    slot = { width, clampedLines(m_text, font(), width, m_maxLines, m_elide) };
    return slot.lines;
}

QStringList ClampedTextLabel::clampedLines(const QString& fullText, const QFont& font, int width, int maxLines, Elide elide)
{
    if (width <= 0)
        return {};
    maxLines = std::max(1, maxLines);
    QStringList lines;
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    // Only what the lines can show is laid out: a title of any length costs an ordinary one's.
    if (maxLines == 1) {
        // One line: its breaks are spaces, and a cut middle keeps the text's own end.
        lines << ShownTextFit::elided(metrics, fullText, elide == Elide::middle ? Qt::ElideMiddle : Qt::ElideRight, width);
    } else {
        const QString shown = ShownTextFit::cut(exact, fullText, width, maxLines);
        // A text layout breaks lines only at line separators.
        QString text = shown;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> ranges;
        while (ranges.size() <= maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ranges.append({ line.textStart(), line.textLength() });
        }
        layout.endLayout();
        for (int i = 0; i < ranges.size() && i < maxLines; ++i) {
            const bool last = i == maxLines - 1 && ranges.size() > maxLines;
            QString piece = text.mid(ranges[i].first, ranges[i].second);
            while (piece.endsWith(QChar::LineSeparator))
                piece.chop(1);
            if (last) {
                // The rest of the text folded into the last line, cut at its end.
                const QString rest = shown.mid(ranges[i].first).replace(QLatin1Char('\n'), QLatin1Char(' '));
                piece = metrics.elidedText(rest, Qt::ElideRight, width);
            }
            lines << piece;
        }
    }
    return lines;
}

int ClampedTextLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const int count = std::max<qsizetype>(1, visibleLines(std::max(1, width)).size());
    return static_cast<int>(std::ceil(count * metrics.height() + (count - 1) * m_lineSpacing));
}

QSize ClampedTextLabel::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    const QFontMetrics metrics(font());
    const int width = std::min(320, metrics.horizontalAdvance(ShownTextFit::cut(QFontMetricsF(font()), m_text, 320, 1)) + 2);
    m_sizeHint = { width, heightForWidth(width) };
    return m_sizeHint;
}

QSize ClampedTextLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return { 20, metrics.height() };
}

void ClampedTextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        forget();
    QWidget::changeEvent(event);
}

void ClampedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetrics metrics(font());
    qreal y = metrics.ascent();
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.height() + m_lineSpacing;
    }
}

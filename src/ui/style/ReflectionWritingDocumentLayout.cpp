#include "ui/style/ReflectionWritingDocumentLayout.h"

#include <QPainter>
#include <QVariant>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <limits>

ReflectionWritingDocumentLayout::ReflectionWritingDocumentLayout(QTextDocument* document, ReflectionWritingLayout rule)
    : QAbstractTextDocumentLayout(document)
    , m_rule(std::move(rule))
{
    layoutDocument();
}

void ReflectionWritingDocumentLayout::layoutDocument()
{
    QTextDocument* doc = document();
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    const qreal left = frame.leftMargin() + frame.border() + frame.padding();
    const qreal right = frame.rightMargin() + frame.border() + frame.padding();
    const qreal top = frame.topMargin() + frame.border() + frame.padding();
    const qreal bottom = frame.bottomMargin() + frame.border() + frame.padding();
    const qreal width = std::max<qreal>(doc->pageSize().width(), 0);
    const qreal lineWidth = std::max<qreal>(width - left - right, 1);
    QTextOption option = doc->defaultTextOption();

    m_blockRects.assign(std::size_t(std::max(doc->blockCount(), 0)), QRectF());
    qreal y = top;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->beginLayout();
        qreal height = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            // The proposed line carries the spacing after it, as the rule expects.
            QRectF fragment(left, height, lineWidth, line.height() + m_rule.lineSpacing());
            QRectF used = fragment;
            qreal baseline = line.ascent();
            m_rule.adjustLine(fragment, used, baseline);
            line.setPosition(QPointF(left, height + baseline - line.ascent()));
            height += fragment.height();
        }
        layout->endLayout();
        layout->setPosition(QPointF(0, y));
        const int number = block.blockNumber();
        if (number >= 0 && std::size_t(number) < m_blockRects.size())
            m_blockRects[std::size_t(number)] = QRectF(0, y, width, height);
        y += height;
    }
    m_size = QSizeF(width, y + bottom);
}

void ReflectionWritingDocumentLayout::documentChanged(int, int, int)
{
    const QSizeF before = m_size;
    layoutDocument();
    if (m_size != before)
        Q_EMIT documentSizeChanged(m_size);
    Q_EMIT update(QRectF(0, 0, std::numeric_limits<qreal>::max() / 4, std::numeric_limits<qreal>::max() / 4));
}

QRectF ReflectionWritingDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (number < 0 || std::size_t(number) >= m_blockRects.size())
        return {};
    return m_blockRects[std::size_t(number)];
}

QRectF ReflectionWritingDocumentLayout::frameBoundingRect(QTextFrame*) const
{
    return QRectF(QPointF(0, 0), m_size);
}

int ReflectionWritingDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    QTextDocument* doc = document();
    QTextBlock hit;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        hit = block;
        if (point.y() < blockBoundingRect(block).bottom())
            break;
    }
    if (!hit.isValid())
        return -1;
    QTextLayout* layout = hit.layout();
    const QPointF inBlock = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const bool last = i == layout->lineCount() - 1;
        const qreal next = last ? std::numeric_limits<qreal>::max() : layout->lineAt(i + 1).y();
        if (inBlock.y() >= next)
            continue;
        if (accuracy == Qt::ExactHit
            && (inBlock.y() < line.y() || inBlock.x() < line.x() || inBlock.x() > line.x() + line.naturalTextWidth()))
            return -1;
        return hit.position() + line.xToCursor(inBlock.x());
    }
    return accuracy == Qt::ExactHit ? -1 : hit.position() + hit.length() - 1;
}

void ReflectionWritingDocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    const QVariant width = property("cursorWidth");
    const int cursorWidth = width.isValid() ? std::max(width.toInt(), 1) : 1;
    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (context.clip.isValid() && !blockBoundingRect(block).intersects(context.clip))
            continue;
        QTextLayout* layout = block.layout();
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int from = std::max(selection.cursor.selectionStart(), start) - start;
            const int to = std::min(selection.cursor.selectionEnd(), start + length) - start;
            if (to > from)
                selections.append(QTextLayout::FormatRange { from, to - from, selection.format });
        }
        layout->draw(painter, QPointF(), selections, context.clip);
        // A position below -1 stands for one inside the text an input method composes.
        const int cursor = context.cursorPosition;
        const bool composing = cursor < -1 && !layout->preeditAreaText().isEmpty();
        if (composing || (cursor >= start && cursor < start + length))
            layout->drawCursor(painter, QPointF(), composing ? layout->preeditAreaPosition() - (cursor + 2) : cursor - start,
                cursorWidth);
    }
    painter->restore();
}

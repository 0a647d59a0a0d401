#pragma once

#include "ui/style/ReflectionWritingLayout.h"

#include <QAbstractTextDocumentLayout>

#include <vector>

class QTextDocument;

// Lays out a plain reflection text line by line through `ReflectionWritingLayout`: every line,
// an empty one too, is at least one line of the rule's font plus its spacing, and a baseline
// above the font's own is moved down to it. The document's root frame margins are kept.
class ReflectionWritingDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    ReflectionWritingDocumentLayout(QTextDocument* document, ReflectionWritingLayout rule);

    const ReflectionWritingLayout& rule() const { return m_rule; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return m_size; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layoutDocument();

    ReflectionWritingLayout m_rule;
    QSizeF m_size;
    std::vector<QRectF> m_blockRects; // by block number
};

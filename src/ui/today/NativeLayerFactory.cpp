#include "ui/today/NativeLayerFactory.h"

#include "core/text/ShownText.h"
#include "ui/controls/ShownTextFit.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {

// One glyph's outline extent from its baseline, as QPainterPath::addText outlines it.
struct GlyphInk {
    double top = 0;
    double bottom = 0;
    bool empty = true;
};

// Kept per face and glyph: outlining runs the font's hinting program, and a text that changes
// every minute (a live block's end) holds the same few glyphs. Texts are laid out where they
// are painted, on the GUI thread.
GlyphInk glyphInk(const QRawFont& face, quint32 glyph)
{
    static QHash<QRawFont, QHash<quint32, GlyphInk>> kept;
    if (kept.size() > 64)
        kept.clear();
    QHash<quint32, GlyphInk>& glyphs = kept[face];
    if (const auto found = glyphs.constFind(glyph); found != glyphs.constEnd())
        return *found;
    GlyphInk ink;
    const QPainterPath outline = face.pathForGlyph(glyph);
    if (!outline.isEmpty()) {
        const QRectF bounds = outline.boundingRect();
        ink = { bounds.top(), bounds.bottom(), false };
    }
    if (glyphs.size() > 4096)
        glyphs.clear();
    glyphs.insert(glyph, ink);
    return ink;
}

} // namespace

NativeTextLayer::NativeTextLayer(const QFont& font, const QColor& color, Qt::Alignment alignment)
    : m_font(font)
    , m_metrics(font)
    , m_color(color)
    , m_alignment(alignment)
{
}

void NativeTextLayer::setText(const QString& text)
{
    // Outside text (titles, application names) is kept only as far as a line can show it.
    QString shown = ShownText::bounded(text);
    if (shown == m_text)
        return;
    m_text = std::move(shown);
    m_elidedWidth = -1;
}

void NativeTextLayer::prepare() const
{
    if (m_elidedWidth == m_frame.width())
        return;
    m_elided = ShownTextFit::elided(m_metrics, m_text, Qt::ElideRight, m_frame.width());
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
    // The outlines, fallback faces included (the metrics' tight rectangle knows one face only):
    // the union of the laid-out glyphs' outlines, each placed on the line's baseline.
    bool inked = false;
    bool kept = true;
    m_inkTop = 0;
    m_inkBottom = 0;
    if (line.isValid()) {
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont face = run.rawFont();
            // Where no installed face has the script, Qt draws boxes whose outline the raw face
            // does not give as the text's outline does: that text is outlined whole.
            if (!face.isValid() || face.pixelSize() <= 0) {
                kept = false;
                break;
            }
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                const GlyphInk ink = glyphInk(face, indexes[i]);
                if (ink.empty)
                    continue;
                const double shift = positions[i].y() - line.y() - line.ascent();
                m_inkTop = inked ? std::min(m_inkTop, ink.top + shift) : ink.top + shift;
                m_inkBottom = inked ? std::max(m_inkBottom, ink.bottom + shift) : ink.bottom + shift;
                inked = true;
            }
        }
    }
    if (!kept) {
        QPainterPath outline;
        outline.addText(0, 0, m_font, m_elided);
        const QRectF ink = outline.boundingRect();
        m_inkTop = ink.top();
        m_inkBottom = ink.bottom();
    }
}

std::pair<double, double> NativeTextLayer::inkExtent() const
{
    prepare();
    return { m_inkTop, m_inkBottom };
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

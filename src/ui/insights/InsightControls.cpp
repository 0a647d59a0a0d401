#include "ui/insights/InsightControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/ShownTextFit.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/insights/InsightsPresentation.h"
#include "ui/style/AppColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace InsightControls {

namespace {

void drawFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius)
{
    FocusRing::paint(painter, widget, rect, radius);
}

} // namespace

QLabel* text(const QString& value, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent, bool wraps)
{
    QLabel* label = DrawerPainting::label(value, pixelSize, weight, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    return label;
}

QuietPanel::QuietPanel(QWidget* parent, Corners corners)
    : QWidget(parent)
    , m_corners(corners)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
}

void QuietPanel::paintOutlinedShape(QPainter& painter) const
{
    // The stroke is centred on the outline.
    DrawerPainting::roundedRect(painter, QRectF(rect()), 8, AppColor::raisedSurface(), AppColor::border());
}

void QuietPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (m_corners == Corners::all) {
        keepOutlineBehind(this);
        paintOutlinedShape(painter);
        return;
    }
    QPainterPath path;
    const qreal radius = 8;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    // Stroked on the outline, then clipped to it: only the stroke's inner half shows.
    painter.setClipPath(path);
    painter.fillPath(path, AppColor::raisedSurface());
    painter.setPen(QPen(AppColor::border(), 1));
    painter.drawPath(path);
}

FieldFrame::FieldFrame(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
{
}

void FieldFrame::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), m_radius, m_fill, m_stroke);
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

ElidedText::ElidedText(const QString& value, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent,
    Qt::Alignment alignment)
    : QWidget(parent)
    , m_text(value)
    , m_color(color)
    , m_alignment(alignment)
{
    setFont(DrawerPainting::font(pixelSize, weight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(value);
}

QSize ElidedText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The natural width matters only up to a wide window's: no more is measured.
    return { metrics.horizontalAdvance(ShownTextFit::bounded(QFontMetricsF(font()), m_text, 4096)) + 1, metrics.height() };
}

QSize ElidedText::minimumSizeHint() const { return { 0, QFontMetrics(font()).height() }; }

void ElidedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    const QFontMetrics metrics(font());
    painter.drawText(rect(), int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
        ShownTextFit::elided(metrics, m_text, Qt::ElideRight, width()));
}

TextButton::TextButton(const QString& value, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setText(value);
    setAccessibleName(value);
    setFocusPolicy(Qt::StrongFocus);
    const int size = style == Style::sourceLink ? 11 : 12;
    const QFont::Weight weight = style == Style::chip ? QFont::Normal : QFont::Medium;
    setFont(DrawerPainting::font(size, weight));
    // A chip grows in height to wrap its prompt.
    QSizePolicy policy(QSizePolicy::Fixed, style == Style::chip ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(style == Style::chip);
    setSizePolicy(policy);
    // The pressed look reaches the outline's outer half too.
    connect(this, &QAbstractButton::pressed, this, [this] { updateOutlineBehind(this); });
    connect(this, &QAbstractButton::released, this, [this] { updateOutlineBehind(this); });
}

void TextButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    updateOutlineBehind(this);
}

int TextButton::padding() const { return m_style == Style::primary ? 11 : m_style == Style::ghost ? 9 : 8; }

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = m_style == Style::chip ? metrics.height() + 10 : m_style == Style::sourceLink ? 26 : 28;
    return { metrics.horizontalAdvance(text()) + padding() * 2, height };
}

int TextButton::heightForWidth(int width) const
{
    if (m_style != Style::chip)
        return sizeHint().height();
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(
        QRect(0, 0, std::max(1, width - padding() * 2), 100000), Qt::AlignLeft | Qt::TextWordWrap, text());
    const int lines = std::max(1, (bounds.height() + metrics.leading()) / std::max(1, metrics.lineSpacing()));
    return lines * metrics.lineSpacing() - metrics.leading() + 10;
}

TextButton::Shape TextButton::shape() const
{
    const bool pressed = isDown();
    Shape shape { AppColor::textMuted(), {}, {}, 5 };
    switch (m_style) {
    case Style::primary:
        shape.text = AppColor::onAction();
        if (pressed)
            shape.text.setAlphaF(0.8);
        shape.fill = pressed ? AppColor::actionActive() : AppColor::action();
        shape.stroke = AppColor::actionHover();
        break;
    case Style::ghost:
        shape.text = pressed ? AppColor::textSecondary() : AppColor::textMuted();
        if (pressed)
            shape.fill = AppColor::controlPressed();
        break;
    case Style::sourceLink:
        shape.text = pressed ? AppColor::textSecondary() : AppColor::textMuted();
        shape.stroke = pressed ? AppColor::textFaint() : AppColor::border();
        break;
    case Style::chip:
        shape.text = m_selected ? AppColor::textSecondary() : AppColor::textMuted();
        if (m_selected)
            shape.fill = AppColor::controlSelected();
        shape.stroke = m_selected ? AppColor::textFaint() : AppColor::border();
        shape.radius = height() / 2.0;
        break;
    }
    return shape;
}

void TextButton::paintOutlinedShape(QPainter& painter) const
{
    const Shape s = shape();
    // The outline in front of the fill, centred on the shape's edge.
    DrawerPainting::roundedRect(painter, QRectF(rect()), s.radius, s.fill, s.stroke);
}

void TextButton::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Shape s = shape();
    const qreal radius = s.radius;
    const QColor textColor = s.text;
    paintOutlinedShape(painter);
    drawFocusRing(painter, this, QRectF(rect()), radius);
    painter.setPen(textColor);
    const int inset = padding();
    if (m_style == Style::chip) {
        painter.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
        return;
    }
    painter.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignCenter | Qt::TextSingleLine,
        ShownTextFit::elided(QFontMetrics(font()), text(), Qt::ElideRight, width() - inset * 2));
}

SymbolButton::SymbolButton(const QString& symbol, const QString& value, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_label(value)
    , m_look(std::move(look))
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(DrawerPainting::font(m_look.fontSize, QFont::Medium));
    setSizePolicy(m_look.truncates ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!value.isEmpty())
        setAccessibleName(value);
}

void SymbolButton::setLook(Look look)
{
    m_look = std::move(look);
    update();
    updateOutlineBehind(this);
}

void SymbolButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateOutlineBehind(this);
}

void SymbolButton::paintOutlinedShape(QPainter& painter) const
{
    // Plain and borderless: the press changes nothing.
    const QColor fill = isEnabled() ? m_look.fill : (m_look.disabledFill.isValid() ? m_look.disabledFill : m_look.fill);
    DrawerPainting::roundedRect(painter, QRectF(rect()), m_look.radius, fill, m_look.stroke);
}

void SymbolButton::setLabel(const QString& value)
{
    m_label = value;
    updateGeometry();
    update();
}

QSize SymbolButton::sizeHint() const
{
    int width = m_look.horizontalInset * 2 + m_look.symbolSize;
    if (!m_label.isEmpty())
        width += m_look.spacing + QFontMetrics(font()).horizontalAdvance(m_label);
    return { std::max(width, m_look.minimumWidth), m_look.height };
}

QSize SymbolButton::minimumSizeHint() const
{
    if (!m_look.truncates || m_label.isEmpty())
        return sizeHint();
    // The label gives way first: the insets, the symbol and an ellipsis stay.
    const int width = m_look.horizontalInset * 2 + m_look.symbolSize + m_look.spacing
        + QFontMetrics(font()).horizontalAdvance(QStringLiteral("…"));
    return { std::max(width, m_look.minimumWidth), m_look.height };
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    paintOutlinedShape(painter);
    drawFocusRing(painter, this, QRectF(rect()), m_look.radius);
    const QColor content = enabled ? m_look.content
                                   : (m_look.disabledContent.isValid() ? m_look.disabledContent : AppColor::textFaint());
    int contentWidth = m_look.symbolSize;
    const QFontMetrics metrics(font());
    int textWidth = 0;
    if (!m_label.isEmpty()) {
        textWidth = std::min(metrics.horizontalAdvance(m_label),
            width() - m_look.horizontalInset * 2 - m_look.symbolSize - m_look.spacing);
        contentWidth += m_look.spacing + textWidth;
    }
    int x = m_label.isEmpty() ? (width() - contentWidth) / 2 : m_look.horizontalInset;
    const QPixmap pixmap = AppIcons::symbol(m_symbol, content, m_look.symbolSize, devicePixelRatioF());
    painter.drawPixmap(QPoint(x, (height() - m_look.symbolSize) / 2), pixmap);
    if (!m_label.isEmpty()) {
        x += m_look.symbolSize + m_look.spacing;
        painter.setPen(content);
        // Cut only what does not fit: eliding at exactly the measured width can drop the last
        // character where the text is laid out at another pixel ratio.
        const QString shown = metrics.horizontalAdvance(m_label) <= textWidth
            ? m_label
            : metrics.elidedText(m_label, Qt::ElideRight, textWidth);
        painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            shown);
    }
}

RowButton::RowButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize RowButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize RowButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }
bool RowButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int RowButton::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

void RowButton::paintEvent(QPaintEvent*)
{
    // A plain row: only the ring is drawn, never a fill.
    QPainter painter(this);
    drawFocusRing(painter, this, QRectF(rect()), 6);
}

ProgressBar::ProgressBar(double progress, const QColor& color, int height, const QColor& fillColor, QWidget* parent)
    : QWidget(parent)
    , m_progress(InsightsPresentation::barFill(progress))
    , m_fill(fillColor.isValid() ? fillColor : color)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(24);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = height() / 2.0;
    DrawerPainting::roundedRect(painter, QRectF(rect()), r, AppColor::meterTrack());
    const qreal w = fillWidth();
    if (w > 0)
        DrawerPainting::roundedRect(painter, QRectF(0, 0, w, height()), r, m_fill);
}

Swatch::Swatch(QSize size, const QColor& color, bool round, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_round(round)
{
    setFixedSize(size);
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    if (m_round)
        painter.drawEllipse(QRectF(rect()));
    else
        painter.drawRect(rect());
}

AdaptiveGridLayout::AdaptiveGridLayout(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_minimumColumn(InsightsPresentation::gridMinimumColumn)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }
int AdaptiveGridLayout::count() const { return static_cast<int>(m_items.size()); }
QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[index] : nullptr;
}
QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[index];
    m_items.erase(m_items.begin() + index);
    return item;
}

int AdaptiveGridLayout::columnsFor(int width) const { return InsightsPresentation::adaptiveColumns(width, m_spacing); }

QSize AdaptiveGridLayout::sizeHint() const { return { m_minimumColumn, heightForWidth(m_minimumColumn) }; }
QSize AdaptiveGridLayout::minimumSize() const { return { m_minimumColumn, 0 }; }
int AdaptiveGridLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }
void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int AdaptiveGridLayout::place(const QRect& rect, bool apply) const
{
    if (m_items.empty())
        return 0;
    const int columns = columnsFor(rect.width());
    const int columnWidth = std::max(1, (rect.width() - m_spacing * (columns - 1)) / columns);
    int y = rect.y();
    for (std::size_t start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        // Chips keep their own width, at most the column's, and wrap within it; cells fill
        // their column.
        const auto widthOf = [&](QLayoutItem* item) {
            const bool fixed = item->widget() && item->widget()->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
            return fixed ? std::min(columnWidth, item->sizeHint().width()) : columnWidth;
        };
        for (std::size_t i = start; i < std::min(m_items.size(), start + columns); ++i) {
            QLayoutItem* item = m_items[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(widthOf(item)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, std::max(h, item->minimumSize().height()));
        }
        for (std::size_t i = start; i < std::min(m_items.size(), start + columns); ++i) {
            const int column = static_cast<int>(i - start);
            if (apply) {
                QLayoutItem* item = m_items[i];
                item->setGeometry(QRect(rect.x() + column * (columnWidth + m_spacing), y, widthOf(item), rowHeight));
            }
        }
        y += rowHeight + m_spacing;
    }
    return y - m_spacing - rect.y();
}

} // namespace InsightControls

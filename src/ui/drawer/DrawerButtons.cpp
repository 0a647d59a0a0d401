#include "ui/drawer/DrawerButtons.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QPainter>
#include <QPainterPath>

DrawerSymbolButton::DrawerSymbolButton(QString symbol, int frameSide, int glyphSide, QColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_frameSide(frameSide)
    , m_glyphSide(glyphSide)
    , m_color(std::move(color))
{
    setFixedSize(frameSide, frameSide);
    setFocusPolicy(Qt::TabFocus);
}

void DrawerSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    // A plain button: no look of its own under the pointer or while pressed.
    FocusRing::paint(painter, this, bounds, AppRadius::small);
    const QRectF glyph(bounds.center().x() - m_glyphSide / 2.0, bounds.center().y() - m_glyphSide / 2.0, m_glyphSide,
        m_glyphSide);
    DrawerSymbol::paint(painter, m_symbol, glyph, m_color);
}

ProjectAllocationAddButton::ProjectAllocationAddButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(buttonHeight);
    setAccessibleName(title);
}

QSize ProjectAllocationAddButton::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + AppSpacing::x3 * 2 + 20, buttonHeight };
}

void ProjectAllocationAddButton::paintOutlinedShape(QPainter& painter) const
{
    const QRectF bounds = QRectF(rect());
    const QRectF outline = OutlineStroke::strokeRect(painter, bounds, 1);
    const qreal radius = OutlineStroke::strokeRadius(AppRadius::cornerRadius(AppRadius::small, bounds), bounds, outline);
    QPen dashed(AppColor::border(), 1);
    dashed.setDashPattern({ 4, 3 });
    dashed.setDashOffset(0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
    painter.restore();
}

void ProjectAllocationAddButton::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (isDown())
        painter.fillRect(bounds, AppColor::tint3());
    paintOutlinedShape(painter);
    FocusRing::paint(painter, this, bounds, AppRadius::small);

    const qreal glyph = 12;
    qreal x = AppSpacing::x3;
    DrawerSymbol::paint(painter, QStringLiteral("plus"), QRectF(x, bounds.center().y() - glyph / 2, glyph, glyph),
        AppColor::textSecondary());
    x += glyph + AppSpacing::x2;
    painter.setFont(font());
    painter.setPen(AppColor::textSecondary());
    painter.drawText(QRectF(x, 0, bounds.width() - x - AppSpacing::x3, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
        text());
}

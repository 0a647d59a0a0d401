#include "ui/shell/ShellPainting.h"

#include "ui/controls/OutlineStroke.h"
#include "ui/style/AppRadius.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>

namespace ShellPainting {

QStringList interfaceFamilies()
{
    // One family with both Latin and Chinese glyphs keeps mixed text even in weight.
    return { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("Source Han Sans SC"),
        QGuiApplication::font().family() };
}

void applyApplicationFont()
{
    QFont base = QGuiApplication::font();
    base.setFamilies(interfaceFamilies());
    QGuiApplication::setFont(base);
}

QFont font(int pixelSize, QFont::Weight weight, bool monospace)
{
    QFont f = monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    if (monospace)
        f.setFamilies({ QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono"), f.family() });
    else
        f.setFamilies(interfaceFamilies());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    if (!color.isValid() || color.alpha() == 0)
        return;
    const qreal r = AppRadius::cornerRadius(radius, rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width,
    OutlineStroke::Lie lie)
{
    if (!color.isValid() || color.alpha() == 0)
        return;
    const QRectF inset = OutlineStroke::strokeRect(painter, rect, width, lie);
    const qreal r = OutlineStroke::strokeRadius(AppRadius::cornerRadius(radius, rect), rect, inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inset, r, r);
    painter.restore();
}

void fillBackground(QPainter& painter, const QRect& rect, const QColor& color)
{
    painter.fillRect(rect, color);
}

} // namespace ShellPainting

#include "ui/drawer/DrawerSymbol.h"

#include "ui/icons/AppIcons.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace DrawerSymbol {

bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    if (!AppIcons::hasSymbol(name))
        return false;
    const int side = int(std::lround(std::min(rect.width(), rect.height())));
    if (side <= 0)
        return true;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole pixels, so the symbol's pixels are drawn as rendered.
    const QPointF origin(std::round(rect.center().x() - side / 2.0), std::round(rect.center().y() - side / 2.0));
    painter.drawPixmap(origin, AppIcons::symbol(name, color, side, ratio));
    return true;
}

} // namespace DrawerSymbol

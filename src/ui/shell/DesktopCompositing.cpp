#include "ui/shell/DesktopCompositing.h"

#include "platform/linux/desktop/X11Selections.h"

#include <QPainterPath>
#include <QWidget>

namespace DesktopCompositing {

bool translucentWindowsBlend()
{
    // Wayland always composites; offscreen draws into images. On X11 a compositing manager
    // owns the selection _NET_WM_CM_S<screen>.
    return X11Selections::hasOwner("_NET_WM_CM_S0").value_or(true);
}

void shapeWhereNotBlended(QWidget* window, const QRectF& shape, qreal radius)
{
    static const bool blends = translucentWindowsBlend();
    shapeWhereNotBlended(window, shape, radius, blends);
}

void shapeWhereNotBlended(QWidget* window, const QRectF& shape, qreal radius, bool blends)
{
    if (blends) {
        window->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void shapeWhereNotBlended(QWidget* window, const QPainterPath& shape)
{
    static const bool blends = translucentWindowsBlend();
    if (blends) {
        window->clearMask();
        return;
    }
    window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace DesktopCompositing

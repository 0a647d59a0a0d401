#include "ui/shell/DesktopCompositing.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace DesktopCompositing {

bool translucentWindowsBlend()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true; // Wayland always composites; offscreen draws into images
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const QByteArray name = "_NET_WM_CM_S0";
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return composited;
}

void shapeWhereNotBlended(QWidget* window, const QRectF& shape, qreal radius)
{
    static const bool blends = translucentWindowsBlend();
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

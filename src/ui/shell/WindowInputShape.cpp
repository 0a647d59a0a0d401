#include "ui/shell/WindowInputShape.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace WindowInputShape {

void set(QWidget* window, const QRegion& region)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c)
            return;
        const xcb_window_t id = xcb_window_t(window->winId());
        if (region.isEmpty()) {
            // No input shape: the window's bounding shape again.
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
        } else {
            const qreal ratio = window->devicePixelRatioF();
            std::vector<xcb_rectangle_t> rects;
            for (const QRect& r : region)
                rects.push_back({ int16_t(r.x() * ratio), int16_t(r.y() * ratio), uint16_t(r.width() * ratio),
                    uint16_t(r.height() * ratio) });
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                uint32_t(rects.size()), rects.data());
        }
        xcb_flush(c);
        return;
    }
    // A Wayland window's mask is its input region alone; what it draws is not cut.
    if (platform.startsWith(QLatin1String("wayland")) && window->windowHandle())
        window->windowHandle()->setMask(region);
}

} // namespace WindowInputShape

#include "platform/linux/X11WindowImageSource.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

X11WindowImageSource::X11WindowImageSource(QString display)
    : m_display(std::move(display))
{
}

X11WindowImageSource::~X11WindowImageSource()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11WindowImageSource::ensureConnection()
{
    if (m_connection && xcb_connection_has_error(m_connection) == 0)
        return true;
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_redirected = false;
    }
    if (m_failed)
        return false;
    const QByteArray display = m_display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(m_display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        m_failed = true;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        m_failed = true;
        return false;
    }
    m_root = it.data->root;
    Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        connection, xcb_composite_query_version(connection, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    m_hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
    m_connection = connection;
    return true;
}

bool X11WindowImageSource::isAvailable()
{
    std::lock_guard lock(m_mutex);
    if (!ensureConnection() || !m_hasComposite)
        return false;
    if (!m_redirected) {
        // Automatic redirection changes nothing on screen and may stand beside a
        // compositing manager's own.
        xcb_void_cookie_t cookie
            = xcb_composite_redirect_subwindows_checked(m_connection, m_root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        m_redirected = !error;
    }
    return m_redirected;
}

std::optional<QSize> X11WindowImageSource::onScreenWindowSize(quint32 windowID)
{
    std::lock_guard lock(m_mutex);
    if (!ensureConnection())
        return std::nullopt;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, windowID), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, windowID), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return QSize(geometry->width, geometry->height);
}

std::optional<QImage> X11WindowImageSource::captureWindow(quint32 windowID)
{
    std::lock_guard lock(m_mutex);
    if (!ensureConnection() || !m_redirected)
        return std::nullopt;
    xcb_connection_t* c = m_connection;

    // The redirected window is the top-level ancestor (the frame under a window manager).
    xcb_window_t topLevel = windowID;
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, topLevel), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        topLevel = tree->parent;
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, windowID), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    int x = 0;
    int y = 0;
    if (topLevel != windowID) {
        Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, windowID, topLevel, 0, 0), nullptr));
        if (!offset)
            return std::nullopt;
        x = offset->dst_x;
        y = offset->dst_y;
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    Reply<xcb_generic_error_t> nameError(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap)));
    if (nameError)
        return std::nullopt;
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<int16_t>(x), static_cast<int16_t>(y),
            geometry->width, geometry->height, ~0u),
        nullptr));
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    if (!image || (image->depth != 24 && image->depth != 32))
        return std::nullopt;
    const int length = xcb_get_image_data_length(image.get());
    const int stride = length / geometry->height;
    if (stride < geometry->width * 4)
        return std::nullopt;
    // 24- and 32-bit ZPixmaps of little-endian servers are BGRX, which is Qt's RGB32.
    QImage view(xcb_get_image_data(image.get()), geometry->width, geometry->height, stride, QImage::Format_RGB32);
    return view.copy();
}

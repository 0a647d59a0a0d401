#pragma once

// What the X server and its window manager say about windows, read over a connection of
// the test's own, and xdotool for the pointer and the active window. Every wait is a loop
// on a condition with a generous limit: the machine may be loaded.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace X11Probe {

// Runs the event loop until `done` holds or `ms` have passed.
template <typename Predicate> bool pumpUntil(Predicate done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// xdotool's output; the event loop runs while it works (it may wait on our own windows).
inline QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline bool hasTools(std::initializer_list<const char*> programs)
{
    for (const char* program : programs) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    }
    return true;
}

class Connection {
public:
    Connection()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Connection() { xcb_disconnect(m_c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_root != XCB_WINDOW_NONE; }
    xcb_window_t root() const { return m_root; }

    // Whether another client holds the keyboard (an open popup menu): a grab of our own is
    // refused then, and let go at once otherwise.
    bool keyboardGrabbedElsewhere() const
    {
        xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(m_c,
            xcb_grab_keyboard(m_c, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool refused = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
            xcb_flush(m_c);
        }
        std::free(r);
        return refused;
    }

    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* r
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    }

    // The windows directly inside `window`, bottom first.
    QList<xcb_window_t> children(xcb_window_t window) const
    {
        QList<xcb_window_t> result;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
        if (tree) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                result << list[i];
        }
        std::free(tree);
        return result;
    }

    // The names of an ATOM list property.
    QStringList atoms(xcb_window_t window, const char* property) const
    {
        QStringList names;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(property), XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, values[i]), nullptr);
                if (n)
                    names << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
                std::free(n);
            }
        }
        std::free(reply);
        return names;
    }

    // The first value of a CARDINAL or WINDOW property.
    std::optional<quint32> cardinal(xcb_window_t window, const char* property, xcb_atom_t type = XCB_ATOM_CARDINAL) const
    {
        xcb_get_property_reply_t* reply
            = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 1), nullptr);
        std::optional<quint32> value;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const quint32*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // Every value of a CARDINAL list property (up to 4 MiB of it).
    QList<quint32> cardinals(xcb_window_t window, const char* property) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(property), XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr);
        QList<quint32> values;
        if (reply) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // Kept above on every desktop: the STICKY state, or (openbox) the desktop "all".
    bool isAboveOnEveryDesktop(xcb_window_t window) const
    {
        const QStringList states = atoms(window, "_NET_WM_STATE");
        return states.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
            && (states.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
                || cardinal(window, "_NET_WM_DESKTOP") == 0xFFFFFFFFu);
    }

    // The root names the manager's check window, and that window names itself: a manager
    // that quit leaves the root's property behind, naming a window that is gone.
    bool windowManagerRuns() const
    {
        const std::optional<quint32> check = cardinal(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        return check && *check != 0 && cardinal(*check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == check;
    }

    bool isViewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* a
            = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    // The window that receives the keyboard.
    xcb_window_t inputFocus() const
    {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t focus = r ? r->focus : XCB_WINDOW_NONE;
        std::free(r);
        return focus;
    }

    // The window's rectangle in root coordinates.
    std::optional<QRect> frame(xcb_window_t window) const
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!g)
            return std::nullopt;
        xcb_translate_coordinates_reply_t* t
            = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        std::optional<QRect> result;
        if (t)
            result = QRect(t->dst_x, t->dst_y, g->width, g->height);
        std::free(t);
        std::free(g);
        return result;
    }

    // The bounding box of the window's input shape, in its own coordinates: empty when it
    // takes no clicks anywhere.
    QRect inputRegion(xcb_window_t window) const
    {
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, window, XCB_SHAPE_SK_INPUT), nullptr);
        QRect box;
        if (reply) {
            const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                box |= QRect(r[i].x, r[i].y, r[i].width, r[i].height);
        }
        std::free(reply);
        return box;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Starts openbox and waits until it manages the screen.
inline bool startWindowManager(QProcess& process, const Connection& x)
{
    process.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!process.waitForStarted(30000))
        return false;
    return pumpUntil([&] { return x.windowManagerRuns(); });
}

inline quint32 activeWindow()
{
    return xdotool({ QStringLiteral("getactivewindow") }).toUInt();
}

// Moves the pointer and clicks the first button there.
inline void clickAt(const QPoint& point)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) });
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

} // namespace X11Probe

#include "ui/notch/NotchPanelDesktop.h"

#include "core/notch/NotchPanelRules.h"
#include "platform/linux/X11WindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcNotchPanel, "app.pallamo.top-panel")

namespace {

class PlainDesktop final : public NotchPanelDesktop {
public:
    bool isOrdinaryWindow() const override { return true; }
    void prepare(QWidget*) override { }
    void shown(QWidget*) override { }
    void setInputRegion(QWidget*, const std::optional<QRegion>&) override { }
    void raise(QWidget* panel) override { panel->raise(); }
    bool startPointer(std::function<void()>) override { return false; }
    void stopPointer() override { }
    void startWorkspace(std::function<void()>) override { }
    void stopWorkspace() override { }
    bool foreignFullScreen(const QRectF&) override { return false; }
    void takeKeyboard(QWidget* panel) override { panel->activateWindow(); }
    void giveBackKeyboard() override { }
};

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// The panel's window on Qt's own connection; events of the whole screen on a connection
// of ours, so nothing we select disturbs Qt's event handling.
class X11Desktop final : public NotchPanelDesktop {
public:
    X11Desktop()
    {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_qt = x11 ? x11->connection() : nullptr;
        m_events = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_events)) {
            xcb_disconnect(m_events);
            m_events = nullptr;
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_events)).data->root;
        m_activeWindow = intern(m_events, "_NET_ACTIVE_WINDOW");
        m_currentDesktop = intern(m_events, "_NET_CURRENT_DESKTOP");
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_events), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    }

    ~X11Desktop() override
    {
        delete m_notifier;
        if (m_events)
            xcb_disconnect(m_events);
        if (m_pointerQueries)
            xcb_disconnect(m_pointerQueries);
    }

    bool isOrdinaryWindow() const override { return false; }

    void prepare(QWidget* panel) override
    {
        if (!m_qt)
            return;
        const xcb_window_t window = xcb_window_t(panel->winId());
        const xcb_atom_t type = intern(m_qt, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t dock = intern(m_qt, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_qt, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);
        const xcb_atom_t states[] = { intern(m_qt, "_NET_WM_STATE_ABOVE"), intern(m_qt, "_NET_WM_STATE_STICKY"),
            intern(m_qt, "_NET_WM_STATE_SKIP_TASKBAR"), intern(m_qt, "_NET_WM_STATE_SKIP_PAGER") };
        xcb_change_property(
            m_qt, XCB_PROP_MODE_APPEND, window, intern(m_qt, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
        const uint32_t allDesktops = 0xFFFFFFFF;
        xcb_change_property(m_qt, XCB_PROP_MODE_REPLACE, window, intern(m_qt, "_NET_WM_DESKTOP"),
            XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        xcb_flush(m_qt);
    }

    void shown(QWidget* panel) override
    {
        if (!m_qt)
            return;
        // A mapped window asks the window manager for its states.
        const xcb_window_t window = xcb_window_t(panel->winId());
        const xcb_atom_t state = intern(m_qt, "_NET_WM_STATE");
        for (const char* name : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY" })
            sendToRoot(m_qt, window, state, { 1, intern(m_qt, name), 0, 1, 0 });
        const xcb_atom_t desktop = intern(m_qt, "_NET_WM_DESKTOP");
        sendToRoot(m_qt, window, desktop, { 0xFFFFFFFF, 1, 0, 0, 0 });
        xcb_flush(m_qt);
    }

    void setInputRegion(QWidget* panel, const std::optional<QRegion>& region) override
    {
        if (!m_qt)
            return;
        const qreal ratio = panel->devicePixelRatioF();
        std::vector<xcb_rectangle_t> rects;
        if (region) {
            for (const QRect& r : *region)
                rects.push_back({ int16_t(r.x() * ratio), int16_t(r.y() * ratio), uint16_t(r.width() * ratio),
                    uint16_t(r.height() * ratio) });
        }
        xcb_shape_rectangles(m_qt, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
            xcb_window_t(panel->winId()), 0, 0, uint32_t(rects.size()), rects.data());
        xcb_flush(m_qt);
    }

    void raise(QWidget* panel) override
    {
        panel->raise();
        if (m_qt) {
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_qt, xcb_window_t(panel->winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(m_qt);
        }
    }

    bool startPointer(std::function<void()> moved) override
    {
        m_moved = std::move(moved);
        if (!m_events || m_pointerSelected)
            return m_pointerSelected;
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(m_events, &xcb_input_id);
        if (!input || !input->present)
            return false;
        m_inputOpcode = input->major_opcode;
        xcb_input_xi_query_version_reply_t* version
            = xcb_input_xi_query_version_reply(m_events, xcb_input_xi_query_version(m_events, 2, 2), nullptr);
        // Raw events of master devices need a client of version 2.1 or later.
        const bool ok = version && (version->major_version > 2 || version->minor_version >= 1);
        std::free(version);
        if (!ok)
            return false;
        // Raw motion comes from every pointer device wherever the pointer is.
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION };
        xcb_input_xi_select_events(m_events, m_root, 1, &mask.head);
        xcb_flush(m_events);
        m_pointerSelected = true;
        return true;
    }

    void stopPointer() override
    {
        m_moved = {};
        if (!m_events || !m_pointerSelected)
            return;
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, 0 };
        xcb_input_xi_select_events(m_events, m_root, 1, &mask.head);
        xcb_flush(m_events);
        m_pointerSelected = false;
    }

    // Where no raw motion arrives the pointer is read a few times a second all day. Qt's own
    // read wakes its event thread for every answer; a connection that selects no events
    // answers on this thread alone. Qt scales its coordinates on a scaled screen: there
    // Qt is asked.
    std::optional<QPointF> pointer() override
    {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->devicePixelRatio() != 1.0)
                return std::nullopt;
        }
        if (!m_pointerQueries) {
            if (m_pointerQueriesFailed)
                return std::nullopt;
            m_pointerQueries = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(m_pointerQueries)) {
                xcb_disconnect(m_pointerQueries);
                m_pointerQueries = nullptr;
                m_pointerQueriesFailed = true;
                return std::nullopt;
            }
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_pointerQueries)).data->root;
        xcb_query_pointer_reply_t* reply
            = xcb_query_pointer_reply(m_pointerQueries, xcb_query_pointer(m_pointerQueries, root), nullptr);
        if (!reply) {
            // A server that went away: Qt reports what it knows from now on.
            if (xcb_connection_has_error(m_pointerQueries)) {
                xcb_disconnect(m_pointerQueries);
                m_pointerQueries = nullptr;
                m_pointerQueriesFailed = true;
            }
            return std::nullopt;
        }
        // On another X screen of the display the root's coordinates say nothing: Qt knows.
        const std::optional<QPointF> at
            = reply->same_screen ? std::optional(QPointF(reply->root_x, reply->root_y)) : std::nullopt;
        std::free(reply);
        return at;
    }

    void startWorkspace(std::function<void()> changed) override
    {
        m_workspace = std::move(changed);
        if (!m_events)
            return;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_events, m_root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_events);
    }

    void stopWorkspace() override { m_workspace = {}; }

    bool foreignFullScreen(const QRectF& screen) override
    {
        const std::optional<FrontApplication> front = m_windows.frontApplication();
        if (!front || !front->processIdentifier)
            return false;
        if (*front->processIdentifier == qint32(QCoreApplication::applicationPid()))
            return false;
        const std::optional<std::vector<WindowListEntry>> listed = m_windows.windowList(*front->processIdentifier);
        if (!listed)
            return false;
        std::vector<NotchPanelRules::ListedWindow> windows;
        for (const WindowListEntry& entry : *listed) {
            if (!entry.width || !entry.height || !entry.ownerPID)
                continue;
            windows.push_back({ int(*entry.ownerPID), QRectF(0, 0, *entry.width, *entry.height),
                entry.layer.value_or(1) != 0 });
        }
        return NotchPanelRules::looksFullScreen(*front->processIdentifier, windows, screen);
    }

    void takeKeyboard(QWidget* panel) override
    {
        if (!m_qt) {
            panel->activateWindow();
            return;
        }
        m_previousFocus = activeWindow();
        xcb_set_input_focus(m_qt, XCB_INPUT_FOCUS_PARENT, xcb_window_t(panel->winId()), XCB_CURRENT_TIME);
        xcb_flush(m_qt);
    }

    void giveBackKeyboard() override
    {
        if (!m_qt || !m_previousFocus)
            return;
        // As a pager would: source 2 lets the window manager honour it.
        sendToRoot(m_qt, *m_previousFocus, intern(m_qt, "_NET_ACTIVE_WINDOW"), { 2, XCB_CURRENT_TIME, 0, 0, 0 });
        xcb_set_input_focus(m_qt, XCB_INPUT_FOCUS_PARENT, *m_previousFocus, XCB_CURRENT_TIME);
        xcb_flush(m_qt);
        m_previousFocus.reset();
    }

private:
    void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        for (int i = 0; i < 5; ++i)
            event.data.data32[i] = data[std::size_t(i)];
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    }

    std::optional<xcb_window_t> activeWindow()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_qt,
            xcb_get_property(m_qt, 0, xcb_setup_roots_iterator(xcb_get_setup(m_qt)).data->root,
                intern(m_qt, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        std::optional<xcb_window_t> window;
        if (reply && xcb_get_property_value_length(reply) >= 4) {
            const xcb_window_t w = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            if (w != XCB_WINDOW_NONE)
                window = w;
        }
        std::free(reply);
        return window;
    }

    void readEvents()
    {
        bool moved = false;
        bool workspace = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_events)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_GE_GENERIC) {
                const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                if (ge->extension == m_inputOpcode && ge->event_type == XCB_INPUT_RAW_MOTION)
                    moved = true;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* pe = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (pe->atom == m_activeWindow || pe->atom == m_currentDesktop)
                    workspace = true;
            }
            std::free(event);
        }
        if (moved && m_moved)
            m_moved();
        if (workspace && m_workspace)
            m_workspace();
    }

    xcb_connection_t* m_qt = nullptr;
    xcb_connection_t* m_events = nullptr;
    xcb_connection_t* m_pointerQueries = nullptr; // made at the first read
    bool m_pointerQueriesFailed = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_currentDesktop = XCB_ATOM_NONE;
    uint8_t m_inputOpcode = 0;
    bool m_pointerSelected = false;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_moved;
    std::function<void()> m_workspace;
    std::optional<xcb_window_t> m_previousFocus;
    X11WindowSystem m_windows;
};

} // namespace

std::unique_ptr<NotchPanelDesktop> NotchPanelDesktop::plain()
{
    return std::make_unique<PlainDesktop>();
}

std::unique_ptr<NotchPanelDesktop> NotchPanelDesktop::forThisSession()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<X11Desktop>();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qCInfo(lcNotchPanel, "top panel is an ordinary window on Wayland");
    return plain();
}

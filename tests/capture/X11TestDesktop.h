#pragma once

// Plays window manager on an X server that has none (Xvfb): opens a client window with a
// known title, class and process, maps it and names it active on the root window.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

class X11TestDesktop {
public:
    X11TestDesktop()
    {
        // Xvfb resets itself when its last client leaves and refuses connections meanwhile.
        for (int attempt = 0; attempt < 50; ++attempt) {
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection)) {
                m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
                return;
            }
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            if (qEnvironmentVariableIsEmpty("DISPLAY"))
                return;
            usleep(20'000);
        }
    }

    ~X11TestDesktop()
    {
        if (m_screen) {
            xcb_delete_property(m_connection, m_screen->root, atom("_NET_ACTIVE_WINDOW"));
            xcb_delete_property(m_connection, m_screen->root, atom("_NET_CLIENT_LIST"));
            for (xcb_window_t window : m_windows)
                xcb_destroy_window(m_connection, window);
            sync();
        }
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    X11TestDesktop(const X11TestDesktop&) = delete;
    X11TestDesktop& operator=(const X11TestDesktop&) = delete;

    bool isConnected() const { return m_screen != nullptr; }

    xcb_window_t openWindow(const QString& title, const QByteArray& instance, const QByteArray& className,
        uint16_t width = 640, uint16_t height = 480, uint32_t pid = static_cast<uint32_t>(getpid()))
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        const QByteArray utf8 = title.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
            8, static_cast<uint32_t>(utf8.size()), utf8.constData());
        const QByteArray wmClass = instance + '\0' + className + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            static_cast<uint32_t>(wmClass.size()), wmClass.constData());
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(m_connection, window);
        m_windows.push_back(window);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_CLIENT_LIST"),
            XCB_ATOM_WINDOW, 32, static_cast<uint32_t>(m_windows.size()), m_windows.data());
        sync();
        return window;
    }

    void activate(xcb_window_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_ACTIVE_WINDOW"),
            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return result;
    }

    // A round trip, so every request above has reached the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    std::vector<xcb_window_t> m_windows;
};

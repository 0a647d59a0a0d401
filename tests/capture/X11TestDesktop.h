#pragma once

// Plays window manager on an X server that has none (Xvfb): opens a client window with a
// known title, class and process, maps it and names it active on the root window.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <cstring>
#include <unistd.h>
#include <vector>

class X11TestDesktop {
public:
    X11TestDesktop()
    {
        // The root window's properties are shared by every client of the display: ctest runs
        // the tests that use them one at a time (the x11-display lock).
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
            xcb_delete_property(m_connection, m_screen->root, atom("_NET_CLIENT_LIST_STACKING"));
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

    // A pid of 0 leaves the window without _NET_WM_PID.
    xcb_window_t openWindow(const QString& title, const QByteArray& instance, const QByteArray& className,
        uint16_t width = 640, uint16_t height = 480, uint32_t pid = static_cast<uint32_t>(getpid()), bool mapped = true)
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
        if (pid != 0)
            xcb_change_property(
                m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (mapped)
            xcb_map_window(m_connection, window);
        m_windows.push_back(window);
        m_clients.push_back(window);
        publishClients();
        return window;
    }

    // Lists a window of another client among the window manager's clients, front-most.
    void adopt(xcb_window_t window)
    {
        m_clients.push_back(window);
        publishClients();
    }

    void activate(xcb_window_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_ACTIVE_WINDOW"),
            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }

    // Sets a text property such as WM_NAME or WM_CLIENT_MACHINE (type STRING) or
    // _NET_WM_NAME (type UTF8_STRING).
    void setText(xcb_window_t window, const char* property, const char* type, const QByteArray& bytes)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8,
            static_cast<uint32_t>(bytes.size()), bytes.constData());
        sync();
    }

    void remove(xcb_window_t window, const char* property)
    {
        xcb_delete_property(m_connection, window, atom(property));
        sync();
    }

    // An atom list property such as _NET_WM_WINDOW_TYPE or _NET_WM_STATE.
    void setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names)
    {
        std::vector<xcb_atom_t> atoms;
        for (const char* name : names)
            atoms.push_back(atom(name));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32,
            static_cast<uint32_t>(atoms.size()), atoms.data());
        sync();
    }

    // The window manager's stacking order, bottom to top.
    void stack(const std::vector<xcb_window_t>& bottomToTop)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_CLIENT_LIST_STACKING"),
            XCB_ATOM_WINDOW, 32, static_cast<uint32_t>(bottomToTop.size()), bottomToTop.data());
        sync();
    }

    // A top-level window of another client whose class and title are as given, if any.
    std::optional<xcb_window_t> findWindow(const QByteArray& className, const QByteArray& titlePart)
    {
        std::optional<xcb_window_t> found;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const QByteArray wmClass = property(children[i], XCB_ATOM_WM_CLASS);
            const QByteArray title = property(children[i], atom("_NET_WM_NAME"));
            if (wmClass.split('\0').value(1) == className && title.contains(titlePart))
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    void clearActive()
    {
        xcb_delete_property(m_connection, m_screen->root, atom("_NET_ACTIVE_WINDOW"));
        sync();
    }

private:
    void publishClients()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_CLIENT_LIST"),
            XCB_ATOM_WINDOW, 32, static_cast<uint32_t>(m_clients.size()), m_clients.data());
        sync();
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return result;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        if (!reply)
            return {};
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // A round trip, so every request above has reached the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    std::vector<xcb_window_t> m_windows;
    std::vector<xcb_window_t> m_clients;
};

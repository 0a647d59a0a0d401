#include "platform/linux/desktop/X11Selections.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    return result;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    return window;
}

// Qt's connection hears the root window's structure events already (Qt follows trays too),
// so the announcement passes through the application's native event filters; the owner's
// window is asked for its structure events, so that its end does too.
class AnnouncementFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    AnnouncementFilter(xcb_connection_t* connection, xcb_atom_t manager, xcb_atom_t selection, std::function<void()> changed,
        QObject* owner)
        : QObject(owner)
        , m_connection(connection)
        , m_manager(manager)
        , m_selection(selection)
        , m_changed(std::move(changed))
    {
        qApp->installNativeEventFilter(this);
        followOwnerWindow();
    }
    ~AnnouncementFilter() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (m_ownerWindow != XCB_WINDOW_NONE && destroyed->window == m_ownerWindow) {
                m_ownerWindow = XCB_WINDOW_NONE;
                if (m_changed)
                    m_changed();
            }
            return false;
        }
        if (kind != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection) {
            followOwnerWindow();
            if (m_changed)
                m_changed();
        }
        return false;
    }

private:
    void followOwnerWindow()
    {
        m_ownerWindow = selectionOwner(m_connection, m_selection);
        if (m_ownerWindow == XCB_WINDOW_NONE)
            return;
        // Qt asks the same of a tray's window: its mask for it stays whole.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_ownerWindow, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_manager;
    xcb_atom_t m_selection;
    std::function<void()> m_changed;
    xcb_window_t m_ownerWindow = XCB_WINDOW_NONE;
};

} // namespace

std::optional<bool> X11Selections::hasOwner(const QByteArray& name)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_atom_t selection = internAtom(connection, name, true);
    if (selection == XCB_ATOM_NONE)
        return false;
    return selectionOwner(connection, selection) != XCB_WINDOW_NONE;
}

void X11Selections::followOwner(const QByteArray& name, QObject* owner, std::function<void()> changed)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !owner)
        return;
    // Made now, so a tray that starts later is matched by its atom.
    const xcb_atom_t manager = internAtom(connection, QByteArrayLiteral("MANAGER"), false);
    const xcb_atom_t selection = internAtom(connection, name, false);
    if (manager == XCB_ATOM_NONE || selection == XCB_ATOM_NONE)
        return;
    new AnnouncementFilter(connection, manager, selection, std::move(changed), owner);
}

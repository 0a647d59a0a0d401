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

// Qt's connection hears the root window's structure events already (Qt follows trays too),
// so the announcement passes through the application's native event filters.
class AnnouncementFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    AnnouncementFilter(xcb_atom_t manager, xcb_atom_t selection, std::function<void()> announced, QObject* owner)
        : QObject(owner)
        , m_manager(manager)
        , m_selection(selection)
        , m_announced(std::move(announced))
    {
        qApp->installNativeEventFilter(this);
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
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection && m_announced)
            m_announced();
        return false;
    }

private:
    xcb_atom_t m_manager;
    xcb_atom_t m_selection;
    std::function<void()> m_announced;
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
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

void X11Selections::followAnnouncements(const QByteArray& name, QObject* owner, std::function<void()> announced)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !owner)
        return;
    // Made now, so a tray that starts later is matched by its atom.
    const xcb_atom_t manager = internAtom(connection, QByteArrayLiteral("MANAGER"), false);
    const xcb_atom_t selection = internAtom(connection, name, false);
    if (manager == XCB_ATOM_NONE || selection == XCB_ATOM_NONE)
        return;
    new AnnouncementFilter(manager, selection, std::move(announced), owner);
}

#include "app/entry/LaunchActivation.h"

#include <QRegularExpression>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace LaunchActivation {

QString token(const QProcessEnvironment& environment)
{
    const QString wayland = environment.value(QStringLiteral("XDG_ACTIVATION_TOKEN")).trimmed();
    if (!wayland.isEmpty())
        return wayland;
    return environment.value(QStringLiteral("DESKTOP_STARTUP_ID")).trimmed();
}

std::optional<quint32> startupTime(const QString& startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const auto match = time.match(startupId);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = match.captured(1).toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<quint32>(value);
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    free(reply);
    return value;
}

// The startup notification protocol: the message in 20-byte pieces, the first of type
// _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, ending with a NUL byte.
void sendStartupMessage(
    xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const QByteArray& message)
{
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    QByteArray bytes = message;
    bytes.append('\0');
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(
            event.data.data8, bytes.constData() + offset, std::min<qsizetype>(20, bytes.size() - offset));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

} // namespace

void activateX11(void* connection, quint32 window, const QString& startupId)
{
    auto* c = static_cast<xcb_connection_t*>(connection);
    if (!c || !window || xcb_connection_has_error(c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    if (!startupId.isEmpty()) {
        // Quoted as the protocol asks: backslash and double quote escaped.
        QByteArray id = startupId.toUtf8();
        id.replace('\\', "\\\\").replace('"', "\\\"");
        sendStartupMessage(c, screen->root, window, "remove: ID=\"" + id + "\"");
    }
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    if (active != XCB_ATOM_NONE) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = active;
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = startupTime(startupId).value_or(XCB_CURRENT_TIME);
        xcb_send_event(c, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

} // namespace LaunchActivation

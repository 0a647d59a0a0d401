#include "platform/linux/shortcuts/GlobalKeyBackend.h"

#include "platform/linux/shortcuts/PortalGlobalKeyBackend.h"
#include "platform/linux/shortcuts/X11GlobalKeyBackend.h"
#include "platform/linux/wayland/WaylandBackendChoice.h"

#include <QDBusConnection>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGlobalKeyBackends, "app.pallamo.Pallamo.GlobalShortcut")

namespace GlobalKeyBackends {

std::unique_ptr<GlobalKeyBackend> forSession(
    bool wayland, const QDBusConnection& sessionBus, const QByteArray& x11Display)
{
    if (wayland) {
        if (PortalGlobalKeyBackend::isOffered(sessionBus))
            return std::make_unique<PortalGlobalKeyBackend>(sessionBus);
    } else {
        auto x11 = std::make_unique<X11GlobalKeyBackend>(x11Display);
        if (x11->isConnected())
            return x11;
    }
    qCInfo(lcGlobalKeyBackends, "global shortcuts unsupported on this desktop");
    return std::make_unique<UnsupportedGlobalKeyBackend>();
}

std::unique_ptr<GlobalKeyBackend> forThisSession()
{
    const bool wayland = WaylandBackendChoice::isWaylandSession();
    return forSession(wayland, wayland ? QDBusConnection::sessionBus() : QDBusConnection(QString()));
}

} // namespace GlobalKeyBackends

#include "platform/linux/wayland/WaylandDesktop.h"

#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/desktop/ApplicationNamer.h"
#include "platform/linux/session/SessionBusReadings.h"
#include "platform/linux/wayland/GnomeShellExtensionSource.h"
#include "platform/linux/wayland/KWinScriptSource.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WaylandIdleNotifications.h"
#include "platform/linux/wayland/WlrToplevelSource.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

WaylandDesktopEnvironment WaylandDesktopEnvironment::current()
{
    WaylandDesktopEnvironment environment;
    environment.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    environment.runtimeDirectory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    environment.x11Display = qEnvironmentVariable("DISPLAY");
    environment.swaySocket = qEnvironmentVariable("SWAYSOCK");
    environment.dataHome
        = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    environment.sessionBus = QDBusConnection::sessionBus();
    environment.ownProcess = ::getpid();
    return environment;
}

namespace WaylandDesktop {

WaylandBackendFactories backendFactories(const WaylandDesktopEnvironment& environment)
{
    WaylandBackendFactories factories;
    factories.probe = [environment]() -> std::optional<WaylandSessionFacts> {
        const auto connection
            = WaylandConnection::connect(environment.waylandDisplay, environment.runtimeDirectory);
        if (!connection)
            return std::nullopt;
        WaylandSessionFacts facts;
        facts.globals = connection->interfaceNames();
        if (environment.sessionBus && environment.sessionBus->isConnected()) {
            if (QDBusConnectionInterface* bus = environment.sessionBus->interface())
                facts.busNames = bus->registeredServiceNames().value();
        }
        return facts;
    };
    factories.window = [environment](WaylandWindowBackend backend) -> std::unique_ptr<WaylandWindowSource> {
        switch (backend) {
        case WaylandWindowBackend::wlrForeignToplevel:
            return std::make_unique<WlrToplevelSource>(
                environment.waylandDisplay, environment.runtimeDirectory, environment.swaySocket);
        case WaylandWindowBackend::kwinScript:
            if (!environment.sessionBus)
                return nullptr;
            return std::make_unique<KWinScriptSource>(*environment.sessionBus, environment.runtimeDirectory);
        case WaylandWindowBackend::gnomeShellExtension:
            if (!environment.sessionBus)
                return nullptr;
            return std::make_unique<GnomeShellExtensionSource>(*environment.sessionBus, environment.dataHome);
        }
        return nullptr;
    };
    factories.idle = [environment](WaylandIdleBackend backend) -> std::unique_ptr<WaylandIdleSource> {
        switch (backend) {
        case WaylandIdleBackend::extIdleNotify:
        case WaylandIdleBackend::kdeIdle:
            return std::make_unique<WaylandIdleNotifications>(
                environment.waylandDisplay, environment.runtimeDirectory);
        case WaylandIdleBackend::mutterIdleMonitor:
            // The session bus readings ask Mutter when no source of our own answers.
            return nullptr;
        }
        return nullptr;
    };
    return factories;
}

std::unique_ptr<WaylandWindowSystem> makeWindowSystem(WaylandDesktopEnvironment environment,
    std::shared_ptr<SessionBusReadings> session, std::shared_ptr<ApplicationNamer> namer)
{
    auto selection = std::make_shared<WaylandSourceSelection>(backendFactories(environment));
    WaylandWindowSystem::Services services;
    services.windows = std::make_unique<SelectedWaylandWindowSource>(selection);
    services.idle = std::make_unique<SelectedWaylandIdleSource>(selection);
    services.namer = std::move(namer);
    services.session = std::move(session);
    services.ownProcess = environment.ownProcess;
    if (!environment.x11Display.isEmpty()) {
        // Xwayland knows its clients' host processes; it starts lazily, so connect on need.
        auto x11 = std::make_shared<X11WindowSystem>(
            X11WindowSystem::Environment { environment.x11Display, true });
        services.x11HostProcess = [x11](quint32 window) { return x11->hostProcess(window); };
    }
    return std::make_unique<WaylandWindowSystem>(std::move(services));
}

} // namespace WaylandDesktop

#include "platform/linux/wayland/WaylandBackendChoice.h"

namespace WaylandBackendChoice {

std::optional<WaylandWindowBackend> windowBackend(const WaylandSessionFacts& facts)
{
    if (facts.globals.contains(QLatin1String("zwlr_foreign_toplevel_manager_v1")))
        return WaylandWindowBackend::wlrForeignToplevel;
    if (facts.busNames.contains(QLatin1String("org.kde.KWin")))
        return WaylandWindowBackend::kwinScript;
    if (facts.busNames.contains(QLatin1String("org.gnome.Shell")))
        return WaylandWindowBackend::gnomeShellExtension;
    return std::nullopt;
}

std::optional<WaylandIdleBackend> idleBackend(const WaylandSessionFacts& facts)
{
    const bool hasSeat = facts.globals.contains(QLatin1String("wl_seat"));
    if (hasSeat && facts.globals.contains(QLatin1String("ext_idle_notifier_v1")))
        return WaylandIdleBackend::extIdleNotify;
    if (hasSeat && facts.globals.contains(QLatin1String("org_kde_kwin_idle")))
        return WaylandIdleBackend::kdeIdle;
    if (facts.busNames.contains(QLatin1String("org.gnome.Mutter.IdleMonitor")))
        return WaylandIdleBackend::mutterIdleMonitor;
    return std::nullopt;
}

bool isWaylandSession(const QString& waylandDisplay, const QString& sessionType)
{
    if (sessionType.compare(QLatin1String("x11"), Qt::CaseInsensitive) == 0)
        return false;
    return !waylandDisplay.isEmpty()
        || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

bool isWaylandSession()
{
    return isWaylandSession(
        qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE"));
}

} // namespace WaylandBackendChoice

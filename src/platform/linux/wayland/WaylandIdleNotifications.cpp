#include "platform/linux/wayland/WaylandIdleNotifications.h"

#include "platform/linux/wayland/WaylandConnection.h"

#include <QLoggingCategory>

#include <ext-idle-notify-v1-client-protocol.h>
#include <kde-idle-client-protocol.h>
#include <wayland-client.h>

Q_DECLARE_LOGGING_CATEGORY(lcWaylandCapture)

struct WaylandIdleNotifications::Notification {
    WaylandIdleNotifications* owner = nullptr;
    std::size_t index = 0;
    ext_idle_notification_v1* ext = nullptr;
    org_kde_kwin_idle_timeout* kde = nullptr;
};

std::vector<std::chrono::milliseconds> WaylandIdleNotifications::defaultThresholds()
{
    using namespace std::chrono_literals;
    return { 1s, 60s, 120s };
}

WaylandIdleNotifications::WaylandIdleNotifications(QString socket, QString runtimeDirectory,
    std::vector<std::chrono::milliseconds> thresholds, std::function<WaylandClock::time_point()> clock)
    : m_socket(std::move(socket))
    , m_runtimeDirectory(std::move(runtimeDirectory))
    , m_thresholds(std::move(thresholds))
    , m_clock(std::move(clock))
{
}

WaylandIdleNotifications::~WaylandIdleNotifications() { disconnect(); }

WaylandClock::time_point WaylandIdleNotifications::stamp() const
{
    return m_clock ? m_clock() : WaylandClock::now();
}

void WaylandIdleNotifications::notificationIdled(void* data, void*)
{
    auto* notification = static_cast<Notification*>(data);
    WaylandIdleNotifications* self = notification->owner;
    if (self->m_idle)
        self->m_idle->idled(notification->index, self->stamp());
}

void WaylandIdleNotifications::notificationResumed(void* data, void*)
{
    WaylandIdleNotifications* self = static_cast<Notification*>(data)->owner;
    if (self->m_idle)
        self->m_idle->resumed(self->stamp());
}

bool WaylandIdleNotifications::connectNow(WaylandClock::time_point now)
{
    static const ext_idle_notification_v1_listener extListener {
        [](void* data, ext_idle_notification_v1* proxy) { notificationIdled(data, proxy); },
        [](void* data, ext_idle_notification_v1* proxy) { notificationResumed(data, proxy); },
    };
    static const org_kde_kwin_idle_timeout_listener kdeListener {
        [](void* data, org_kde_kwin_idle_timeout* proxy) { notificationIdled(data, proxy); },
        [](void* data, org_kde_kwin_idle_timeout* proxy) { notificationResumed(data, proxy); },
    };

    if (m_thresholds.empty())
        return false;
    // The registry's round trip and the one after the requests share one time limit.
    const auto deadline = std::chrono::steady_clock::now() + WaylandConnection::connectTimeout;
    m_connection = WaylandConnection::connect(m_socket, m_runtimeDirectory);
    if (!m_connection)
        return false;
    m_seat = static_cast<wl_seat*>(m_connection->bind(&wl_seat_interface, 1));
    if (m_seat)
        m_notifier
            = static_cast<ext_idle_notifier_v1*>(m_connection->bind(&ext_idle_notifier_v1_interface, 1));
    if (m_seat && !m_notifier)
        m_kdeIdle = static_cast<org_kde_kwin_idle*>(m_connection->bind(&org_kde_kwin_idle_interface, 1));
    if (!m_notifier && !m_kdeIdle) {
        qCWarning(lcWaylandCapture, "no idle notifications offered seat=%d", m_seat ? 1 : 0);
        disconnect();
        return false;
    }
    m_protocol = m_notifier ? Protocol::extIdleNotify : Protocol::kdeIdle;
    m_idle.emplace(m_thresholds, now);
    for (std::size_t i = 0; i < m_thresholds.size(); ++i) {
        auto notification = std::make_unique<Notification>();
        notification->owner = this;
        notification->index = i;
        const auto timeout = static_cast<uint32_t>(m_thresholds[i].count());
        if (m_notifier) {
            notification->ext = ext_idle_notifier_v1_get_idle_notification(m_notifier, timeout, m_seat);
            ext_idle_notification_v1_add_listener(notification->ext, &extListener, notification.get());
        } else {
            notification->kde = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeout);
            org_kde_kwin_idle_timeout_add_listener(notification->kde, &kdeListener, notification.get());
        }
        m_notifications.push_back(std::move(notification));
    }
    if (!m_connection->roundTrip(WaylandConnection::timeLeft(deadline))) {
        disconnect();
        return false;
    }
    qCInfo(lcWaylandCapture, "idle notifications connected protocol=%s thresholds=%zu",
        m_notifier ? "ext-idle-notify" : "kde-idle", m_thresholds.size());
    return true;
}

void WaylandIdleNotifications::disconnect()
{
    for (const std::unique_ptr<Notification>& notification : m_notifications) {
        if (notification->ext)
            ext_idle_notification_v1_destroy(notification->ext);
        if (notification->kde)
            org_kde_kwin_idle_timeout_release(notification->kde);
    }
    m_notifications.clear();
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    m_notifier = nullptr;
    m_kdeIdle = nullptr;
    m_seat = nullptr;
    m_connection.reset();
    m_protocol.reset();
    m_idle.reset();
}

std::optional<double> WaylandIdleNotifications::secondsSinceLastInput(WaylandClock::time_point now)
{
    if (m_connection && m_connection->isBroken())
        disconnect();
    if (!m_connection) {
        if (m_lastAttempt && now - *m_lastAttempt < reconnectInterval)
            return std::nullopt;
        m_lastAttempt = now;
        if (!connectNow(now))
            return std::nullopt;
    }
    if (!m_connection->dispatchPending()) {
        disconnect();
        return std::nullopt;
    }
    return m_idle->secondsSinceLastInput(now);
}

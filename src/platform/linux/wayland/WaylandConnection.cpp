#include "platform/linux/wayland/WaylandConnection.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWaylandCapture)

namespace {

using SteadyClock = std::chrono::steady_clock;

int remainingMs(SteadyClock::time_point deadline)
{
    return static_cast<int>(WaylandConnection::timeLeft(deadline).count());
}

void syncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener syncListener { syncDone };

} // namespace

std::chrono::milliseconds WaylandConnection::timeLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return std::max(std::chrono::milliseconds::zero(), left);
}

QString WaylandConnection::socketPath(const QString& socket, const QString& runtimeDirectory)
{
    if (socket.isEmpty())
        return {};
    if (socket.startsWith(QLatin1Char('/')))
        return socket;
    const QString folder
        = runtimeDirectory.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : runtimeDirectory;
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + socket;
}

std::unique_ptr<WaylandConnection> WaylandConnection::connect(
    const QString& socket, const QString& runtimeDirectory, std::chrono::milliseconds timeout)
{
    const QByteArray path = QFile::encodeName(socketPath(socket, runtimeDirectory));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        qCWarning(lcWaylandCapture, "wayland socket unusable socket=%s", qUtf8Printable(socket));
        return nullptr;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int error = errno;
        // Normal while no compositor runs; the sources say once when they lose it.
        qCDebug(lcWaylandCapture, "wayland connect failed path=%s error=%s", path.constData(),
            std::strerror(error));
        ::close(fd);
        return nullptr;
    }
    std::optional<qint64> peer;
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.pid > 0)
        peer = credentials.pid;

    wl_display* display = wl_display_connect_to_fd(fd);
    if (!display) {
        qCWarning(lcWaylandCapture, "wayland display setup failed path=%s", path.constData());
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, fd));
    connection->m_compositorProcess = peer;
    connection->m_registry = wl_display_get_registry(display);
    static const wl_registry_listener listener { &WaylandConnection::registryGlobal,
        &WaylandConnection::registryGlobalRemove };
    wl_registry_add_listener(connection->m_registry, &listener, connection.get());
    if (!connection->roundTrip(timeout)) {
        qCWarning(lcWaylandCapture, "wayland registry unanswered path=%s", path.constData());
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, int fd)
    : m_display(display)
    , m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readSocket(); });
}

WaylandConnection::~WaylandConnection()
{
    m_notifier.reset();
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void WaylandConnection::registryGlobal(
    void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    self->m_globals.push_back({ name, QString::fromUtf8(interface), version });
}

void WaylandConnection::registryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    std::erase_if(self->m_globals, [name](const Global& global) { return global.name == name; });
}

QStringList WaylandConnection::interfaceNames() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_globals.size()));
    for (const Global& global : m_globals)
        names.append(global.interface);
    return names;
}

std::optional<WaylandConnection::Global> WaylandConnection::global(const char* interface) const
{
    const QLatin1String wanted(interface);
    for (const Global& global : m_globals) {
        if (global.interface == wanted)
            return global;
    }
    return std::nullopt;
}

void* WaylandConnection::bind(const wl_interface* interface, quint32 maxVersion, quint32* boundVersion)
{
    if (m_broken || !interface)
        return nullptr;
    const std::optional<Global> offered = global(interface->name);
    if (!offered)
        return nullptr;
    const quint32 version
        = std::min({ offered->version, maxVersion, static_cast<quint32>(interface->version) });
    if (version == 0)
        return nullptr;
    if (boundVersion)
        *boundVersion = version;
    return wl_registry_bind(m_registry, offered->name, interface, version);
}

void WaylandConnection::markBroken(const char* why)
{
    if (m_broken)
        return;
    m_broken = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    const int error = wl_display_get_error(m_display);
    qCWarning(lcWaylandCapture, "wayland connection lost reason=%s error=%s", why,
        std::strerror(error ? error : EPIPE));
    Q_EMIT broken();
}

void WaylandConnection::readSocket() { dispatchPending(); }

bool WaylandConnection::dispatchPending()
{
    if (m_broken)
        return false;
    // Handlers of events already queued run first; only then may this thread read.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            markBroken("dispatch");
            return false;
        }
    }
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(m_display);
        markBroken("write");
        return false;
    }
    pollfd socket { wl_display_get_fd(m_display), POLLIN, 0 };
    int ready = 0;
    do
        ready = ::poll(&socket, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        if (wl_display_read_events(m_display) < 0) {
            markBroken("read");
            return false;
        }
    } else {
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0 || wl_display_get_error(m_display) != 0) {
        markBroken("dispatch");
        return false;
    }
    return true;
}

bool WaylandConnection::roundTrip(std::chrono::milliseconds timeout)
{
    if (m_broken)
        return false;
    const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
    bool done = false;
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &syncListener, &done);
    while (!done && !m_broken) {
        while (!done && wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                markBroken("dispatch");
            if (m_broken)
                break;
        }
        if (done || m_broken) {
            // prepare_read succeeded only when neither flag is set.
            break;
        }
        const int flushed = wl_display_flush(m_display);
        if (flushed < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            markBroken("write");
            break;
        }
        pollfd socket { wl_display_get_fd(m_display),
            static_cast<short>(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0 };
        const int waitMs = remainingMs(deadline);
        int ready = 0;
        do
            ready = ::poll(&socket, 1, waitMs);
        while (ready < 0 && errno == EINTR);
        if (ready > 0 && (socket.revents & (POLLIN | POLLHUP | POLLERR))) {
            if (wl_display_read_events(m_display) < 0) {
                markBroken("read");
                break;
            }
        } else {
            wl_display_cancel_read(m_display);
        }
        if (wl_display_dispatch_pending(m_display) < 0) {
            markBroken("dispatch");
            break;
        }
        if (!done && waitMs == 0)
            break;
    }
    wl_callback_destroy(callback);
    return done && !m_broken;
}

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_interface;
class QSocketNotifier;

// Our own client connection to the Wayland compositor, apart from any toolkit's. It reads the
// registry once at connect and binds globals on request. Events are read and dispatched when
// the socket is readable (a socket notifier on the thread's event loop) and whenever a reader
// calls `dispatchPending`; neither waits. Only `connect` and `roundTrip` wait, within a limit.
class WaylandConnection final : public QObject {
    Q_OBJECT

public:
    struct Global {
        quint32 name = 0;
        QString interface;
        quint32 version = 0;

        friend bool operator==(const Global&, const Global&) = default;
    };

    static constexpr std::chrono::milliseconds connectTimeout { 1000 };

    // `socket`: a name under `runtimeDirectory` (XDG_RUNTIME_DIR when empty) or an absolute
    // path. None when no compositor answers within `timeout`; the reason goes to the log.
    static std::unique_ptr<WaylandConnection> connect(const QString& socket,
        const QString& runtimeDirectory = {}, std::chrono::milliseconds timeout = connectTimeout);

    // The socket's path for `socket` (a name or an absolute path); empty when none can be made.
    static QString socketPath(const QString& socket, const QString& runtimeDirectory);

    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return m_display; }
    const std::vector<Global>& globals() const { return m_globals; }
    QStringList interfaceNames() const;
    std::optional<Global> global(const char* interface) const;
    // The process serving the socket, as the kernel saw it at connect.
    std::optional<qint64> compositorProcess() const { return m_compositorProcess; }

    // Binds the first global offered for `interface` at the lower of its version and
    // `maxVersion`; null when the compositor does not offer it.
    void* bind(const wl_interface* interface, quint32 maxVersion, quint32* boundVersion = nullptr);

    // Sends what is queued, reads what has arrived and runs its handlers, without waiting.
    // False once the connection is broken.
    bool dispatchPending();
    // Waits until the compositor has handled every request sent so far, at most `timeout`.
    bool roundTrip(std::chrono::milliseconds timeout = connectTimeout);
    // What is left of a time limit that ends at `deadline`; zero once it has passed.
    static std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point deadline);

    // The compositor closed the connection or a protocol error ended it; the connection
    // cannot be used again.
    bool isBroken() const { return m_broken; }

Q_SIGNALS:
    void broken();

private:
    WaylandConnection(wl_display* display, int fd);

    static void registryGlobal(
        void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void registryGlobalRemove(void* data, wl_registry* registry, uint32_t name);

    void readSocket();
    void markBroken(const char* why);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<Global> m_globals;
    std::optional<qint64> m_compositorProcess;
    bool m_broken = false;
};

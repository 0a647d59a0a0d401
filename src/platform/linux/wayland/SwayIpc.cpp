#include "platform/linux/wayland/SwayIpc.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWaylandCapture)

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char magic[] = "i3-ipc";
constexpr qsizetype magicBytes = 6;

int remainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

class Socket {
public:
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

// A connected socket to `path` and the process serving it; false when none listens.
bool openSocket(const QString& path, Socket& socket, std::optional<qint64>& peer)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<size_t>(encoded.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket.fd < 0)
        return false;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.pid > 0)
        peer = credentials.pid;
    return true;
}

bool waitFor(int fd, short events, SteadyClock::time_point deadline)
{
    pollfd entry { fd, events, 0 };
    int ready = 0;
    do
        ready = ::poll(&entry, 1, remainingMs(deadline));
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & events);
}

bool writeAll(int fd, const QByteArray& bytes, SteadyClock::time_point deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::send(
            fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool readExactly(int fd, char* into, qsizetype count, SteadyClock::time_point deadline)
{
    qsizetype got = 0;
    while (got < count) {
        const ssize_t received = ::recv(fd, into + got, static_cast<size_t>(count - got), 0);
        if (received > 0) {
            got += received;
            continue;
        }
        if (received == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline))
            continue;
        return false;
    }
    return true;
}

QString text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

std::optional<qint64> positiveNumber(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number > 0) || number > 4294967295.0 || number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    return static_cast<qint64>(number);
}

// Depth first through tiled and floating children; the tree is shallow (outputs,
// workspaces, containers), so the explicit stack stays small.
std::optional<QJsonObject> focusedNode(const QJsonObject& root)
{
    std::vector<QJsonObject> stack { root };
    while (!stack.empty()) {
        const QJsonObject node = std::move(stack.back());
        stack.pop_back();
        if (node.value(QLatin1String("focused")).toBool(false))
            return node;
        for (const QLatin1String key : { QLatin1String("floating_nodes"), QLatin1String("nodes") }) {
            const QJsonArray children = node.value(key).toArray();
            for (const QJsonValue& child : children) {
                if (child.isObject())
                    stack.push_back(child.toObject());
            }
        }
    }
    return std::nullopt;
}

} // namespace

SwayIpc::SwayIpc(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

QByteArray SwayIpc::frame(quint32 type, const QByteArray& payload)
{
    QByteArray bytes(magic, magicBytes);
    const quint32 length = static_cast<quint32>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
    bytes.append(reinterpret_cast<const char*>(&type), sizeof(type));
    bytes.append(payload);
    return bytes;
}

std::optional<std::pair<quint32, quint32>> SwayIpc::parseHeader(const QByteArray& header)
{
    if (header.size() != headerBytes || !header.startsWith(QByteArrayView(magic, magicBytes)))
        return std::nullopt;
    quint32 length = 0;
    quint32 type = 0;
    std::memcpy(&length, header.constData() + magicBytes, sizeof(length));
    std::memcpy(&type, header.constData() + magicBytes + sizeof(length), sizeof(type));
    return std::pair { length, type };
}

QString SwayIpc::socketForProcess(const QString& socketPath, qint64 pid)
{
    static const QRegularExpression swayName(QStringLiteral("^sway-ipc\\.(\\d+)\\.(\\d+)\\.sock$"));
    const QFileInfo info(socketPath);
    const QRegularExpressionMatch match = swayName.match(info.fileName());
    if (!match.hasMatch() || pid <= 0)
        return {};
    return info.path() + QStringLiteral("/sway-ipc.%1.%2.sock").arg(match.captured(1)).arg(pid);
}

std::optional<QByteArray> SwayIpc::request(quint32 type, const QByteArray& payload,
    std::optional<qint64> compositor, std::chrono::milliseconds timeout)
{
    if (m_socketPath.isEmpty())
        return std::nullopt;
    const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
    Socket socket;
    std::optional<qint64> peer;
    bool connected = openSocket(m_socketPath, socket, peer);
    if (compositor && (!connected || (peer && *peer != *compositor))) {
        const QString own = socketForProcess(m_socketPath, *compositor);
        if (!own.isEmpty() && own != m_socketPath) {
            Socket other;
            std::optional<qint64> otherPeer;
            if (openSocket(own, other, otherPeer) && (!otherPeer || *otherPeer == *compositor)) {
                std::swap(socket.fd, other.fd);
                m_socketPath = own;
                connected = true;
                peer = otherPeer;
            }
        }
        if (connected && peer && *peer != *compositor)
            connected = false;
    }
    if (!connected)
        return std::nullopt;
    if (!writeAll(socket.fd, frame(type, payload), deadline))
        return std::nullopt;
    QByteArray header(headerBytes, Qt::Uninitialized);
    if (!readExactly(socket.fd, header.data(), headerBytes, deadline))
        return std::nullopt;
    const std::optional<std::pair<quint32, quint32>> parsed = parseHeader(header);
    if (!parsed || parsed->second != type || static_cast<qsizetype>(parsed->first) > maxReplyBytes)
        return std::nullopt;
    QByteArray reply(static_cast<qsizetype>(parsed->first), Qt::Uninitialized);
    if (!readExactly(socket.fd, reply.data(), reply.size(), deadline))
        return std::nullopt;
    return reply;
}

std::optional<SwayWindow> SwayIpc::focusedWindow(
    std::optional<qint64> compositor, std::chrono::milliseconds timeout)
{
    const std::optional<QByteArray> tree = request(getTree, {}, compositor, timeout);
    if (!tree) {
        qCInfo(lcWaylandCapture, "sway ipc unanswered socket=%s", qUtf8Printable(m_socketPath));
        return std::nullopt;
    }
    return focusedWindowInTree(*tree);
}

std::optional<SwayWindow> SwayIpc::focusedWindowInTree(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const std::optional<QJsonObject> node = focusedNode(document.object());
    if (!node)
        return std::nullopt;
    const QString type = text(*node, QLatin1String("type"));
    if (type != QLatin1String("con") && type != QLatin1String("floating_con"))
        return std::nullopt;
    SwayWindow window;
    window.processIdentifier = positiveNumber(*node, QLatin1String("pid"));
    window.title = text(*node, QLatin1String("name"));
    window.appId = text(*node, QLatin1String("app_id"));
    window.shell = text(*node, QLatin1String("shell"));
    const QJsonObject properties = node->value(QLatin1String("window_properties")).toObject();
    window.x11Class = text(properties, QLatin1String("class"));
    window.x11Instance = text(properties, QLatin1String("instance"));
    if (const std::optional<qint64> x11 = positiveNumber(*node, QLatin1String("window")))
        window.x11Window = static_cast<quint32>(*x11);
    if (window.shell.isEmpty() && !window.x11Class.isEmpty())
        window.shell = QStringLiteral("xwayland");
    // A split container can hold the focus too; it names no client.
    if (!window.processIdentifier && window.appId.isEmpty() && window.x11Class.isEmpty())
        return std::nullopt;
    return window;
}

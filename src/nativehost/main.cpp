// The browser extension's native-messaging host. The browser starts it and writes the
// extension's messages to its standard input (a 4-byte length in the machine's byte order,
// then JSON); it relays each message, unchanged, to the running program over the Unix
// socket in the user's runtime folder, as a frame with a little-endian length. It keeps
// nothing. While the program is not running it tries again every two seconds. The program
// answers each connection once: when it hears this host, the host tells the extension
// ({"type":"connected"}), which then reports every window's tab at once; when it refuses it,
// the host passes the refusal on ({"type":"refused","reason":"not_browser_host"}, once per
// reason) and says so on standard error. A message too large for the program is never read.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Matches what the program accepts; larger messages are not of the documented form.
constexpr std::uint32_t maximumMessageBytes = 64 * 1024;
// While the program is not running, connecting again waits this long.
constexpr std::time_t reconnectAfterSeconds = 2;

bool readExactly(int fd, void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// The program listens only in the runtime folder the session names; without one there is
// nobody to tell.
std::string socketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/pallamo/browser-tabs.sock";
    return {};
}

// Writes one native message to the extension on standard output (the length in the
// machine's byte order).
void tellExtension(const std::string& message)
{
    const auto size = static_cast<std::uint32_t>(message.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &size, 4);
    frame += message;
    size_t left = frame.size();
    const char* bytes = frame.data();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

// The program's answer to a connection: "accepted", or the reason of a refusal (letters and
// underscores only); empty for a frame of any other form.
std::string verdictOf(const std::string& json)
{
    if (json == R"({"type":"accepted"})")
        return "accepted";
    const std::string head = R"({"type":"refused","reason":")";
    const std::string tail = R"("})";
    if (json.size() <= head.size() + tail.size() || json.compare(0, head.size(), head) != 0
        || json.compare(json.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    const std::string reason = json.substr(head.size(), json.size() - head.size() - tail.size());
    for (const char c : reason) {
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return {};
    }
    return reason;
}

class Relay {
public:
    bool isConnected() const { return m_socket >= 0; }
    int socket() const { return m_socket; }

    // Connects when the program listens (at most every two seconds); its answer follows.
    void tryConnect()
    {
        if (m_socket < 0)
            connect();
    }

    // The program writes only its answer to the connection; anything after it, or the end of
    // the connection, closes it here.
    void readProgram()
    {
        char bytes[512];
        const ssize_t got = ::recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0 || m_answered) {
            closeSocket();
            return;
        }
        m_answer.append(bytes, static_cast<size_t>(got));
        if (m_answer.size() < 4)
            return;
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_answer[static_cast<size_t>(i)])) << (8 * i);
        if (size > 256) {
            closeSocket();
            return;
        }
        if (m_answer.size() < 4 + size)
            return;
        m_answered = true;
        const std::string verdict = verdictOf(m_answer.substr(4, size));
        if (verdict == "accepted") {
            // The extension then reports every window's tab at once.
            m_toldRefusal.clear();
            tellExtension(R"({"type":"connected"})");
        } else if (!verdict.empty()) {
            // Said once per reason, not at every retry.
            if (verdict != m_toldRefusal) {
                m_toldRefusal = verdict;
                tellExtension(R"({"type":"refused","reason":")" + verdict + R"("})");
                std::fprintf(stderr, "pallamo-browser-host: Pallamo refused this host (reason=%s)\n", verdict.c_str());
            }
            closeSocket();
        } else {
            closeSocket();
        }
    }

    void send(const std::vector<char>& message)
    {
        if (m_socket < 0 && !connect())
            return; // the program is not running: this report is simply not delivered
        std::vector<char> frame(4 + message.size());
        const auto size = static_cast<std::uint32_t>(message.size());
        for (int i = 0; i < 4; ++i)
            frame[static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
        std::memcpy(frame.data() + 4, message.data(), message.size());
        if (!writeAll(m_socket, frame.data(), frame.size())) {
            // A refusing program closes at once: its answer may still wait to be read.
            if (!m_answered)
                readProgram();
            if (m_socket >= 0)
                closeSocket();
        }
    }

private:
    bool connect()
    {
        const std::time_t now = std::time(nullptr);
        if (now - m_lastAttempt < reconnectAfterSeconds)
            return false;
        m_lastAttempt = now;
        const std::string path = socketPath();
        if (path.empty())
            return false;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return false;
        }
        m_socket = fd;
        m_answer.clear();
        m_answered = false;
        return true;
    }

    void closeSocket()
    {
        ::close(m_socket);
        m_socket = -1;
    }

    int m_socket = -1;
    std::time_t m_lastAttempt = 0;
    std::string m_answer;
    bool m_answered = false;
    std::string m_toldRefusal;
};

} // namespace

int main()
{
    // A browser that closed the port may have closed standard output first.
    std::signal(SIGPIPE, SIG_IGN);
    Relay relay;
    relay.tryConnect();
    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { relay.socket(), POLLIN, 0 } };
        const int waited = ::poll(fds, relay.isConnected() ? 2 : 1,
            relay.isConnected() ? -1 : static_cast<int>(reconnectAfterSeconds * 1000));
        if (waited < 0 && errno != EINTR)
            return 1;
        if (relay.isConnected() && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            relay.readProgram();
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            relay.tryConnect();
            continue;
        }
        std::uint32_t size = 0;
        if (!readExactly(STDIN_FILENO, &size, sizeof size))
            return 0; // the browser closed the port
        if (size > maximumMessageBytes) {
            std::fprintf(stderr, "pallamo-browser-host: message of %u bytes refused\n", size);
            return 1;
        }
        std::vector<char> message(size);
        if (size > 0 && !readExactly(STDIN_FILENO, message.data(), size))
            return 0;
        relay.send(message);
    }
}

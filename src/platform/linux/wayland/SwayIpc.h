#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The focused window as sway's tree describes it.
struct SwayWindow {
    std::optional<qint64> processIdentifier;
    QString title;
    QString appId; // a native window's app id; empty for Xwayland
    QString shell; // "xdg_shell" or "xwayland"
    QString x11Class; // WM_CLASS of an Xwayland window
    QString x11Instance;
    std::optional<quint32> x11Window;

    bool isXwayland() const { return shell == QLatin1String("xwayland"); }
    // The name the foreign-toplevel protocol gives the window: the app id, or the class.
    QString toplevelAppId() const { return isXwayland() ? x11Class : appId; }

    friend bool operator==(const SwayWindow&, const SwayWindow&) = default;
};

// sway's IPC socket (SWAYSOCK), asked one message at a time with a bounded wait. The
// framing is i3's: "i3-ipc", then the payload's length and the message type as 32-bit
// numbers in this machine's byte order, then the payload; the reply is framed alike.
class SwayIpc {
public:
    static constexpr quint32 getTree = 4;
    static constexpr std::chrono::milliseconds answerTimeout { 250 };
    static constexpr qsizetype maxReplyBytes = 64 * 1024 * 1024;

    explicit SwayIpc(QString socketPath);

    QString socketPath() const { return m_socketPath; }

    // The focused window of sway's tree; none when sway does not answer in time or the focus
    // is on no window (an empty workspace). With `compositor` known, an IPC socket served by
    // another process is not believed, and sway's socket for that process is tried instead:
    // a restarted sway serves a new socket name in the same folder.
    std::optional<SwayWindow> focusedWindow(
        std::optional<qint64> compositor = std::nullopt, std::chrono::milliseconds timeout = answerTimeout);

    // One request and its reply's payload; none on any failure or when the wait runs out.
    std::optional<QByteArray> request(quint32 type, const QByteArray& payload,
        std::optional<qint64> compositor = std::nullopt, std::chrono::milliseconds timeout = answerTimeout);

    static QByteArray frame(quint32 type, const QByteArray& payload);
    // The payload length and type of a reply header; none unless `header` is one.
    static std::optional<std::pair<quint32, quint32>> parseHeader(const QByteArray& header);
    static constexpr qsizetype headerBytes = 14;

    // The focused window node of a GET_TREE reply, wherever it sits among the tiled and
    // floating nodes; none for bad JSON or a focused node that is no window.
    static std::optional<SwayWindow> focusedWindowInTree(const QByteArray& json);

    // The socket sway names for process `pid`, beside `socketPath`; empty unless
    // `socketPath` follows sway's naming ("sway-ipc.<uid>.<pid>.sock").
    static QString socketForProcess(const QString& socketPath, qint64 pid);

private:
    QString m_socketPath;
};

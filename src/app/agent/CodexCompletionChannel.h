#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one channel from a hook process to the running application: a method call
// Deliver(notificationName, json) on the instance's bus name, so the receiver can check
// who sent it. The sender never starts a bus or the application.
namespace CodexCompletionChannel {

inline constexpr const char* objectPath = "/app/pallamo/Pallamo/CodexCompletion";
inline constexpr const char* interfaceName = "app.pallamo.Pallamo.CodexCompletion";
inline constexpr int sendTimeoutMs = 500;
inline constexpr qsizetype maximumPayloadBytes = 16384;

// The session bus address from DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that
// socket exists; none otherwise (no autolaunch).
std::optional<QString> sessionBusAddress();

// Sends one event's JSON; answers whether the application answered. Waits at most
// `timeoutMs` for the answer.
bool send(const QString& busAddress, const QString& notificationName, const QByteArray& json,
    int timeoutMs = sendTimeoutMs);

// The programs of one install, links resolved: the window program itself and the lean
// `pallamo` that starts it and runs the hook (beside it in a build tree, the install's
// bin folder when it lies in libexec). Only those that exist.
QStringList installedPrograms(const QString& windowExecutable);
// The program the agent's hooks run: the install's lean `pallamo`, else the window program.
QString hookProgram(const QString& windowExecutable);

} // namespace CodexCompletionChannel

// The application's end of the channel. It lives on its own thread, hears only callers of
// this uid whose executable is this program, and hands each accepted text to `handler`
// (called on the receiver's thread).
class CodexCompletionReceiver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.pallamo.Pallamo.CodexCompletion")
public:
    using Handler = std::function<void(const QByteArray& json)>;
    // Who may call: the caller's uid and executable (from /proc) against ours.
    using CallerCheck = std::function<bool(unsigned int uid, unsigned int pid)>;

    CodexCompletionReceiver(QString notificationName, Handler handler, QObject* parent = nullptr);

    bool registerOn(QDBusConnection connection);
    void unregister();

    void setCallerCheck(CallerCheck check) { m_callerCheck = std::move(check); }
    // Callers of this uid whose /proc/<pid>/exe is one of the programs of the install that
    // `windowExecutable` belongs to (see CodexCompletionChannel::installedPrograms).
    static CallerCheck sameInstall(const QString& windowExecutable);
    // The default check: sameInstall() of /proc/self/exe.
    static bool isThisProgram(unsigned int uid, unsigned int pid);

public Q_SLOTS:
    Q_SCRIPTABLE void Deliver(const QString& notificationName, const QString& json);

private:
    QString m_notificationName;
    Handler m_handler;
    CallerCheck m_callerCheck;
    QDBusConnection m_connection { QString() };
    bool m_registered = false;
};

#pragma once

// The accessibility tree another program publishes on the session's accessibility bus, read
// over D-Bus as a screen reader reads it: each object's role, name, states and actions.
#include "support/X11Probe.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace AtSpi {

inline const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// The states this test reads, as the bus numbers them.
enum State : int { focusable = 11, focused = 12, showing = 25, visible = 30 };

struct Ref {
    QString service;
    QString path;
    bool operator==(const Ref& other) const { return service == other.service && path == other.path; }
};

struct Node {
    Ref ref;
    QString role; // the bus's role name: "push button", "check box", ...
    QString name;
    QString description;
    quint64 states = 0;
    QString trail; // the names of its ancestors, for a failure message
    bool has(State state) const { return states & (quint64(1) << state); }
};

// What a user acts on: an object of one of these roles must say what it is.
inline bool isInteractive(const QString& role)
{
    static const QSet<QString> roles { QStringLiteral("push button"), QStringLiteral("toggle button"),
        QStringLiteral("check box"), QStringLiteral("radio button"), QStringLiteral("menu item"),
        QStringLiteral("check menu item"), QStringLiteral("radio menu item"), QStringLiteral("list item"),
        QStringLiteral("combo box"), QStringLiteral("slider"), QStringLiteral("text"), QStringLiteral("entry"),
        QStringLiteral("password text"), QStringLiteral("spin button"), QStringLiteral("page tab"),
        QStringLiteral("link") };
    return roles.contains(role);
}

class Bus {
public:
    // The accessibility bus the session's launcher hands out.
    Bus()
        : m_bus(QStringLiteral("pallamo-test-a11y"))
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 30000);
        if (!address.isValid()) {
            m_error = address.error().message();
            return;
        }
        m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("pallamo-test-a11y"));
        if (!m_bus.isConnected())
            m_error = m_bus.lastError().message();
    }
    ~Bus() { QDBusConnection::disconnectFromBus(QStringLiteral("pallamo-test-a11y")); }

    bool isConnected() const { return m_bus.isConnected(); }
    QString error() const { return m_error; }

    // The bus name the process `pid` publishes its tree under, once it does.
    std::optional<QString> applicationOf(qint64 pid, int ms = 60000)
    {
        std::optional<QString> found;
        X11Probe::pumpUntil([&] {
            QDBusInterface daemon(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), m_bus);
            const QDBusReply<QStringList> names = daemon.call(QStringLiteral("ListNames"));
            for (const QString& name : names.value()) {
                if (!name.startsWith(QLatin1Char(':')))
                    continue;
                const QDBusReply<uint> owner = daemon.call(QStringLiteral("GetConnectionUnixProcessID"), name);
                if (owner.isValid() && qint64(owner.value()) == pid && !children({ name, rootPath }).empty())
                    found = name;
            }
            return found.has_value();
        }, ms);
        return found;
    }

    std::vector<Ref> children(const Ref& ref)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path, accessibleInterface, QStringLiteral("GetChildren"));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 10000);
        std::vector<Ref> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            out.push_back({ service, path.path() });
        }
        list.endArray();
        return out;
    }

    QString roleName(const Ref& ref) { return callString(ref, QStringLiteral("GetRoleName")); }
    QString name(const Ref& ref) { return property(ref, accessibleInterface, QStringLiteral("Name")).toString(); }
    QString description(const Ref& ref) { return property(ref, accessibleInterface, QStringLiteral("Description")).toString(); }

    quint64 states(const Ref& ref)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path, accessibleInterface, QStringLiteral("GetState"));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        QList<uint> words;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list >> words;
        return (words.size() > 0 ? quint64(words[0]) : 0) | (words.size() > 1 ? quint64(words[1]) << 32 : 0);
    }

    Node node(const Ref& ref, const QString& trail = {})
    {
        return { ref, roleName(ref), name(ref), description(ref), states(ref), trail };
    }

    // Every object under `top` that shows, depth first; a subtree that does not show is passed by.
    std::vector<Node> showingUnder(const Ref& top)
    {
        std::vector<Node> out;
        std::function<void(const Ref&, const QString&, int)> walk = [&](const Ref& ref, const QString& trail, int depth) {
            if (depth > 60)
                return;
            const Node n = node(ref, trail);
            if (!n.has(State::showing) && depth > 0)
                return;
            out.push_back(n);
            const QString below = trail + QStringLiteral(" > ") + n.role + QStringLiteral(" \"") + n.name + QLatin1Char('"');
            for (const Ref& child : children(ref))
                walk(child, below, depth + 1);
        };
        walk(top, QString(), 0);
        return out;
    }

    // Presses the object's first action ("Press", "Toggle", ...), as a screen reader does.
    bool act(const Ref& ref)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path, QStringLiteral("org.a11y.atspi.Action"),
            QStringLiteral("DoAction"));
        call << 0;
        const QDBusReply<bool> done = m_bus.call(call, QDBus::Block, 10000);
        return done.isValid() && done.value();
    }

    bool grabFocus(const Ref& ref)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path, QStringLiteral("org.a11y.atspi.Component"),
            QStringLiteral("GrabFocus"));
        const QDBusReply<bool> done = m_bus.call(call, QDBus::Block, 10000);
        return done.isValid() && done.value();
    }

private:
    QString callString(const Ref& ref, const QString& method)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.service, ref.path, accessibleInterface, method);
        const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, 10000);
        return reply.isValid() ? reply.value() : QString();
    }

    QVariant property(const Ref& ref, const QString& interface, const QString& name)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ref.service, ref.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << interface << name;
        const QDBusReply<QDBusVariant> reply = m_bus.call(call, QDBus::Block, 10000);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

    QDBusConnection m_bus;
    QString m_error;
};

} // namespace AtSpi

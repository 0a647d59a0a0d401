#pragma once

#include "platform/linux/shortcuts/PortalShortcutTypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>

// A stand-in for the desktop portal's GlobalShortcuts, on a connection and thread of its own.
inline const QString fakePortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/test/1");

class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeShortcutsPortal(QDBusConnection connection);
    uint version() const { return 1; }

    // Called on the portal's thread.
    void emitUse(const QString& id, bool release)
    {
        QDBusMessage activated = QDBusMessage::createSignal(fakePortalPath,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        activated << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(1)
                  << QVariantMap();
        m_connection.send(activated);
        if (!release)
            return;
        QDBusMessage deactivated = QDBusMessage::createSignal(fakePortalPath,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Deactivated"));
        deactivated << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(2)
                    << QVariantMap();
        m_connection.send(deactivated);
    }

    QStringList boundIds;

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options)
    {
        const QString request = requestPath(options);
        QTimer::singleShot(0, this, [this, request] {
            respond(request, { { QStringLiteral("session_handle"), sessionPath } });
        });
        return QDBusObjectPath(request);
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const PortalShortcutList& shortcuts, const QString&,
        const QVariantMap& options)
    {
        const QString request = requestPath(options);
        PortalShortcutList bound;
        for (const PortalShortcut& s : shortcuts) {
            boundIds << s.id;
            bound.append({ s.id,
                { { QStringLiteral("trigger_description"),
                    s.properties.value(QStringLiteral("preferred_trigger")) } } });
        }
        QTimer::singleShot(0, this, [this, request, bound] {
            respond(request, { { QStringLiteral("shortcuts"), QVariant::fromValue(bound) } });
        });
        return QDBusObjectPath(request);
    }

private:
    QString requestPath(const QVariantMap& options) const
    {
        QString sender = message().service();
        sender.remove(0, 1);
        sender.replace(u'.', u'_');
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    }

    void respond(const QString& request, const QVariantMap& results)
    {
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << uint(0) << results;
        m_connection.send(response);
    }

    QDBusConnection m_connection;
};

#pragma once

#include "platform/linux/shortcuts/GlobalKeyBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Global chords through the desktop portal's GlobalShortcuts interface (KDE Plasma 5.27 and
// later). A use acts on Deactivated, or on Activated when no Deactivated follows within 1 s.
// Where the portal lacks the interface, every state reads unsupported.
class PortalGlobalKeyBackend : public GlobalKeyBackend {
    Q_OBJECT
public:
    static constexpr int releaseWaitMs = 1000;

    explicit PortalGlobalKeyBackend(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalGlobalKeyBackend() override;

    // Whether the session's portal offers GlobalShortcuts (its "version" property answers).
    static bool isOffered(QDBusConnection bus);

    void bind(const std::vector<Binding>& bindings) override;
    GlobalKeyState state(const QString& name) const override;

private Q_SLOTS:
    void onCreateSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivatedMessage(const QDBusMessage& message);
    void onDeactivatedMessage(const QDBusMessage& message);
    void onActivated(
        const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);
    void onDeactivated(
        const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    void createSession();
    void sendBind();
    void fire(const QString& id);
    QString nextToken();

    QDBusConnection m_bus;
    std::vector<Binding> m_bindings;
    std::map<QString, GlobalKeyState> m_states;
    QString m_sessionPath;
    bool m_creating = false;
    bool m_failed = false;
    int m_tokenCounter = 0;
    std::map<QString, std::unique_ptr<QTimer>> m_waiting; // Activated without Deactivated yet
};

#include "platform/linux/shortcuts/PortalGlobalKeyBackend.h"

PortalGlobalKeyBackend::PortalGlobalKeyBackend(QDBusConnection bus, QObject* parent)
    : GlobalKeyBackend(parent)
    , m_bus(std::move(bus))
{
}

PortalGlobalKeyBackend::~PortalGlobalKeyBackend() = default;

bool PortalGlobalKeyBackend::isOffered(QDBusConnection) { return false; }

void PortalGlobalKeyBackend::bind(const std::vector<Binding>& bindings) { m_bindings = bindings; }

GlobalKeyState PortalGlobalKeyBackend::state(const QString&) const { return GlobalKeyState::unsupported; }

void PortalGlobalKeyBackend::onCreateSessionResponse(uint, const QVariantMap&) { }
void PortalGlobalKeyBackend::onBindResponse(uint, const QVariantMap&) { }
void PortalGlobalKeyBackend::onActivated(const QDBusObjectPath&, const QString&, qulonglong, const QVariantMap&) { }
void PortalGlobalKeyBackend::onDeactivated(const QDBusObjectPath&, const QString&, qulonglong, const QVariantMap&) { }
void PortalGlobalKeyBackend::createSession() { }
void PortalGlobalKeyBackend::sendBind() { }
void PortalGlobalKeyBackend::fire(const QString&) { }
QString PortalGlobalKeyBackend::nextToken() { return {}; }

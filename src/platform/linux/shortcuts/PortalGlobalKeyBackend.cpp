#include "platform/linux/shortcuts/PortalGlobalKeyBackend.h"

#include "platform/linux/shortcuts/PortalShortcutTypes.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPortalShortcuts, "app.pallamo.Pallamo.GlobalShortcut.portal")

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

PortalGlobalKeyBackend::PortalGlobalKeyBackend(QDBusConnection bus, QObject* parent)
    : GlobalKeyBackend(parent)
    , m_bus(std::move(bus))
{
    PortalShortcuts::registerTypes();
    // Taken as whole messages: a typed slot is not matched before QtDBus knows the types.
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(onActivatedMessage(QDBusMessage)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Deactivated"), this,
        SLOT(onDeactivatedMessage(QDBusMessage)));
}

PortalGlobalKeyBackend::~PortalGlobalKeyBackend()
{
    if (!m_sessionPath.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(portalService, m_sessionPath,
                       QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
            QDBus::NoBlock);
    }
}

bool PortalGlobalKeyBackend::isOffered(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalGlobalKeyBackend::nextToken()
{
    return QStringLiteral("pallamo%1_%2")
        .arg(reinterpret_cast<quintptr>(this) & 0xffff)
        .arg(++m_tokenCounter);
}

namespace {

// The portal's request object for a handle token, known before the call so its answer
// cannot be missed.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    sender.remove(0, 1); // the leading ':'
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

void PortalGlobalKeyBackend::bind(const std::vector<Binding>& bindings)
{
    m_bindings = bindings;
    std::map<QString, GlobalKeyState> previous = m_states;
    m_states.clear();
    for (const Binding& binding : bindings)
        m_states[binding.name] = m_failed ? GlobalKeyState::unsupported : GlobalKeyState::active;
    for (const auto& [name, state] : m_states) {
        if (!previous.contains(name) || previous[name] != state)
            Q_EMIT stateChanged(name);
    }
    if (m_failed)
        return;
    // A session binds once: a new set of chords needs a new session.
    if (!m_sessionPath.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(portalService, m_sessionPath,
                       QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
            QDBus::NoBlock);
        m_sessionPath.clear();
    }
    if (bindings.empty())
        return;
    if (!m_creating)
        createSession();
}

void PortalGlobalKeyBackend::createSession()
{
    m_creating = true;
    const QString token = nextToken();
    m_bus.connect(portalService, requestPath(m_bus, token), requestInterface, QStringLiteral("Response"),
        this, SLOT(onCreateSessionResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, shortcutsInterface, QStringLiteral("CreateSession"));
    call << QVariantMap { { QStringLiteral("handle_token"), token },
        { QStringLiteral("session_handle_token"), nextToken() } };
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_creating = false;
        m_failed = true;
        qCWarning(lcPortalShortcuts, "portal session not created error=%s", qPrintable(reply.errorName()));
        bind(m_bindings);
    }
}

void PortalGlobalKeyBackend::onCreateSessionResponse(uint response, const QVariantMap& results)
{
    m_creating = false;
    const QString session = results.value(QStringLiteral("session_handle")).toString();
    if (response != 0 || session.isEmpty()) {
        m_failed = true;
        qCWarning(lcPortalShortcuts, "portal session refused response=%u", response);
        bind(m_bindings);
        return;
    }
    m_sessionPath = session;
    sendBind();
}

void PortalGlobalKeyBackend::sendBind()
{
    PortalShortcutList shortcuts;
    for (const Binding& binding : m_bindings) {
        if (binding.sequence.isEmpty())
            continue;
        QVariantMap properties { { QStringLiteral("description"), binding.description } };
        const QString trigger = PortalShortcuts::trigger(binding.sequence);
        if (!trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        shortcuts.append({ binding.name, properties });
    }
    if (shortcuts.isEmpty())
        return;
    const QString token = nextToken();
    m_bus.connect(portalService, requestPath(m_bus, token), requestInterface, QStringLiteral("Response"),
        this, SLOT(onBindResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, shortcutsInterface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_sessionPath)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap { { QStringLiteral("handle_token"), token } };
    m_bus.call(call, QDBus::NoBlock);
}

void PortalGlobalKeyBackend::onBindResponse(uint response, const QVariantMap& results)
{
    std::map<QString, GlobalKeyState> previous = m_states;
    if (response != 0) {
        // Refused or cancelled: the chords are not ours.
        for (auto& [name, state] : m_states)
            state = GlobalKeyState::taken;
    } else {
        PortalShortcutList bound;
        const QVariant value = results.value(QStringLiteral("shortcuts"));
        if (value.canConvert<QDBusArgument>())
            value.value<QDBusArgument>() >> bound;
        for (auto& [name, state] : m_states) {
            state = GlobalKeyState::taken;
            for (const PortalShortcut& shortcut : bound) {
                if (shortcut.id == name)
                    state = GlobalKeyState::active;
            }
        }
    }
    for (const auto& [name, state] : m_states) {
        if (!previous.contains(name) || previous[name] != state)
            Q_EMIT stateChanged(name);
    }
}

GlobalKeyState PortalGlobalKeyBackend::state(const QString& name) const
{
    if (m_failed)
        return GlobalKeyState::unsupported;
    const auto it = m_states.find(name);
    return it == m_states.end() ? GlobalKeyState::active : it->second;
}

namespace {

// The session and the shortcut id of an Activated or Deactivated signal.
std::optional<std::pair<QDBusObjectPath, QString>> useOf(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2)
        return std::nullopt;
    const QDBusObjectPath session = qvariant_cast<QDBusObjectPath>(arguments.at(0));
    if (session.path().isEmpty() || arguments.at(1).typeId() != QMetaType::QString)
        return std::nullopt;
    return std::make_pair(session, arguments.at(1).toString());
}

} // namespace

void PortalGlobalKeyBackend::onActivatedMessage(const QDBusMessage& message)
{
    if (const auto use = useOf(message))
        onActivated(use->first, use->second, 0, {});
}

void PortalGlobalKeyBackend::onDeactivatedMessage(const QDBusMessage& message)
{
    if (const auto use = useOf(message))
        onDeactivated(use->first, use->second, 0, {});
}

void PortalGlobalKeyBackend::onActivated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != m_sessionPath || m_sessionPath.isEmpty())
        return;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(releaseWaitMs);
    // No release within a second: act on the press.
    connect(timer.get(), &QTimer::timeout, this, [this, id] {
        const auto it = m_waiting.find(id);
        if (it != m_waiting.end()) {
            // Not deleted inside its own signal.
            it->second.release()->deleteLater();
            m_waiting.erase(it);
        }
        fire(id);
    });
    timer->start();
    m_waiting[id] = std::move(timer);
}

void PortalGlobalKeyBackend::onDeactivated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != m_sessionPath || m_sessionPath.isEmpty())
        return;
    const auto waiting = m_waiting.find(id);
    if (waiting == m_waiting.end())
        return; // already acted on when the press waited too long
    m_waiting.erase(waiting);
    fire(id);
}

void PortalGlobalKeyBackend::fire(const QString& id)
{
    for (const Binding& binding : m_bindings) {
        if (binding.name == id) {
            Q_EMIT released(id);
            return;
        }
    }
}

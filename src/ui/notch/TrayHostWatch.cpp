#include "ui/notch/TrayHostWatch.h"

#include "platform/linux/desktop/X11Selections.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int answerTimeoutMs = 5000;
// Hosts own a name of this form ("org.kde.StatusNotifierHost-<pid>" and the like).
const QString hostNamePrefix = QStringLiteral("org.kde.StatusNotifierHost");
// A watcher still naming a host that just left is asked once more after this while.
constexpr int staleAnswerRetryMs = 1000;

QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

} // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void TrayHostWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    // An XEmbed tray that starts later says so on the display; one that quits takes its window.
    X11Selections::followOwner(QByteArrayLiteral("_NET_SYSTEM_TRAY_S0"), this, [this] { Q_EMIT changed(); });
    if (!m_bus.isConnected()) {
        m_watcherSaysNoHost = true;
        return;
    }
    m_serviceWatcher = new QDBusServiceWatcher(watcherService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::ask);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_question; // an answer still on its way is from the watcher that left
        const bool flipped = !m_watcherSaysNoHost;
        m_watcherSaysNoHost = true;
        if (!setHostReady(false) && flipped)
            Q_EMIT changed();
    });
    // A watcher that starts before its host says so when the host arrives; some say when it goes.
    m_bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
        SLOT(hostRegistered()));
    m_bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostUnregistered"), this,
        SLOT(ask()));
    // The hosts' own names: a watcher may keep quiet when its host quits.
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    m_bus.connect(bus, QStringLiteral("/org/freedesktop/DBus"), bus, QStringLiteral("NameOwnerChanged"), this,
        SLOT(nameOwnerChanged(QString, QString, QString)));
    auto* names = new QDBusPendingCallWatcher(m_bus.interface()->asyncCall(QStringLiteral("ListNames")), this);
    connect(names, &QDBusPendingCallWatcher::finished, this, [this, names] {
        names->deleteLater();
        const QDBusPendingReply<QStringList> reply = *names;
        if (reply.isError())
            return;
        for (const QString& name : reply.value())
            if (name.startsWith(hostNamePrefix)) {
                m_hostNames.insert(name);
                m_hostNameSeen = true;
            }
    });
    ask();
}

void TrayHostWatch::hostRegistered()
{
    // A host that owns no name of the usual form: only the watcher can tell about it.
    if (m_hostNames.isEmpty())
        m_hostNameSeen = false;
    ask();
}

void TrayHostWatch::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(hostNamePrefix))
        return;
    if (!newOwner.isEmpty()) {
        m_hostNames.insert(name);
        m_hostNameSeen = true;
        ask();
        return;
    }
    m_hostNames.remove(name);
    if (!m_hostNames.isEmpty())
        return;
    // The last host went: whatever the watcher still says, no one shows the item now.
    m_askedAgain = false;
    setHostReady(false);
    ask();
}

void TrayHostWatch::ask()
{
    // Asked without waiting: a watcher that hangs must not hold the window.
    const quint64 question = ++m_question;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion(), answerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, question] {
        pending->deleteLater();
        if (question != m_question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *pending;
        const bool registered = !reply.isError() && reply.value().variant().toBool();
        const bool hostGone = m_hostNameSeen && m_hostNames.isEmpty();
        if (registered && hostGone && !m_askedAgain) {
            // Asked before the watcher saw the host leave: once more, a while later.
            m_askedAgain = true;
            QTimer::singleShot(staleAnswerRetryMs, this, &TrayHostWatch::ask);
        }
        const bool noHostChanged = m_watcherSaysNoHost != !registered;
        m_watcherSaysNoHost = !registered;
        if (!setHostReady(registered && !hostGone) && noHostChanged)
            Q_EMIT changed();
    });
}

bool TrayHostWatch::setHostReady(bool ready)
{
    if (ready == m_hostReady)
        return false;
    m_hostReady = ready;
    Q_EMIT changed();
    return true;
}

bool TrayHostWatch::availableNow()
{
    return statusNotifierHostRegisteredNow() || xembedTrayPresent();
}

bool TrayHostWatch::statusNotifierHostRegisteredNow()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcherService).value())
        return false;
    const QDBusMessage answer = bus.call(hostQuestion(), QDBus::Block, 1000);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool TrayHostWatch::xembedTrayPresent()
{
    // An XEmbed tray owns the selection _NET_SYSTEM_TRAY_S<screen>.
    return X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(false);
}

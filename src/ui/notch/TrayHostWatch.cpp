#include "ui/notch/TrayHostWatch.h"

#include "platform/linux/desktop/X11Selections.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int answerTimeoutMs = 5000;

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
    // An XEmbed tray that starts later says so on the display.
    X11Selections::followAnnouncements(QByteArrayLiteral("_NET_SYSTEM_TRAY_S0"), this, [this] { Q_EMIT changed(); });
    if (!m_bus.isConnected())
        return;
    m_serviceWatcher = new QDBusServiceWatcher(watcherService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::ask);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_question; // an answer still on its way is from the watcher that left
        setHostReady(false);
    });
    // A watcher that starts before its host says so when the host arrives.
    m_bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
        SLOT(ask()));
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
        setHostReady(!reply.isError() && reply.value().variant().toBool());
    });
}

void TrayHostWatch::setHostReady(bool ready)
{
    if (ready == m_hostReady)
        return;
    m_hostReady = ready;
    Q_EMIT changed();
}

bool TrayHostWatch::availableNow()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(watcherService).value()) {
        const QDBusMessage answer = bus.call(hostQuestion(), QDBus::Block, 1000);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
            && answer.arguments().first().value<QDBusVariant>().variant().toBool())
            return true;
    }
    return xembedTrayPresent();
}

bool TrayHostWatch::xembedTrayPresent()
{
    // An XEmbed tray owns the selection _NET_SYSTEM_TRAY_S<screen>.
    return X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(false);
}

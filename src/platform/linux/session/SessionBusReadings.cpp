#include "platform/linux/session/SessionBusReadings.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionBus, "com.rostelm.keltari.capture.session")

namespace {

// The sample waits for these answers, so they must be quick or not at all.
// A source that failed is asked again after this long: services appear late at login.
constexpr std::chrono::seconds retryAfter { 30 };

QString propertiesInterface() { return QStringLiteral("org.freedesktop.DBus.Properties"); }

} // namespace

SessionBusReadings::Buses SessionBusReadings::Buses::current()
{
    Buses buses;
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected())
        buses.session = session;
    const QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected())
        buses.system = system;
    return buses;
}

SessionBusReadings::SessionBusReadings(Buses buses, Clock clock)
    : m_buses(std::move(buses))
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
    const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
    m_idleSources = {
        { screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver,
            QStringLiteral("GetSessionIdleTime") },
        { screenSaver, QStringLiteral("/ScreenSaver"), screenSaver, QStringLiteral("GetSessionIdleTime") },
        { QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime") },
    };
    m_logindSession
        = { QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
              propertiesInterface(), QStringLiteral("Get"), true };
    m_lockSources = {
        { screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver,
            QStringLiteral("GetActive") },
        { screenSaver, QStringLiteral("/ScreenSaver"), screenSaver, QStringLiteral("GetActive") },
        { QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
            QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("GetActive") },
    };
}

std::optional<QVariant> SessionBusReadings::ask(Source& source, const QVariantList& arguments)
{
    const std::optional<QDBusConnection>& bus = source.onSystemBus ? m_buses.system : m_buses.session;
    if (!bus || !bus->isConnected())
        return std::nullopt;
    const auto now = m_clock();
    if (now < source.skipUntil)
        return std::nullopt;
    QDBusMessage call
        = QDBusMessage::createMethodCall(source.service, source.path, source.interface, source.method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus->call(call, QDBus::Block, m_buses.answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (source.skipUntil == std::chrono::steady_clock::time_point {})
            qCInfo(lcSessionBus, "source unavailable service=%s method=%s", qPrintable(source.service),
                qPrintable(source.method));
        source.skipUntil = now + retryAfter;
        return std::nullopt;
    }
    source.skipUntil = {};
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool SessionBusReadings::screenSaverIsKde()
{
    // KDE's locker, the one that owns the name there, counts in milliseconds; others count
    // in seconds as the interface was first described.
    if (!m_screenSaverIsKde) {
        m_screenSaverIsKde = false;
        if (m_buses.session && m_buses.session->interface())
            m_screenSaverIsKde = m_buses.session->interface()
                                     ->isServiceRegistered(QStringLiteral("org.kde.screensaver"))
                                     .value();
    }
    return *m_screenSaverIsKde;
}

std::optional<double> SessionBusReadings::secondsSinceLastInput()
{
    for (Source& source : m_idleSources) {
        const std::optional<QVariant> value = ask(source);
        if (!value)
            continue;
        bool ok = false;
        const qulonglong number = value->toULongLong(&ok);
        if (!ok)
            continue;
        const bool inMilliseconds = source.method == QLatin1String("GetIdletime") || screenSaverIsKde();
        return inMilliseconds ? static_cast<double>(number) / 1000.0 : static_cast<double>(number);
    }
    return std::nullopt;
}

std::optional<bool> SessionBusReadings::isSessionLocked()
{
    std::optional<bool> locked;
    if (const std::optional<QVariant> hint = ask(m_logindSession,
            { QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint") });
        hint && hint->typeId() == QMetaType::Bool) {
        if (hint->toBool())
            return true;
        locked = false;
    }
    // The first screen saver that answers speaks for the session.
    for (Source& source : m_lockSources) {
        const std::optional<QVariant> active = ask(source);
        if (active && active->typeId() == QMetaType::Bool)
            return active->toBool();
    }
    return locked;
}

#include "support/TrayHostStandIn.h"

#include "TestBuildPaths.h"
#include "support/X11Probe.h"

#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString connectionName = QStringLiteral("tray-host-stand-in");

// The event loop runs while the client waits: the item may live in this process.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    X11Probe::pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QString gdbus(const QStringList& arguments) { return run(QStringLiteral("gdbus"), arguments); }

// Debian's Python, where python3-gi installs its bindings.
const QString debianPython = QStringLiteral("/usr/bin/python3");

QString call(const TrayHostStandIn::Item& item, const QString& path, const QString& method, const QStringList& arguments)
{
    return gdbus(QStringList { QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), item.service,
                     QStringLiteral("--object-path"), path, QStringLiteral("--method"), method }
        + arguments);
}

} // namespace

QStringList StatusNotifierWatcherStandIn::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QString StatusNotifierWatcherStandIn::lastItem() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.isEmpty() ? QString() : m_items.last();
}

void StatusNotifierWatcherStandIn::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    QMutexLocker lock(&m_mutex);
    // An item may name itself by its path; then the sender is its service.
    m_items << (service.startsWith(QLatin1Char('/')) ? message.service() + service : service);
}

TrayHostStandIn::TrayHostStandIn(Host host)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    m_watcher.m_hostRegistered = host == Host::withWatcher;
    m_watcher.m_hostAtFirstAnswer = host == Host::atFirstAnswer;
    if (m_watcher.m_hostAtFirstAnswer)
        m_watcher.m_announceHost = [this] {
            m_bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), watcherName,
                QStringLiteral("StatusNotifierHostRegistered")));
        };
    m_watcher.moveToThread(&m_thread);
    m_thread.start();
    m_running = m_bus.isConnected()
        && m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(watcherName);
}

TrayHostStandIn::~TrayHostStandIn()
{
    m_bus.unregisterService(watcherName);
    m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(connectionName);
    m_thread.quit();
    m_thread.wait();
}

void TrayHostStandIn::registerHost()
{
    m_watcher.m_hostRegistered = true;
    m_bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), watcherName,
        QStringLiteral("StatusNotifierHostRegistered")));
}

bool TrayHostStandIn::waitForHostQuestion(int ms) const
{
    return X11Probe::pumpUntil([&] { return m_watcher.m_hostQuestions > 0; }, ms);
}

std::optional<TrayHostStandIn::Item> TrayHostStandIn::waitForItem(int ms) const
{
    if (!X11Probe::pumpUntil([&] { return !m_watcher.lastItem().isEmpty(); }, ms))
        return std::nullopt;
    Item item { m_watcher.lastItem(), QStringLiteral("/StatusNotifierItem") };
    if (const qsizetype slash = item.service.indexOf(QLatin1Char('/')); slash > 0) {
        item.path = item.service.mid(slash);
        item.service = item.service.left(slash);
    }
    return item;
}

QString TrayHostStandIn::menuPath(const Item& item)
{
    const QString answer = call(item, item.path, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
        { QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu") });
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("objectpath '([^']+)'")).match(answer);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::vector<TrayHostStandIn::MenuEntry> TrayHostStandIn::readMenu(const Item& item, const QString& menu, QString* raw)
{
    // The host announces the menu before showing it, then reads it.
    call(item, menu, QStringLiteral("com.canonical.dbusmenu.AboutToShow"), { QStringLiteral("0") });
    return readLayout(item, menu, raw);
}

std::vector<TrayHostStandIn::MenuEntry> TrayHostStandIn::readLayout(const Item& item, const QString& menu, QString* raw)
{
    const QString text = call(item, menu, QStringLiteral("com.canonical.dbusmenu.GetLayout"),
        { QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("[]") });
    if (raw)
        *raw = text;
    std::vector<MenuEntry> entries;
    static const QRegularExpression entry(QStringLiteral("<\\((\\d+), \\{([^}]*)\\}"));
    static const QRegularExpression label(QStringLiteral("'label': <'([^']*)'>"));
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch l = label.match(m.captured(2));
        if (l.hasMatch())
            entries.push_back({ m.captured(1).toInt(), l.captured(1) });
    }
    return entries;
}

void TrayHostStandIn::trigger(const Item& item, const QString& menu, int id)
{
    call(item, menu, QStringLiteral("com.canonical.dbusmenu.Event"),
        { QString::number(id), QStringLiteral("clicked"), QStringLiteral("<0>"), QStringLiteral("0") });
}

QString TrayHostStandIn::clickGroup(const Item& item, const QString& menu, const QList<int>& ids)
{
    QStringList events;
    for (const int id : ids)
        events << QStringLiteral("(%1, 'clicked', <0>, uint32 0)").arg(id);
    return call(item, menu, QStringLiteral("com.canonical.dbusmenu.EventGroup"),
        { QLatin1Char('[') + events.join(QStringLiteral(", ")) + QLatin1Char(']') });
}

QString TrayHostStandIn::introspect(const Item& item, const QString& path)
{
    const QString answer = call(item, path, QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect"), {});
    // gdbus prints ('<xml>',) with the quotes of a string.
    const qsizetype start = answer.indexOf(QLatin1Char('<'));
    const qsizetype end = answer.lastIndexOf(QLatin1Char('>'));
    return start < 0 || end < start ? answer : answer.mid(start, end - start + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

bool TrayHostStandIn::libdbusmenuInstalled()
{
    QProcess probe;
    probe.start(debianPython, { QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Dbusmenu', '0.4')") });
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

QString TrayHostStandIn::libdbusmenu(const Item& item, const QString& menu, const QString& click)
{
    QStringList arguments { QStringLiteral(PALLAMO_TEST_SOURCES "/support/dbusmenu-client"), item.service, menu };
    if (!click.isEmpty())
        arguments << click;
    return run(debianPython, arguments);
}

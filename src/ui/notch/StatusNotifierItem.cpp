#include "ui/notch/StatusNotifierItem.h"
#include "ui/controls/FocusRing.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QtEndian>

#include <atomic>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItems>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEvents>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<QList<int>>();
        return true;
    }();
    Q_UNUSED(registered);
}

StatusNotifierPixmap pixmapOf(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap { image.width(), image.height(), {} };
    pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

// The menu's entries as a host reads them: a label, whether it can be chosen, or a separator.
QVariantMap entryProperties(const QAction* action)
{
    QVariantMap properties;
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        // Hosts read "_" as the mnemonic mark where Qt reads "&".
        QString label = action->text();
        label.replace(QLatin1Char('_'), QStringLiteral("__"));
        label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        label.replace(QLatin1Char('&'), QLatin1Char('_'));
        label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        properties.insert(QStringLiteral("label"), label);
        if (!action->isEnabled())
            properties.insert(QStringLiteral("enabled"), false);
    }
    if (!action->isVisible())
        properties.insert(QStringLiteral("visible"), false);
    return properties;
}

QVariantMap filtered(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap kept;
    for (const QString& name : names)
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    return kept;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(QMenu* menu, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_bus(std::move(bus))
{
    registerTypes();
    static std::atomic_int instances { 0 };
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances);
    new StatusNotifierItemAdaptor(this);
    m_menuObject = new QObject(this);
    new DBusMenuAdaptor(m_menuObject, this);
    if (m_menu)
        m_menu->installEventFilter(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_menu)
        m_menu->removeEventFilter(this);
    if (m_registered) {
        m_bus.unregisterObject(itemPath);
        m_bus.unregisterObject(menuPath);
        m_bus.unregisterService(m_service);
    }
}

bool StatusNotifierItem::show()
{
    if (m_registered)
        return true;
    if (!m_bus.isConnected() || !m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors)
        || !m_bus.registerObject(menuPath, m_menuObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerService(m_service)) {
        m_bus.unregisterObject(itemPath);
        m_bus.unregisterObject(menuPath);
        return false;
    }
    m_registered = true;
    // Asked without waiting: a watcher that hangs must not hold the window.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    m_bus.asyncCall(call, 5000);
    return true;
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    StatusNotifierPixmaps pixmaps;
    for (const int side : { 16, 22, 32, 48 }) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        if (!image.isNull())
            pixmaps << pixmapOf(image);
    }
    const bool same = pixmaps.size() == m_pixmaps.size()
        && std::equal(pixmaps.begin(), pixmaps.end(), m_pixmaps.begin(), [](const auto& a, const auto& b) {
               return a.width == b.width && a.height == b.height && a.argb == b.argb;
           });
    if (same)
        return;
    m_pixmaps = pixmaps;
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>())
        Q_EMIT adaptor->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>())
        Q_EMIT adaptor->NewToolTip();
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const
{
    // The first line is the title, the rest its text.
    const qsizetype cut = m_toolTip.indexOf(QLatin1Char('\n'));
    return { QString(), {}, cut < 0 ? m_toolTip : m_toolTip.left(cut), cut < 0 ? QString() : m_toolTip.mid(cut + 1) };
}

int StatusNotifierItem::idFor(QAction* action)
{
    auto it = m_ids.find(action);
    if (it == m_ids.end()) {
        it = m_ids.insert(action, m_nextID++);
        connect(action, &QObject::destroyed, this, [this, action] { m_ids.remove(action); });
    }
    return it.value();
}

QAction* StatusNotifierItem::actionFor(int id) const
{
    for (auto it = m_ids.begin(); it != m_ids.end(); ++it)
        if (it.value() == id && m_menu && m_menu->actions().contains(it.key()))
            return it.key();
    return nullptr;
}

bool StatusNotifierItem::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_menu && !m_layoutQueued
        && (type == QEvent::ActionAdded || type == QEvent::ActionRemoved || type == QEvent::ActionChanged)) {
        // One announcement for a whole rebuild.
        m_layoutQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_layoutQueued = false;
            ++m_revision;
            Q_EMIT layoutUpdated(m_revision, 0);
        });
    }
    return QObject::eventFilter(watched, event);
}

// --- org.kde.StatusNotifierItem ---

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
    setAutoRelaySignals(false);
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const { return QDBusObjectPath(menuPath); }

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    if (QMenu* menu = m_item->menu())
        QTimer::singleShot(0, menu, [menu, at = QPoint(x, y)] { menu->popup(at.isNull() ? QCursor::pos() : at); });
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    QTimer::singleShot(0, m_item, [item = m_item, at = QPoint(x, y)] { Q_EMIT item->activated(at); });
}

// --- com.canonical.dbusmenu ---

DBusMenuAdaptor::DBusMenuAdaptor(QObject* object, StatusNotifierItem* item)
    : QDBusAbstractAdaptor(object)
    , m_item(item)
{
    connect(item, &StatusNotifierItem::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
}

QVariantMap DBusMenuAdaptor::properties(int id)
{
    if (id == 0)
        return { { QStringLiteral("children-display"), QStringLiteral("submenu") } };
    QAction* action = m_item->actionFor(id);
    return action ? entryProperties(action) : QVariantMap();
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout)
{
    layout = DBusMenuLayout { parentId, filtered(properties(parentId), propertyNames), {} };
    // The menu is one level deep: only the root has children.
    if (parentId == 0 && recursionDepth != 0 && m_item->menu()) {
        for (QAction* action : m_item->menu()->actions()) {
            const int id = m_item->idFor(action);
            layout.children << QDBusVariant(QVariant::fromValue(DBusMenuLayout { id, filtered(entryProperties(action), propertyNames), {} }));
        }
    }
    return m_item->revision();
}

QList<DBusMenuItem> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
{
    DBusMenuItems items;
    for (const int id : ids)
        items << DBusMenuItem { id, filtered(properties(id), propertyNames) };
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) { return QDBusVariant(properties(id).value(name)); }

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (eventId != QLatin1String("clicked"))
        return;
    // Triggered after the answer: an entry may quit the program.
    if (QAction* action = m_item->actionFor(id); action && action->isEnabled())
        QTimer::singleShot(0, action, [action = QPointer(action)] {
            // The host draws the menu: its keys and pointer never reach this program, and an
            // entry chosen there puts the keyboard in a window that nothing here pointed at.
            FocusRing::keyboardUsedElsewhere();
            if (action)
                action->trigger();
        });
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events)
{
    QList<int> idErrors;
    for (const DBusMenuEvent& event : events) {
        if (event.id != 0 && !m_item->actionFor(event.id))
            idErrors << event.id;
        else
            Event(event.id, event.eventId, event.data, event.timestamp);
    }
    return idErrors;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    // The menu brings itself up to the state before it shows.
    if (id == 0 && m_item->menu())
        QMetaObject::invokeMethod(m_item->menu(), "aboutToShow");
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    for (const int id : ids) {
        if (id != 0 && !m_item->actionFor(id))
            idErrors << id;
        else
            AboutToShow(id);
    }
    return {};
}

// --- the D-Bus forms ---

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QDBusVariant& child : layout.children)
        argument << child;
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        layout.children << child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

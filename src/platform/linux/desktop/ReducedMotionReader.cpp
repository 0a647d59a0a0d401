#include "platform/linux/desktop/ReducedMotionReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

#include <optional>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeNamespace = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// Unwraps the variant(s) the portal answers with (ReadOne gives one, Read two levels).
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QVariant> readSetting(const QString& space, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    for (const QString& method : { QStringLiteral("ReadOne"), QStringLiteral("Read") }) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
        call << space << key;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 200);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return unwrapped(reply.arguments().constFirst());
    }
    return std::nullopt;
}

// Whether one setting asks for reduced motion; none when it says nothing.
std::optional<bool> reducedBy(const QString& space, const QString& key, const QVariant& value)
{
    if (space == gnomeNamespace && key == gnomeKey && value.metaType().id() == QMetaType::Bool)
        return !value.toBool();
    if (space == kdeNamespace && key == kdeKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        if (ok)
            return factor == 0.0;
    }
    return std::nullopt;
}

} // namespace

ReducedMotionReader::ReducedMotionReader()
{
    bool reduced = false;
    if (const auto gnome = readSetting(gnomeNamespace, gnomeKey))
        reduced = reducedBy(gnomeNamespace, gnomeKey, *gnome).value_or(false);
    if (const auto kde = readSetting(kdeNamespace, kdeKey))
        reduced = reduced || reducedBy(kdeNamespace, kdeKey, *kde).value_or(false);
    m_reduced = reduced;
    QDBusConnection::sessionBus().connect(portalService, portalPath, settingsInterface,
        QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void ReducedMotionReader::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    const auto reduced = reducedBy(space, key, unwrapped(value.variant()));
    if (!reduced || *reduced == m_reduced)
        return;
    m_reduced = *reduced;
    Q_EMIT reducedChanged(m_reduced);
}

#pragma once

#include <QDBusArgument>
#include <QKeySequence>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One entry of the GlobalShortcuts portal's a(sa{sv}) lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(PortalShortcutList)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

namespace PortalShortcuts {

void registerTypes();
// A chord in the desktop shortcuts form the portal takes ("CTRL+ALT+SHIFT+t"); empty when
// the key has no name there.
QString trigger(const QKeySequence& sequence);

} // namespace PortalShortcuts

#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

// A control as a failure message names it: its class, its name or text, its object name.
inline QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->accessibleName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && name.isEmpty())
        name = b->text();
    return QStringLiteral("%1 '%2' (%3)").arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
}

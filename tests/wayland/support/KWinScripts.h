#pragma once

// The D-Bus calls a test makes into KWin's scripting: one-shot scripts that move the focus.

#include <QDBusConnection>
#include <QString>

namespace KWinTestScripts {

// Loads the script at `path` under `pluginName` into the KWin on `bus` and runs it; the
// error text on failure.
QString run(QDBusConnection bus, const QString& path, const QString& pluginName);
bool isLoaded(QDBusConnection bus, const QString& pluginName);
bool unload(QDBusConnection bus, const QString& pluginName);

// Gives the focus to the window whose resource class is `resourceClass`, through a one-shot
// script written into `folder`.
QString activate(QDBusConnection bus, const QString& folder, const QString& resourceClass);

} // namespace KWinTestScripts

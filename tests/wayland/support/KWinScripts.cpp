#include "wayland/support/KWinScripts.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");

bool writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

QDBusMessage scripting(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), method);
    message.setArguments(arguments);
    return message;
}

} // namespace

namespace KWinTestScripts {

QString run(QDBusConnection bus, const QString& path, const QString& pluginName)
{
    const QDBusMessage loaded
        = bus.call(scripting(QStringLiteral("loadScript"), { path, pluginName }), QDBus::Block, 5000);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
        return QStringLiteral("loadScript: %1").arg(loaded.errorMessage());
    const int id = loaded.arguments().constFirst().toInt();
    if (id < 0)
        return QStringLiteral("loadScript refused %1").arg(path);
    // KWin 6 keeps the script at /Scripting/Script<id>, KWin 5 at /<id>.
    for (const QString& object :
        { QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id) }) {
        const QDBusMessage ran = bus.call(QDBusMessage::createMethodCall(kwinService, object,
                                              QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
            QDBus::Block, 5000);
        if (ran.type() == QDBusMessage::ReplyMessage)
            return {};
    }
    return QStringLiteral("run: no script object for id %1").arg(id);
}

bool isLoaded(QDBusConnection bus, const QString& pluginName)
{
    const QDBusMessage reply
        = bus.call(scripting(QStringLiteral("isScriptLoaded"), { pluginName }), QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

bool unload(QDBusConnection bus, const QString& pluginName)
{
    const QDBusMessage reply
        = bus.call(scripting(QStringLiteral("unloadScript"), { pluginName }), QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

QString activate(QDBusConnection bus, const QString& folder, const QString& resourceClass)
{
    static int serial = 0;
    const QString name = QStringLiteral("pallamo-test-focus-%1").arg(++serial);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".js"));
    // The class is a test's own fixture name; JSON quoting keeps it a string either way.
    QString quoted = resourceClass;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString script = QStringLiteral(
        "var target = \"%1\";\n"
        "var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
        "for (var i = 0; i < windows.length; ++i) {\n"
        "    if (windows[i].resourceClass != target)\n"
        "        continue;\n"
        "    if (workspace.activeWindow !== undefined)\n"
        "        workspace.activeWindow = windows[i];\n"
        "    else\n"
        "        workspace.activeClient = windows[i];\n"
        "}\n")
                               .arg(quoted);
    if (!writeFile(path, script.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot write %1").arg(path);
    const QString error = run(bus, path, name);
    unload(bus, name);
    return error;
}

} // namespace KWinTestScripts

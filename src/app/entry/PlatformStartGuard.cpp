#include "app/entry/PlatformStartGuard.h"

#include "core/text/ShownText.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray failureText;
QList<QByteArray> held;
QtMessageHandler before = nullptr;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fwrite(failureText.constData(), 1, static_cast<size_t>(failureText.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    held.append(qFormatLogMessage(type, context, message).toLocal8Bit() + '\n');
}

} // namespace

PlatformStartGuard::PlatformStartGuard(QString failureLine)
{
    failureText = failureLine.toUtf8() + '\n';
    held.clear();
    before = qInstallMessageHandler(holdOrFail);
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(before);
    for (const QByteArray& line : std::as_const(held))
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    held.clear();
}

QString PlatformStartGuard::unopenedDisplayLine(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QString display;
    const qsizetype option = arguments.indexOf(QStringLiteral("-display"));
    if (option >= 0 && option + 1 < arguments.size())
        display = arguments.at(option + 1);
    if (display.isEmpty())
        display = environment.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        return QStringLiteral("pallamo: 没有可连接的显示，窗口无法打开。");
    return QStringLiteral("pallamo: 无法连接到显示 %1，窗口无法打开。").arg(ShownText::line(display));
}

#include "platform/linux/wayland/GnomeFocusReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

bool readText(const QJsonObject& object, const char* key, QString& into)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    into = value.toString();
    return into.size() <= GnomeFocusReport::textLimit;
}

// The Shell writes 0 when it does not know the process.
bool readProcess(const QJsonObject& object, std::optional<qint64>& into)
{
    const QJsonValue value = object.value(QLatin1String("pid"));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < 0
        || number > std::numeric_limits<qint32>::max())
        return false;
    if (number > 0)
        into = static_cast<qint64>(number);
    return true;
}

std::optional<WaylandFrontWindow> readWindow(const QJsonObject& object)
{
    WaylandFrontWindow window;
    QString clientType;
    if (!readText(object, "title", window.title) || !readText(object, "wm_class", window.appId)
        || !readText(object, "wm_class_instance", window.instance)
        || !readText(object, "sandboxed_app_id", window.sandboxId)
        || !readText(object, "app_id", window.desktopEntryId)
        || !readText(object, "app_name", window.desktopEntryName)
        || !readText(object, "client_type", clientType) || !readProcess(object, window.processIdentifier))
        return std::nullopt;
    return window;
}

} // namespace

std::optional<WaylandFrontWindow> GnomeFocusReport::frontWindow() const
{
    if (overview)
        return std::nullopt;
    return focused;
}

std::optional<GnomeFocusReport> GnomeFocusReport::parse(const QByteArray& answer)
{
    if (answer.size() > answerLimit)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue overview = object.value(QLatin1String("overview"));
    const QJsonValue window = object.value(QLatin1String("window"));
    if (!overview.isBool() || !(window.isNull() || window.isObject()))
        return std::nullopt;
    GnomeFocusReport report;
    report.overview = overview.toBool();
    if (window.isObject()) {
        report.focused = readWindow(window.toObject());
        if (!report.focused)
            return std::nullopt;
    }
    return report;
}

#include "app/account/AccountJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace AccountJson {

AccountResult<QJsonObject> object(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return AccountDecodingError { QStringLiteral("not JSON") };
    if (!document.isObject())
        return AccountDecodingError { QStringLiteral("not a JSON object") };
    return document.object();
}

AccountResult<QString> requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return AccountDecodingError { QStringLiteral("missing string member") };
    return value.toString();
}

AccountResult<std::optional<QString>> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return AccountDecodingError { QStringLiteral("member is not a string") };
    return std::optional<QString>(value.toString());
}

AccountResult<std::int64_t> requiredInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return AccountDecodingError { QStringLiteral("missing integer member") };
    const double number = value.toDouble();
    // Beyond 2^53 a double no longer names one integer.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return AccountDecodingError { QStringLiteral("member is not an integer") };
    return static_cast<std::int64_t>(number);
}

} // namespace AccountJson

#pragma once

#include "app/account/AccountRecords.h"

#include <QJsonObject>

#include <cstdint>
#include <optional>

// Strict readers of the account answers' JSON; a failure is an AccountDecodingError that
// never carries the body.
namespace AccountJson {
AccountResult<QJsonObject> object(const QByteArray& body);
AccountResult<QString> requiredString(const QJsonObject& object, const QString& key);
// Missing or null: none; any other non-string: an error.
AccountResult<std::optional<QString>> optionalString(const QJsonObject& object, const QString& key);
AccountResult<std::int64_t> requiredInteger(const QJsonObject& object, const QString& key);
} // namespace AccountJson

#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>

#include <initializer_list>

// JSON of an enumeration whose cases carry payloads: one key, the case name, holding an
// object of the payload ({"day": {"_0": "2025-03-05"}}, {"none": {}}).
namespace PayloadCase {

inline constexpr const char* invalidKeyCountMessage = "Invalid number of keys found, expected one.";

QJsonObject wrap(const QString& caseName, const QJsonObject& payload = {});
// A payload of one unlabelled value: {"_0": value}.
QJsonObject single(const QJsonValue& value);

// The one case key among `cases` present in the object; keys naming no case are ignored.
// None or several throw a type mismatch at the reader's path.
QString caseKey(const Json::Reader& reader, std::initializer_list<const char*> cases);

} // namespace PayloadCase

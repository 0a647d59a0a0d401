#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

namespace RecordTest {

inline QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

inline QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

inline QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

inline QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Stored values of every case, in case order.
template <Json::NamedEnum E>
QStringList storedNames()
{
    QStringList names;
    for (E value : Json::allCases<E>())
        names << Json::enumName(value);
    return names;
}

// Through text and back, as storage does.
template <typename T>
T throughText(const T& value)
{
    return Json::decodeText<T>(Json::encodeText(value));
}

template <typename T>
Json::DecodingError decodingError(const QJsonObject& object)
{
    try {
        T::fromJson(Json::Reader(object));
    } catch (const Json::DecodingError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded " << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, QStringLiteral("<none>"), {});
}

// One broken variant of a valid object: `key` (possibly nested, "a.b" or "a[0].b") set to
// `value`, or removed when `value` is undefined.
struct Breakage {
    QString path;
    QJsonValue value;
    Json::DecodingErrorKind kind;
};

QJsonObject withValueAt(QJsonObject object, const QString& path, const QJsonValue& value);

template <typename T>
void expectFailures(const QJsonObject& valid, const std::vector<Breakage>& cases)
{
    for (const Breakage& c : cases) {
        const Json::DecodingError e = decodingError<T>(withValueAt(valid, c.path, c.value));
        EXPECT_EQ(e.kind(), c.kind) << c.path.toStdString() << ": " << e.what();
        EXPECT_EQ(e.codingPath(), c.path) << e.what();
    }
}

inline const QJsonValue missing = QJsonValue(QJsonValue::Undefined);

} // namespace RecordTest

#pragma once

#include "core/Json.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

namespace JsonTestSupport {

inline QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// One malformed JSON text and the typed failure it must give.
struct DecodingFailure {
    const char* name;
    QString json;
    Json::DecodingErrorKind kind;
    const char* path;
};

template <typename T>
void expectDecodingFailure(const DecodingFailure& failure)
{
    SCOPED_TRACE(failure.name);
    try {
        Json::decodeText<T>(failure.json);
        ADD_FAILURE() << "decoded " << failure.json.toStdString();
    } catch (const Json::DecodingError& e) {
        EXPECT_EQ(e.kind(), failure.kind) << e.what();
        EXPECT_EQ(e.codingPath(), QString::fromUtf8(failure.path)) << e.what();
    }
}

// Encodes, decodes the text back and checks nothing was lost.
template <typename T>
void expectRoundTrip(const T& value)
{
    const QString text = Json::encodeText(value);
    EXPECT_EQ(Json::decodeText<T>(text), value) << text.toStdString();
}

// The object's text with one key replaced (or removed when `value` is undefined).
inline QString withKey(QJsonObject object, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return Json::writeText(object);
}

} // namespace JsonTestSupport

#pragma once

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/planning/ActionTodo.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace planning_test {

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A local wall time that exists in the calendar's zone.
inline QDateTime local(const Calendar& calendar, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    const auto moment = calendar.date(y, mo, d, h, mi, s);
    if (!moment)
        throw std::invalid_argument("no such local date");
    return *moment;
}

// Readable fixed identifiers: id(1) is 00000000-0000-0000-0000-000000000001.
inline QUuid id(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// A counter of fresh identifiers starting at 1000, for code that mints identifiers.
inline std::function<QUuid()> idSource()
{
    auto next = std::make_shared<int>(1000);
    return [next] { return id((*next)++); };
}

inline ActionTodo todo(const QUuid& todoID, ActionTodoAddress address, ActionTodoState state = ActionTodoState::open,
    const QDateTime& createdAt = utc(2025, 3, 5, 8))
{
    ActionTodo t;
    t.id = todoID;
    t.title = QStringLiteral("Todo");
    t.address = std::move(address);
    t.state = state;
    t.createdAt = createdAt;
    t.updatedAt = createdAt;
    t.stateChangedAt = createdAt;
    return t;
}

// The identifiers of records, in order.
template <typename T>
std::vector<QUuid> ids(const std::vector<T>& records)
{
    std::vector<QUuid> result;
    for (const auto& record : records)
        result.push_back(record.id);
    return result;
}

inline QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

template <typename T>
T decodeObject(const char* json)
{
    return Json::decode<T>(Json::parse(QByteArray(json)));
}

// The decoding error of `json` read as T; fails the test when it reads.
template <typename T>
Json::DecodingError decodingFailure(const char* json)
{
    try {
        decodeObject<T>(json);
    } catch (const Json::DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded without error: " << json;
    return Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, {}, {});
}

} // namespace planning_test

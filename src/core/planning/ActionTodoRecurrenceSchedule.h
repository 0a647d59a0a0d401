#pragma once

#include "core/Json.h"

#include <QJsonObject>
#include <QString>

#include <set>

// Which days a recurring todo falls on: every day, or a set of weekdays numbered as the
// calendar numbers them (1 Sunday, 2 Monday ... 7 Saturday).
struct ActionTodoRecurrenceSchedule {
    enum class Kind { daily, weekdays };

    Kind kind = Kind::daily;
    std::set<int> weekdays; // empty for daily

    static ActionTodoRecurrenceSchedule daily() { return {}; }
    static ActionTodoRecurrenceSchedule onWeekdays(std::set<int> days) { return { Kind::weekdays, std::move(days) }; }

    // Daily, or a non-empty set of weekdays within 1...7.
    bool isValid() const;
    // "每天", or the weekday names Monday first joined with "、" (周一、周三、周五).
    QString displayText() const;
    bool fallsOnWeekday(int weekday) const;

    friend bool operator==(const ActionTodoRecurrenceSchedule&, const ActionTodoRecurrenceSchedule&) = default;

    // {"daily": {}} or {"weekdays": {"_0": [2, 4, 6]}}.
    QJsonObject toJson() const;
    static ActionTodoRecurrenceSchedule fromJson(const Json::Reader& reader);
};

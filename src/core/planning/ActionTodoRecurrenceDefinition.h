#pragma once

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A recurring todo (a habit): it yields one day-addressed occurrence on every day its
// schedule selects, from `startsOn` through `endedAfter`. Ending keeps the record.
struct ActionTodoRecurrenceDefinition {
    QUuid id;
    QString title;
    std::optional<QString> note;
    std::optional<QUuid> projectID;
    ActionTodoRecurrenceSchedule schedule;
    QString startsOn; // day key of the first day it may fall on
    std::optional<QString> endedAfter; // day key of the last day; absent while it runs on
    QDateTime createdAt;
    QDateTime updatedAt;

    bool isActive() const { return !endedAfter.has_value(); }
    // Whether the definition has an occurrence on the local day of `moment`; both bounds
    // count and are compared as key text.
    bool isScheduled(const QDateTime& moment, const Calendar& calendar) const;
    // What a repository may store: a non-blank title, a valid schedule, a well-formed
    // `startsOn` and, when present, a well-formed `endedAfter`.
    bool isStorable() const;

    friend bool operator==(const ActionTodoRecurrenceDefinition&, const ActionTodoRecurrenceDefinition&) = default;

    QJsonObject toJson() const;
    static ActionTodoRecurrenceDefinition fromJson(const Json::Reader& reader);
};

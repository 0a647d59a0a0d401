#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

// The user's plan of one day by todo identifiers: at most one core todo and an ordered
// task queue, all of them todos of that day that are open or completed.
struct DayPlanSelection {
    QString localDateKey;
    std::optional<QUuid> coreTodoID;
    std::vector<QUuid> taskTodoIDs;
    QDateTime updatedAt;
    // True once a task was put at an explicit place; false and absent mean the same.
    std::optional<bool> hasManualTaskOrder;

    bool contains(const QUuid& todoID) const;
    // Keeps a valid core, then the valid tasks that are neither the core nor repeats, in
    // their order. Never touches `updatedAt`.
    DayPlanSelection normalized(const std::set<QUuid>& validTodoIDs) const;

    friend bool operator==(const DayPlanSelection&, const DayPlanSelection&) = default;

    QJsonObject toJson() const;
    static DayPlanSelection fromJson(const Json::Reader& reader);
};

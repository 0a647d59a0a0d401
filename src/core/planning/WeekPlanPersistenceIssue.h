#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

// A failed load or write of the week page, shown as a banner with a retry. The diagnostic
// message is the failure's English description and is never the banner text.
struct WeekPlanPersistenceIssue {
    enum class Operation { load, saveContext, removeContext, saveJudgment };

    Operation operation = Operation::load;
    QString localWeekStartKey;
    std::optional<QUuid> projectID; // for saveContext and removeContext
    QString diagnosticMessage;

    static constexpr const char* unavailableMessage = "Week Plan repository or week interval unavailable.";
    static constexpr const char* bannerIcon = "exclamationmark.circle";
    static constexpr const char* retryTitle = "重试";

    QString bannerText() const;

    friend bool operator==(const WeekPlanPersistenceIssue&, const WeekPlanPersistenceIssue&) = default;
};

template <>
struct Json::EnumNames<WeekPlanPersistenceIssue::Operation> {
    static constexpr std::array entries { std::pair { WeekPlanPersistenceIssue::Operation::load, "load" },
        std::pair { WeekPlanPersistenceIssue::Operation::saveContext, "saveContext" },
        std::pair { WeekPlanPersistenceIssue::Operation::removeContext, "removeContext" },
        std::pair { WeekPlanPersistenceIssue::Operation::saveJudgment, "saveJudgment" } };
};

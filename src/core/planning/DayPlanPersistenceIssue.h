#pragma once

#include "core/Json.h"

#include <QString>

// A failed load or save of the day plan, shown on the board with a retry. The diagnostic
// message is the failure's English description and is not shown there.
struct DayPlanPersistenceIssue {
    enum class Operation { load, save };

    Operation operation = Operation::load;
    QString localDateKey;
    QString diagnosticMessage;

    static constexpr const char* repositoryUnavailable = "Day Plan repository unavailable.";
    static constexpr const char* todoAndReviewRepositoryUnavailable = "Day Plan Todo and Review repository unavailable.";

    // "今天的选择暂时无法读取" or "这次调整还没有保存".
    QString title() const;
    // "读取 · 2025-03-05" or "保存 · 2025-03-05".
    QString caption() const;

    friend bool operator==(const DayPlanPersistenceIssue&, const DayPlanPersistenceIssue&) = default;
};

template <>
struct Json::EnumNames<DayPlanPersistenceIssue::Operation> {
    static constexpr std::array entries { std::pair { DayPlanPersistenceIssue::Operation::load, "load" },
        std::pair { DayPlanPersistenceIssue::Operation::save, "save" } };
};

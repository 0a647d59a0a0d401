#pragma once

#include "core/planning/DayPlanSelection.h"

#include <QString>

#include <optional>

// Storage of day plan selections, normalized against the day's todos that are open or
// completed on every load and save. Both refuse a key without the strict key shape.
class DayPlanRepository {
public:
    virtual ~DayPlanRepository() = default;

    // None when the day has no plan yet.
    virtual std::optional<DayPlanSelection> loadDayPlanSelection(const QString& localDateKey) = 0;
    // Normalizes and writes in one transaction; returns the selection written.
    virtual DayPlanSelection saveDayPlanSelection(const DayPlanSelection& selection) = 0;
};

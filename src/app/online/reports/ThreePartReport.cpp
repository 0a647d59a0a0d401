#include "app/online/reports/ThreePartReport.h"

#include "core/planning/ActionTodo.h"

#include <algorithm>

void ThreePartReport::keepEarliestCreated(std::vector<const ActionTodo*>& todos, std::size_t limit)
{
    std::stable_sort(todos.begin(), todos.end(), [](const ActionTodo* a, const ActionTodo* b) {
        if (a->createdAt != b->createdAt)
            return a->createdAt < b->createdAt;
        return ReportFields::uuidText(a->id) < ReportFields::uuidText(b->id);
    });
    if (todos.size() > limit)
        todos.resize(limit);
}

ReportProvenance ReportProvenance::read(const QJsonObject& root)
{
    const QJsonObject provenance = root.value(QStringLiteral("provenance")).toObject();
    return { ReportFields::text(provenance, "routeVersion"), ReportFields::text(provenance, "modelVersion"),
        ReportFields::optionalText(provenance, "fallbackReason") };
}

#include "core/DirectionLabel.h"

#include <algorithm>

bool DirectionLabel::isSelectableSystemLabel() const
{
    std::optional<TimeBlockLabel> resolved = systemLabel;
    if (!resolved) {
        const auto found = std::find_if(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(),
            [this](TimeBlockLabel label) { return stableDirectionLabelID(label) == id; });
        if (found != selectableTimeBlockLabels.end())
            resolved = *found;
    }
    if (!resolved)
        return false;
    if (std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), *resolved)
        == selectableTimeBlockLabels.end())
        return false;
    return stableDirectionLabelID(*resolved) == id;
}

QJsonObject DirectionLabel::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("name", name)
        .set("desc", desc)
        .set("isArchived", isArchived)
        .set("isFocusEligible", isFocusEligible)
        .set("isBreakDetectionEligible", isBreakDetectionEligible)
        .set("systemLabel", systemLabel);
}

DirectionLabel DirectionLabel::fromJson(const Json::Reader& r)
{
    return { r.required<QUuid>("id"), r.required<QString>("name"), r.required<QString>("desc"),
        r.required<bool>("isArchived"), r.required<bool>("isFocusEligible"),
        r.required<bool>("isBreakDetectionEligible"), r.optional<TimeBlockLabel>("systemLabel") };
}

#include "core/DirectionLabel.h"

#include <algorithm>
#include <array>

namespace {

struct SelectableLabelID {
    TimeBlockLabel label;
    QUuid id;
};

// The fixed identifiers of the selectable labels, worked out once: every refresh asks twice
// per label whether it is one of them.
const std::array<SelectableLabelID, selectableTimeBlockLabels.size()>& selectableLabelIDs()
{
    static const auto ids = [] {
        std::array<SelectableLabelID, selectableTimeBlockLabels.size()> built {};
        for (size_t i = 0; i < selectableTimeBlockLabels.size(); ++i)
            built[i] = { selectableTimeBlockLabels[i], stableDirectionLabelID(selectableTimeBlockLabels[i]).value_or(QUuid()) };
        return built;
    }();
    return ids;
}

} // namespace

bool DirectionLabel::isSelectableSystemLabel() const
{
    const auto& ids = selectableLabelIDs();
    if (systemLabel) {
        // Only a selectable label counts, and only under its own fixed identifier.
        const auto found = std::find_if(
            ids.begin(), ids.end(), [this](const SelectableLabelID& entry) { return entry.label == *systemLabel; });
        return found != ids.end() && !found->id.isNull() && found->id == id;
    }
    return !id.isNull()
        && std::any_of(ids.begin(), ids.end(), [this](const SelectableLabelID& entry) { return entry.id == id; });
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

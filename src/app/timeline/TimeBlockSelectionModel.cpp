#include "app/timeline/TimeBlockSelectionModel.h"

#include "app/timeline/TimelineOrder.h"

#include <algorithm>

namespace TimeBlockSelectionModel {

namespace {

bool existsVisible(const std::vector<TimeBlock>& blocks, const QUuid& id)
{
    return std::any_of(blocks.begin(), blocks.end(),
        [&](const TimeBlock& b) { return b.id == id && b.state != TimeBlockState::skipped; });
}

std::optional<QUuid> last(const std::vector<QUuid>& ids)
{
    if (ids.empty())
        return std::nullopt;
    return ids.back();
}

} // namespace

std::vector<TimeBlock> selectedBlocks(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked)
{
    std::vector<TimeBlock> result;
    if (ticked.empty())
        return result;
    for (const TimeBlock& b : blocks) {
        if (b.state != TimeBlockState::skipped && ticked.contains(b.id))
            result.push_back(b);
    }
    TimelineOrder::sort(result);
    return result;
}

std::vector<QUuid> orderedSelectedIDs(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked)
{
    std::vector<QUuid> ids;
    for (const TimeBlock& b : selectedBlocks(blocks, ticked))
        ids.push_back(b.id);
    return ids;
}

bool toggle(const std::vector<TimeBlock>& blocks, TimeBlockSelection& selection, const QUuid& id)
{
    if (!existsVisible(blocks, id))
        return false;
    if (selection.ticked.erase(id) > 0) {
        if (selection.primary == id)
            selection.primary = last(orderedSelectedIDs(blocks, selection.ticked));
    } else {
        selection.ticked.insert(id);
        if (!selection.primary)
            selection.primary = id;
    }
    return true;
}

void normalize(const std::vector<TimeBlock>& blocks, TimeBlockSelection& selection)
{
    const std::vector<QUuid> ordered = orderedSelectedIDs(blocks, selection.ticked);
    selection.ticked = std::set<QUuid>(ordered.begin(), ordered.end());
    if (selection.primary && existsVisible(blocks, *selection.primary))
        return;
    selection.primary = last(ordered);
}

} // namespace TimeBlockSelectionModel

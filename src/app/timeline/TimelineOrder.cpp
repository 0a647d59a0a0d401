#include "app/timeline/TimelineOrder.h"

#include "core/Json.h"

#include <algorithm>

namespace TimelineOrder {

bool before(const TimeBlock& a, const TimeBlock& b)
{
    if (a.startAt != b.startAt)
        return a.startAt < b.startAt;
    return Json::uuidText(a.id) < Json::uuidText(b.id);
}

void sort(std::vector<TimeBlock>& blocks) { std::stable_sort(blocks.begin(), blocks.end(), before); }

} // namespace TimelineOrder

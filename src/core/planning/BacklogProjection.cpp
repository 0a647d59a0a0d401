#include "core/planning/BacklogProjection.h"

#include <algorithm>

BacklogProjection BacklogProjection::make(const std::vector<BacklogItem>& items)
{
    std::vector<BacklogItem> open;
    std::copy_if(items.begin(), items.end(), std::back_inserter(open),
        [](const BacklogItem& item) { return item.state == BacklogItemState::open; });
    std::stable_sort(open.begin(), open.end(), [](const BacklogItem& a, const BacklogItem& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    BacklogProjection result;
    for (const BacklogItem& item : open) {
        switch (item.bucket) {
        case BacklogBucket::thisMonth:
            result.thisMonth.push_back(item);
            break;
        case BacklogBucket::nextMonth:
            result.nextMonth.push_back(item);
            break;
        case BacklogBucket::someday:
            result.someday.push_back(item);
            break;
        }
    }
    return result;
}

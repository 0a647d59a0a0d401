#include "core/insights/InsightRecords.h"

std::vector<QUuid> InsightSourceTarget::contributingBlockIDs() const
{
    switch (kind) {
    case Kind::timeBlock:
        return { id };
    case Kind::timeBlocks:
    case Kind::direction:
        return blockIDs;
    case Kind::day:
    case Kind::focusSession:
        break;
    }
    return {};
}

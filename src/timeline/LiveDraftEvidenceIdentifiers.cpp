#include "timeline/LiveDraftEvidenceIdentifiers.h"

#include <QHash>

namespace LiveDraftEvidenceIdentifiers {

bool isNamedAfresh(EvidenceKind kind)
{
    switch (kind) {
    case EvidenceKind::app:
    case EvidenceKind::idle:
    case EvidenceKind::switchFrequency:
    case EvidenceKind::declaredFocusContext:
        return true;
    default:
        return false;
    }
}

namespace {

bool sameLineButName(const Evidence& fresh, const Evidence& previous)
{
    return fresh.kind == previous.kind && isNamedAfresh(fresh.kind) && fresh.title == previous.title
        && fresh.detail == previous.detail && fresh.duration == previous.duration;
}

// Takes the previous block's names when that makes the block equal to it.
void adopt(TimeBlock& block, const TimeBlock& previous)
{
    if (block.evidence.size() != previous.evidence.size())
        return;
    bool renamed = false;
    for (size_t i = 0; i < block.evidence.size(); ++i) {
        const Evidence& fresh = block.evidence[i];
        const Evidence& earlier = previous.evidence[i];
        if (fresh == earlier)
            continue;
        if (!sameLineButName(fresh, earlier))
            return;
        renamed = true;
    }
    if (!renamed)
        return;
    std::vector<QUuid> freshNames;
    freshNames.reserve(block.evidence.size());
    for (size_t i = 0; i < block.evidence.size(); ++i) {
        freshNames.push_back(block.evidence[i].id);
        block.evidence[i].id = previous.evidence[i].id;
    }
    if (block == previous)
        return;
    for (size_t i = 0; i < block.evidence.size(); ++i)
        block.evidence[i].id = freshNames[i];
}

} // namespace

void adoptUnchanged(std::vector<TimeBlock>& blocks, const std::vector<TimeBlock>& previousBlocks)
{
    if (previousBlocks.empty())
        return;
    QHash<QUuid, const TimeBlock*> previousByID;
    previousByID.reserve(static_cast<qsizetype>(previousBlocks.size()));
    for (const TimeBlock& previous : previousBlocks)
        previousByID.insert(previous.id, &previous); // the last one with the identifier
    for (TimeBlock& block : blocks) {
        if (const auto found = previousByID.constFind(block.id); found != previousByID.cend())
            adopt(block, **found);
    }
}

} // namespace LiveDraftEvidenceIdentifiers

#include "app/inspector/DescriptionRequests.h"

#include "app/store/AppStore.h"
#include "app/timeline/TimeBlockCorrections.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDescriptionRequests, "app.pallamo.descriptions")

namespace DescriptionRequests {

namespace {

void countInBatch(AppStore& store, const std::optional<QUuid>& batchID, const QUuid& blockID)
{
    auto batch = store.descriptionRegenerationBatchState();
    if (!batchID || !batch || batch->id != *batchID || batch->completedBlockIDs.count(blockID))
        return;
    batch->completedBlockIDs.insert(blockID);
    ++batch->failureCount;
    store.setDescriptionRegenerationBatchState(std::move(batch));
}

bool eligibleForBatch(const TimeBlock& b)
{
    if (b.state == TimeBlockState::skipped || !b.endAt || TimeBlockCorrections::hasUserDescription(b))
        return false;
    return b.state == TimeBlockState::confirmed || b.state == TimeBlockState::needsConfirmation
        || b.state == TimeBlockState::mergeSuggested || b.state == TimeBlockState::deviated;
}

} // namespace

void requestManual(
    AppStore& store, const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID)
{
    auto day = store.todayFlow();
    const auto block = std::find_if(
        day.blocks.begin(), day.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (block == day.blocks.end()) {
        countInBatch(store, batchID, blockID);
        return;
    }
    auto states = store.suggestionRequestStates();
    if (const auto running = states.find(blockID); running != states.end()
        && running->second.phase == TimeBlockSuggestionRequestState::Phase::loading
        && running->second.isUserInitiated)
        return;
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(block->suggestion);
    if (!forceRegenerate && semantic && semantic->status != TimeBlockSuggestionStatus::rejected) {
        countInBatch(store, batchID, blockID);
        return;
    }
    TimeBlockSuggestionRequestState failed;
    failed.phase = TimeBlockSuggestionRequestState::Phase::failed;
    failed.isRegeneration = semantic && semantic->status == TimeBlockSuggestionStatus::pending;
    failed.isUserInitiated = true;
    failed.failureCategory = TimeBlockSuggestionFailureCategory::unavailable;
    states[blockID] = failed;
    qCInfo(lcDescriptionRequests, "description request not sent reason=unavailable");
    store.setSuggestionRequestStates(std::move(states));
    if (block->note) {
        block->note.reset();
        store.setTodayFlow(std::move(day));
        store.persistTodayFlow();
    }
    countInBatch(store, batchID, blockID);
}

void regenerate(AppStore& store, const QUuid& blockID) { requestManual(store, blockID, true, std::nullopt); }

void regenerateSelected(AppStore& store, const IdentifierSource& newIdentifier)
{
    TimeBlockDescriptionBatchState batch;
    batch.id = newIdentifier();
    for (const TimeBlock& b : store.selectedTimeBlocks()) {
        if (eligibleForBatch(b))
            batch.blockIDs.insert(b.id);
    }
    if (batch.blockIDs.empty())
        return;
    const auto ids = batch.blockIDs;
    const auto batchID = batch.id;
    store.setDescriptionRegenerationBatchState(std::move(batch));
    for (const QUuid& id : ids)
        requestManual(store, id, true, batchID);
}

} // namespace DescriptionRequests

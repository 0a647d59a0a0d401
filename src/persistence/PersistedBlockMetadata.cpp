#include "persistence/PersistedBlockMetadata.h"

PersistedBlockMetadata PersistedBlockMetadata::of(const TimeBlock& block)
{
    PersistedBlockMetadata metadata;
    metadata.evidence = block.evidence;
    metadata.note = block.note;
    metadata.statusText = block.statusText;
    metadata.confirmationOptions = block.confirmationOptions;
    metadata.confirmationResult = block.confirmationResult;
    metadata.suggestion = block.suggestion;
    if (block.customLabel) {
        metadata.customLabelID = block.customLabel->id;
        metadata.customLabelName = block.customLabel->name;
    }
    if (const auto secondary = block.normalizedSecondaryProjectAllocation()) {
        metadata.secondaryProjectID = secondary->theme.id;
        metadata.secondaryProjectFraction = secondary->fraction;
    }
    metadata.recoverableMergeBlocks = block.recoverableMergeBlocks;
    metadata.userNote = block.userNote;
    return metadata;
}

QJsonObject PersistedBlockMetadata::toJson() const
{
    return Json::Writer()
        .set("evidence", evidence)
        .set("note", note)
        .set("statusText", statusText)
        .set("confirmationOptions", confirmationOptions)
        .set("confirmationResult", confirmationResult)
        .set("suggestion", suggestion)
        .set("customLabelID", customLabelID)
        .set("customLabelName", customLabelName)
        .set("secondaryProjectID", secondaryProjectID)
        .set("secondaryProjectFraction", secondaryProjectFraction)
        .set("recoverableMergeBlocks", recoverableMergeBlocks)
        .set("userNote", userNote);
}

PersistedBlockMetadata PersistedBlockMetadata::fromJson(const Json::Reader& r)
{
    PersistedBlockMetadata metadata;
    metadata.evidence = r.required<std::vector<Evidence>>("evidence");
    metadata.note = r.optional<QString>("note");
    metadata.statusText = r.required<QString>("statusText");
    metadata.confirmationOptions = r.required<std::vector<QString>>("confirmationOptions");
    metadata.confirmationResult = r.optional<QString>("confirmationResult");
    metadata.suggestion = r.optional<TimeBlockSuggestion>("suggestion");
    metadata.customLabelID = r.optional<QUuid>("customLabelID");
    metadata.customLabelName = r.optional<QString>("customLabelName");
    metadata.secondaryProjectID = r.optional<QUuid>("secondaryProjectID");
    metadata.secondaryProjectFraction = r.optional<double>("secondaryProjectFraction");
    metadata.recoverableMergeBlocks = r.optional<std::vector<TimeBlock>>("recoverableMergeBlocks");
    metadata.userNote = r.optional<QString>("userNote");
    return metadata;
}

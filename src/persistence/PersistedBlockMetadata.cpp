#include "persistence/PersistedBlockMetadata.h"

#include <cmath>

namespace {

bool isNoncharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

bool readsBack(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t* const data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (c < 0xD800)
            continue;
        if (c <= 0xDBFF) {
            if (i + 1 == size || data[i + 1] < 0xDC00 || data[i + 1] > 0xDFFF)
                return false;
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(data[i + 1]) - 0xDC00);
            if (isNoncharacter(u))
                return false;
            ++i;
        } else if (c <= 0xDFFF || isNoncharacter(c)) {
            return false;
        }
    }
    return true;
}

bool readsBack(const std::optional<QString>& text)
{
    return !text || readsBack(*text);
}

bool readsBack(const std::optional<double>& number)
{
    return !number || (std::isfinite(*number) && !(*number == 0.0 && std::signbit(*number)));
}

} // namespace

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

bool PersistedBlockMetadata::readsBackAsWritten() const
{
    if (suggestion || recoverableMergeBlocks)
        return false;
    if (!readsBack(statusText) || !readsBack(note) || !readsBack(confirmationResult) || !readsBack(customLabelName)
        || !readsBack(userNote) || !readsBack(secondaryProjectFraction))
        return false;
    for (const QString& option : confirmationOptions) {
        if (!readsBack(option))
            return false;
    }
    for (const Evidence& item : evidence) {
        if (!readsBack(item.title) || !readsBack(item.detail) || !readsBack(item.duration)
            || Json::enumName(item.kind).isEmpty())
            return false;
    }
    return true;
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

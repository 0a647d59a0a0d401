#include "core/TimeBlock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 skippedProtectionMilliseconds = 300 * 1000;
constexpr double minimumSecondaryShare = 0.01;
constexpr double maximumSecondaryShare = 0.99;

} // namespace

bool TimeBlock::isVisibleInZedeRivi() const
{
    return state != TimeBlockState::skipped;
}

bool TimeBlock::usesDashedRail() const
{
    switch (state) {
    case TimeBlockState::idle:
    case TimeBlockState::recording:
    case TimeBlockState::mergeSuggested:
    case TimeBlockState::needsConfirmation:
        return true;
    case TimeBlockState::confirmed:
    case TimeBlockState::skipped:
    case TimeBlockState::deviated:
        return false;
    }
    return false;
}

bool TimeBlock::protectsGeneratedDraft(const QDateTime& now) const
{
    if (state != TimeBlockState::skipped)
        return true;
    const QDateTime end = endAt.value_or(now);
    return startAt.msecsTo(end) >= skippedProtectionMilliseconds;
}

std::optional<TimeBlockProjectAllocation> TimeBlock::normalizedSecondaryProjectAllocation() const
{
    if (!secondaryProjectAllocation)
        return std::nullopt;
    const double f = secondaryProjectAllocation->fraction;
    if (!std::isfinite(f) || f <= 0.0 || f >= 1.0)
        return std::nullopt;
    TimeBlockProjectAllocation normalized = *secondaryProjectAllocation;
    normalized.fraction = std::clamp(f, minimumSecondaryShare, maximumSecondaryShare);
    return normalized;
}

std::vector<TimeBlockProjectAllocation> TimeBlock::projectAllocations() const
{
    if (!theme)
        return {};
    const auto secondary = normalizedSecondaryProjectAllocation();
    if (!secondary || secondary->theme.id == theme->id)
        return { { *theme, 1.0 } };
    return { { *theme, 1.0 - secondary->fraction }, *secondary };
}

QJsonObject TimeBlock::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("startAt", startAt)
        .set("endAt", endAt)
        .set("title", title)
        .set("theme", theme)
        .set("label", label)
        .set("secondaryLabel", secondaryLabel)
        .set("state", state)
        .set("confidence", confidence)
        .set("evidence", evidence)
        .set("isUserEdited", isUserEdited)
        .set("note", note)
        .set("statusText", statusText)
        .set("confirmationOptions", confirmationOptions)
        .set("confirmationResult", confirmationResult)
        .set("suggestion", suggestion)
        .set("customLabel", customLabel)
        .set("secondaryProjectAllocation", secondaryProjectAllocation)
        .set("recoverableMergeBlocks", recoverableMergeBlocks)
        .set("userNote", userNote);
}

TimeBlock TimeBlock::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QDateTime>("startAt"),
        r.optional<QDateTime>("endAt"),
        r.required<QString>("title"),
        r.optional<Theme>("theme"),
        r.required<TimeBlockLabel>("label"),
        r.optional<TimeBlockLabel>("secondaryLabel"),
        r.required<TimeBlockState>("state"),
        r.required<ConfidenceLevel>("confidence"),
        r.required<std::vector<Evidence>>("evidence"),
        r.required<bool>("isUserEdited"),
        r.optional<QString>("note"),
        r.required<QString>("statusText"),
        r.required<std::vector<QString>>("confirmationOptions"),
        r.optional<QString>("confirmationResult"),
        r.optional<TimeBlockSuggestion>("suggestion"),
        r.optional<TimeBlockCustomLabel>("customLabel"),
        r.optional<TimeBlockProjectAllocation>("secondaryProjectAllocation"),
        r.optional<std::vector<TimeBlock>>("recoverableMergeBlocks"),
        r.optional<QString>("userNote"),
    };
}

#include "app/inspector/TimeBlockInspectorKeys.h"

#include "core/Json.h"

#include <QTimeZone>

namespace {

// 2001-01-01 00:00:00 UTC, the origin the live bucket counts from.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

std::int64_t TimeBlockDetailEvidenceRequestKey::liveBucket(const QDateTime& now)
{
    const double seconds = static_cast<double>(referenceDate().msecsTo(now)) / 1000.0;
    return static_cast<std::int64_t>(seconds / 30.0);
}

TimeBlockDetailEvidenceRequestKey TimeBlockDetailEvidenceRequestKey::make(
    const TimeBlock& block, std::uint64_t evidenceRevision, const std::vector<Theme>& themes, const QDateTime& now)
{
    TimeBlockDetailEvidenceRequestKey key;
    key.blockID = block.id;
    key.blockStartAt = block.startAt;
    key.blockEndAt = block.endAt;
    key.evidenceRevision = evidenceRevision;
    key.themes = themes;
    if (!block.endAt)
        key.liveTimeBucket = liveBucket(now);
    return key;
}

size_t qHash(const TimeBlockDetailEvidenceRequestKey& key, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, key.blockID);
    seed = combine(seed, key.blockStartAt.toMSecsSinceEpoch());
    seed = combine(seed, key.blockEndAt.has_value());
    if (key.blockEndAt)
        seed = combine(seed, key.blockEndAt->toMSecsSinceEpoch());
    seed = combine(seed, key.evidenceRevision);
    for (const Theme& theme : key.themes) {
        seed = combine(seed, theme.id);
        seed = combine(seed, theme.name);
        seed = combine(seed, static_cast<int>(theme.colorToken));
        seed = combine(seed, theme.isArchived);
    }
    seed = combine(seed, key.liveTimeBucket.has_value());
    if (key.liveTimeBucket)
        seed = combine(seed, static_cast<qint64>(*key.liveTimeBucket));
    return seed;
}

std::optional<TimeBlockAutomaticSplitRequestKey> TimeBlockAutomaticSplitRequestKey::make(const TimeBlock& block,
    std::uint64_t evidenceRevision, const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity)
{
    switch (block.state) {
    case TimeBlockState::recording:
    case TimeBlockState::idle:
    case TimeBlockState::skipped:
        return std::nullopt;
    default:
        break;
    }
    return TimeBlockAutomaticSplitRequestKey { block, evidenceRevision, themes, Json::enumName(granularity) };
}

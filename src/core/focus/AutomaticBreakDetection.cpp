#include "core/focus/AutomaticBreakDetection.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusTime.h"

namespace AutomaticBreakDetection {

namespace {

constexpr std::int64_t joinedGapMs = 1000;
constexpr std::int64_t governingGapMs = 1000;

struct IdleRegion {
    std::int64_t start;
    std::int64_t end;
    QUuid sourceEventID;
};

std::vector<IdleRegion> continuousIdleRegions(const std::vector<FocusActivitySpan>& spans, std::int64_t now)
{
    std::vector<IdleRegion> regions;
    for (const FocusActivitySpan& span : spans) {
        if (!span.isBreakEligibleIdle)
            continue;
        const std::int64_t start = FocusTime::ms(span.startedAt);
        const std::int64_t end = std::min(FocusTime::ms(span.endedAt), now);
        if (end <= start)
            continue;
        if (!regions.empty() && start - regions.back().end <= joinedGapMs)
            regions.back().end = std::max(regions.back().end, end);
        else
            regions.push_back({ start, end, span.sourceEventID });
    }
    return regions;
}

} // namespace

std::vector<BreakSession> detect(const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
    const std::optional<FocusSession>& activeManualFocus, const QDateTime& now)
{
    if (!configuration.isEnabled || activeManualFocus)
        return {};
    const std::vector<FocusActivitySpan> normalized
        = FocusActivitySpanNormalization::normalizeWithoutIdentifiers(spans);
    std::vector<BreakSession> breaks;
    for (const IdleRegion& region : continuousIdleRegions(normalized, FocusTime::ms(now))) {
        if (static_cast<double>(region.end - region.start) / 1000.0 < minimumIdleSeconds)
            continue;
        const FocusActivitySpan* governing = nullptr;
        for (const FocusActivitySpan& span : normalized) {
            if (span.isIdle)
                continue;
            const std::int64_t end = FocusTime::ms(span.endedAt);
            if (end <= region.start && region.start - end <= governingGapMs)
                governing = &span;
        }
        if (!governing || !governing->labelID || !eligibleLabelIDs.contains(*governing->labelID))
            continue;
        BreakSession found;
        found.startedAt = FocusTime::fromMs(region.start);
        found.endedAt = FocusTime::fromMs(region.start + static_cast<std::int64_t>(breakSeconds * 1000));
        found.source = BreakSessionSource::automatic;
        found.governingLabelID = governing->labelID;
        found.idleEventID = region.sourceEventID;
        found.id = StableID::uuid(QStringLiteral("automatic-break-session"),
            { Json::uuidText(region.sourceEventID), StableID::secondsText(found.startedAt),
                Json::uuidText(*governing->labelID) });
        breaks.push_back(std::move(found));
    }
    return breaks;
}

} // namespace AutomaticBreakDetection

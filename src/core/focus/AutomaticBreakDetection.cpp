#include "core/focus/AutomaticBreakDetection.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusTime.h"

#include <algorithm>
#include <limits>

namespace AutomaticBreakDetection {

namespace {

constexpr std::int64_t joinedGapMs = 1000;
constexpr std::int64_t governingGapMs = 1000;

using Region = Incremental::Region;

// The continuous idle regions of the spans from `first` on, joined to `regions` (those of
// the spans before `first`).
void continuousIdleRegions(
    const std::vector<FocusActivitySpan>& spans, std::size_t first, std::int64_t now, std::vector<Region>& regions)
{
    for (std::size_t i = first; i < spans.size(); ++i) {
        const FocusActivitySpan& span = spans[i];
        if (!span.isBreakEligibleIdle)
            continue;
        const std::int64_t start = FocusTime::ms(span.startedAt);
        const std::int64_t end = std::min(FocusTime::ms(span.endedAt), now);
        if (end <= start)
            continue;
        if (!regions.empty() && start - regions.back().end <= joinedGapMs)
            regions.back().end = std::max(regions.back().end, end);
        else
            regions.push_back({ start, end, span.sourceEventID, std::nullopt });
    }
}

// The break of a region: normalized spans are disjoint and ascending, so their ends are
// too, and the governing span is the last active one ending at most a second before.
std::optional<BreakSession> breakOf(
    const Region& region, const std::vector<FocusActivitySpan>& spans, const std::set<QUuid>& eligibleLabelIDs)
{
    if (static_cast<double>(region.end - region.start) / 1000.0 < minimumIdleSeconds)
        return std::nullopt;
    auto after = std::upper_bound(spans.begin(), spans.end(), region.start,
        [](std::int64_t value, const FocusActivitySpan& span) { return value < FocusTime::ms(span.endedAt); });
    const FocusActivitySpan* governing = nullptr;
    while (after != spans.begin()) {
        --after;
        if (region.start - FocusTime::ms(after->endedAt) > governingGapMs)
            break;
        if (!after->isIdle) {
            governing = &*after;
            break;
        }
    }
    if (!governing || !governing->labelID || !eligibleLabelIDs.contains(*governing->labelID))
        return std::nullopt;
    BreakSession found;
    found.startedAt = FocusTime::fromMs(region.start);
    found.endedAt = FocusTime::fromMs(region.start + static_cast<std::int64_t>(breakSeconds * 1000));
    found.source = BreakSessionSource::automatic;
    found.governingLabelID = governing->labelID;
    found.idleEventID = region.sourceEventID;
    found.id = StableID::uuid(QStringLiteral("automatic-break-session"),
        { Json::uuidText(region.sourceEventID), StableID::secondsText(found.startedAt),
            Json::uuidText(*governing->labelID) });
    return found;
}

struct Normalized {
    std::vector<FocusActivitySpan> copy;
    const std::vector<FocusActivitySpan>* spans;

    explicit Normalized(const std::vector<FocusActivitySpan>& given, bool givenNormal = false)
        : spans(&given)
    {
        if (!givenNormal && !FocusActivitySpanNormalization::isNormal(given)) {
            copy = FocusActivitySpanNormalization::normalizeWithoutIdentifiers(given);
            spans = &copy;
        }
    }
};

// The breaks of the regions from `first` on, each kept with its region.
void findBreaks(std::vector<Region>& regions, std::size_t first, const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs)
{
    for (std::size_t r = first; r < regions.size(); ++r)
        regions[r].found = breakOf(regions[r], spans, eligibleLabelIDs);
}

std::vector<BreakSession> breaksOf(const std::vector<Region>& regions)
{
    std::vector<BreakSession> breaks;
    for (const Region& region : regions) {
        if (region.found)
            breaks.push_back(*region.found);
    }
    return breaks;
}

// Whether two spans at the same moments read the same here: detection never reads a span's
// identifier, application or domain.
bool readsTheSame(const FocusActivitySpan& a, const FocusActivitySpan& b)
{
    return a.isBreakEligibleIdle == b.isBreakEligibleIdle && a.isIdle == b.isIdle
        && a.sourceEventID == b.sourceEventID && a.labelID == b.labelID;
}

// `kept` becomes `spans`, of which it already holds the first `same`.
void keepSpans(std::vector<FocusActivitySpan>& kept, const std::vector<FocusActivitySpan>& spans, std::size_t same)
{
    kept.resize(std::min(kept.size(), spans.size()));
    std::copy(spans.begin() + static_cast<std::ptrdiff_t>(same),
        spans.begin() + static_cast<std::ptrdiff_t>(kept.size()), kept.begin() + static_cast<std::ptrdiff_t>(same));
    kept.insert(kept.end(), spans.begin() + static_cast<std::ptrdiff_t>(kept.size()), spans.end());
}

} // namespace

std::vector<BreakSession> detect(const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
    const std::optional<FocusSession>& activeManualFocus, const QDateTime& now)
{
    if (!configuration.isEnabled || activeManualFocus)
        return {};
    const Normalized normalized(spans);
    std::vector<Region> regions;
    continuousIdleRegions(*normalized.spans, 0, FocusTime::ms(now), regions);
    findBreaks(regions, 0, *normalized.spans, eligibleLabelIDs);
    return breaksOf(regions);
}

const std::vector<BreakSession>& Incremental::detect(const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
    const std::optional<FocusSession>& activeManualFocus, const QDateTime& now, bool spansAreNormal,
    std::size_t knownSame)
{
    m_lastPath = Path::whole;
    if (!configuration.isEnabled || activeManualFocus) {
        m_kept.reset();
        m_breaks.clear();
        return m_breaks;
    }
    const Normalized normalized(spans, spansAreNormal);
    const std::vector<FocusActivitySpan>& current = *normalized.spans;
    const std::int64_t nowMs = FocusTime::ms(now);

    // The earliest moment from which the activity, or the cut at `now`, may differ from the
    // kept one; a region that ended more than the joining gap before it stays as it was.
    std::optional<std::int64_t> changedFrom;
    std::size_t same = 0;
    // Spans equal to the last call's read the same as the kept ones; only given spans are
    // known so.
    const bool comparable = m_kept && m_kept->eligibleLabelIDs == eligibleLabelIDs;
    const std::size_t known = comparable && normalized.spans == &spans
        ? std::min({ knownSame, m_kept->spans.size(), current.size() })
        : 0;
    // Detection reads the moments as milliseconds, so they are compared as such; those of
    // the known spans are the kept ones.
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> ends;
    starts.reserve(current.size());
    ends.reserve(current.size());
    if (known > 0) {
        starts.assign(m_kept->starts.begin(), m_kept->starts.begin() + static_cast<std::ptrdiff_t>(known));
        ends.assign(m_kept->ends.begin(), m_kept->ends.begin() + static_cast<std::ptrdiff_t>(known));
    }
    for (std::size_t i = known; i < current.size(); ++i) {
        starts.push_back(FocusTime::ms(current[i].startedAt));
        ends.push_back(FocusTime::ms(current[i].endedAt));
    }
    if (comparable) {
        const auto& old = m_kept->spans;
        const std::size_t common = std::min(old.size(), current.size());
        std::size_t k = known;
        while (k < common && m_kept->starts[k] == starts[k] && m_kept->ends[k] == ends[k]
            && readsTheSame(old[k], current[k]))
            ++k;
        same = k;
        std::int64_t t = std::numeric_limits<std::int64_t>::max();
        if (k < old.size())
            t = std::min(t, m_kept->starts[k]);
        if (k < current.size())
            t = std::min(t, starts[k]);
        if (m_kept->now != nowMs)
            t = std::min(t, std::min(m_kept->now, nowMs));
        changedFrom = t;
    }
    if (changedFrom && *changedFrom == std::numeric_limits<std::int64_t>::max()) {
        m_lastPath = Path::unchanged;
        return m_breaks;
    }

    std::vector<Region> regions;
    std::size_t firstSpan = 0;
    if (changedFrom) {
        const auto& old = m_kept->regions;
        std::size_t kept = 0;
        while (kept < old.size() && old[kept].end + joinedGapMs < *changedFrom)
            ++kept;
        if (kept > 0) {
            regions.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(kept));
            const std::int64_t lastEnd = regions.back().end;
            firstSpan = static_cast<std::size_t>(std::upper_bound(current.begin(), current.end(), lastEnd,
                                                     [](std::int64_t value, const FocusActivitySpan& span) {
                                                         return value < FocusTime::ms(span.startedAt);
                                                     })
                - current.begin());
            m_lastPath = Path::resumed;
        }
    }
    const std::size_t firstNew = regions.size();
    continuousIdleRegions(current, firstSpan, nowMs, regions);
    findBreaks(regions, firstNew, current, eligibleLabelIDs);
    m_breaks = breaksOf(regions);

    if (!m_kept)
        m_kept.emplace();
    keepSpans(m_kept->spans, current, same);
    m_kept->starts = std::move(starts);
    m_kept->ends = std::move(ends);
    m_kept->eligibleLabelIDs = eligibleLabelIDs;
    m_kept->now = nowMs;
    m_kept->regions = std::move(regions);
    return m_breaks;
}

} // namespace AutomaticBreakDetection

#include "core/focus/FocusSessionProjectionCache.h"

#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusTime.h"

#include <algorithm>

namespace {

struct LiveEvidenceSource {
    std::vector<CapturedActivityEvent> events;
    std::vector<TimeBlock> blocks;
};

std::optional<LiveEvidenceSource> liveEvidenceSource(const FocusSessionProjectionCache::Input& input)
{
    using FocusTime::ms;
    const std::int64_t now = ms(input.now);
    std::vector<std::pair<std::int64_t, std::int64_t>> live;
    for (const FocusTimelineSession& session : input.sessions) {
        const InferredFocusSession* inferred = session.inferredSession();
        if (inferred && inferred->evidence)
            continue;
        const auto endedAt = session.endedAt();
        const std::int64_t start = ms(session.startedAt());
        const std::int64_t end = endedAt ? ms(*endedAt) : now;
        if (end > start)
            live.emplace_back(start, end);
    }
    if (live.empty())
        return std::nullopt;
    auto touchesLive = [&](std::int64_t start, std::int64_t end) {
        return end > start && std::any_of(live.begin(), live.end(), [&](const auto& interval) {
            return start < interval.second && interval.first < end;
        });
    };
    LiveEvidenceSource source;
    for (const CapturedActivityEvent& event : input.events) {
        if (touchesLive(ms(event.startedAt), event.endedAt ? ms(*event.endedAt) : now))
            source.events.push_back(event);
    }
    for (const TimeBlock& block : input.blocks) {
        if (touchesLive(ms(block.startAt), block.endAt ? ms(*block.endAt) : now))
            source.blocks.push_back(block);
    }
    return source;
}

} // namespace

const std::vector<ProjectedFocusSession>& FocusSessionProjectionCache::value(
    const Input& input, const std::function<std::vector<ProjectedFocusSession>()>& build)
{
    if (m_cachedInput && *m_cachedInput == input)
        return m_cachedValue;
    m_cachedValue = build();
    m_cachedInput = input;
    return m_cachedValue;
}

const std::vector<ProjectedFocusSession>& FocusSessionProjectionCache::projections(
    const Input& input, const SpanBuilder& makeSpans)
{
    return value(input, [&] {
        std::vector<FocusActivitySpan> spans;
        if (const auto source = liveEvidenceSource(input)) {
            spans = makeSpans ? makeSpans(source->events, source->blocks, input.labels, input.now)
                              : FocusSessionProjection::activitySpans(
                                  source->events, source->blocks, input.labels, input.now);
        }
        return FocusSessionProjection::project(input.sessions, spans, input.labels, input.now);
    });
}

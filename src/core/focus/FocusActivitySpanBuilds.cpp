#include "core/focus/FocusActivitySpanBuilds.h"

#include "core/focus/FocusSessionProjection.h"

FocusActivitySpanBuilds::Built FocusActivitySpanBuilds::build(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now)
{
    // A build that fails part way is named by none, and the next one keeps nothing for it.
    const std::uint64_t name = ++m_last;
    m_sameAsBefore = 0;
    Built built { FocusSessionProjection::activitySpansWithoutIdentifiers(events, blocks, labels, now, &m_memo), name };
    m_sameAsBefore = m_memo.spansAsLastBuild;
    return built;
}

std::size_t FocusActivitySpanBuilds::knownSame(const Built& spans, std::uint64_t lastGiven) const
{
    if (spans.build == 0 || lastGiven == 0)
        return 0;
    if (spans.build == lastGiven)
        return spans.spans.size();
    if (spans.build == m_last && lastGiven + 1 == m_last)
        return m_sameAsBefore;
    return 0;
}

#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/DirectionLabel.h"
#include "core/FocusActivitySpan.h"
#include "core/FocusTimelineSession.h"
#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// The last projection of the shown day with the exact input that produced it. Asking with
// an equal input returns it without building spans; a different input recomputes, over
// only the events and blocks that touch a session measured on live activity.
class FocusSessionProjectionCache {
public:
    struct Input {
        std::vector<CapturedActivityEvent> events;
        std::vector<TimeBlock> blocks;
        std::vector<DirectionLabel> labels;
        std::vector<FocusTimelineSession> sessions;
        QDateTime now;

        friend bool operator==(const Input&, const Input&) = default;
    };
    using SpanBuilder
        = std::function<std::vector<FocusActivitySpan>(const std::vector<CapturedActivityEvent>&,
            const std::vector<TimeBlock>&, const std::vector<DirectionLabel>&, const QDateTime&)>;

    // `makeSpans` empty: the day's activity spans.
    const std::vector<ProjectedFocusSession>& projections(
        const Input& input, const SpanBuilder& makeSpans = {});
    const std::vector<ProjectedFocusSession>& value(
        const Input& input, const std::function<std::vector<ProjectedFocusSession>()>& build);

    const std::optional<Input>& cachedInput() const { return m_cachedInput; }

private:
    std::optional<Input> m_cachedInput;
    std::vector<ProjectedFocusSession> m_cachedValue;
};

#pragma once

#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"
#include "core/FocusActivitySpan.h"
#include "core/FocusSession.h"

#include <QDateTime>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Breaks found in the day's activity: at least 300 s of continuous idleness that begins
// within a second after eligible work gives one 300-second break at the idle start. None
// while switched off or while a manual focus session runs.
namespace AutomaticBreakDetection {

inline constexpr double minimumIdleSeconds = 300;
inline constexpr double breakSeconds = 300;

std::vector<BreakSession> detect(const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
    const std::optional<FocusSession>& activeManualFocus, const QDateTime& now);

// `detect` for a day seen again and again: it keeps its last inputs and idle regions,
// returns the kept breaks when nothing it reads changed, and otherwise looks again only
// from the first changed activity on. Every call equals `detect`.
class Incremental {
public:
    enum class Path { whole, resumed, unchanged };

    // A continuous idle region (milliseconds, its end cut at `now`) and its break.
    struct Region {
        std::int64_t start = 0;
        std::int64_t end = 0;
        QUuid sourceEventID;
        std::optional<BreakSession> found;
    };

    // `spansAreNormal` and `knownSame`: as AutomaticFocusInference::Incremental::infer takes them.
    const std::vector<BreakSession>& detect(const std::vector<FocusActivitySpan>& spans,
        const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
        const std::optional<FocusSession>& activeManualFocus, const QDateTime& now, bool spansAreNormal = false,
        std::size_t knownSame = 0);

    // How the last call came to its breaks.
    Path lastPath() const { return m_lastPath; }

private:
    struct Kept {
        std::vector<FocusActivitySpan> spans; // normalized
        std::vector<std::int64_t> starts; // the spans' moments in milliseconds
        std::vector<std::int64_t> ends;
        std::set<QUuid> eligibleLabelIDs;
        std::int64_t now = 0;
        std::vector<Region> regions;
    };
    std::optional<Kept> m_kept;
    std::vector<BreakSession> m_breaks;
    Path m_lastPath = Path::whole;
};

} // namespace AutomaticBreakDetection

#pragma once

#include "core/FocusActivitySpan.h"
#include "core/FocusInferenceConfiguration.h"
#include "core/FocusSession.h"
#include "core/InferredFocusSession.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

// Focus sessions found in the day's activity outside the manual sessions: a session starts
// at the earliest moment from which a window of the configured length holds the configured
// share of eligible activity, and grows while the whole session keeps that share.
namespace AutomaticFocusInference {

std::vector<InferredFocusSession> infer(const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
    const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration,
    const QDateTime& now);

// `infer` for a day seen again and again: it keeps its last inputs and sessions, returns
// them when nothing it reads changed, and otherwise recomputes only from the first changed
// activity or manual interval on (a kept session whose searches looked only at activity
// before that moment is found again as it was). Every call equals `infer`.
class Incremental {
public:
    enum class Path { whole, resumed, unchanged };

    // A session with what finding it looked at: its region's start, its exact end on the
    // axis (the next search starts there) and the latest moment of activity it read.
    struct Found {
        InferredFocusSession session;
        double regionStart = 0;
        double end = 0;
        double horizon = 0;
    };

    // Where a seed search stood after a candidate that did not qualify: the candidate, its
    // eligible time and the boundaries from which the next candidates come. It read no
    // activity after the candidate's window, so a search from the same start goes on from
    // there while that activity stays the same.
    struct SeedCheckpoint {
        double candidate = 0;
        double eligible = 0;
        std::size_t atFrom = 0;
        std::size_t earlyFrom = 0;
    };

    // One seed search: its region's start, the moment it searched from and where it stood
    // along the way.
    struct Search {
        double regionStart = 0;
        double from = 0;
        std::vector<SeedCheckpoint> checkpoints;
    };

    // `spansAreNormal`: the spans are as FocusSessionProjection::activitySpansWithoutIdentifiers
    // gives them, which are normal already, so they are not checked again. `knownSame`: how
    // many leading spans are known to equal, field by field, those of the last call (as
    // FocusActivitySpanBuilds::knownSame tells), which are then not compared again.
    const std::vector<InferredFocusSession>& infer(const std::vector<FocusActivitySpan>& spans,
        const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
        const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration,
        const QDateTime& now, bool spansAreNormal = false, std::size_t knownSame = 0);

    // How the last call came to its sessions.
    Path lastPath() const { return m_lastPath; }

    // What the last call kept (declared here for the functions that read it).
    struct Kept {
        std::vector<FocusActivitySpan> spans; // normalized
        std::int64_t originMs = 0; // of the axis
        std::vector<double> starts; // the spans' places on the axis
        std::vector<double> ends;
        std::vector<bool> eligible; // at `eligibleLabelIDs`
        std::vector<double> cumulative; // eligible seconds before each span
        bool boundariesAscend = false;
        std::vector<std::pair<double, double>> excluded; // on the axis of the first span
        std::set<QUuid> eligibleLabelIDs;
        std::map<QUuid, QString> labelNamesByID;
        FocusInferenceConfiguration configuration;
        std::vector<Found> found;
        std::vector<Search> searches; // in the order they ran
    };

private:
    std::optional<Kept> m_kept;
    std::vector<InferredFocusSession> m_sessions;
    Path m_lastPath = Path::whole;
};

} // namespace AutomaticFocusInference

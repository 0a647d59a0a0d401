#pragma once

#include "timeline/ClassifiedEvent.h"
#include "timeline/LabelDistribution.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace TimeBlockDraftGenerator {

// One run (time ordered, intervals not overlapping) flattened for measuring many windows:
// times in milliseconds, work-context anchors as their rank in text order. Each measure
// visits only the events reaching its window and does the same sums in the same order
// as the measure of the same name over the whole run, so the results are identical.
class RunMeasureIndex {
public:
    // The label terms are read by `labels` alone; the boundary scan and its pruning never
    // read them, so an index made for those may leave them out.
    enum class Labels { kept, leftOut };

    explicit RunMeasureIndex(std::span<const ClassifiedEvent> events, Labels labels = Labels::kept)
        : m_events(events)
    {
        const size_t n = events.size();
        m_start.resize(n);
        m_end.resize(n);
        m_anchor.assign(n, -1);
        m_tool.assign(n, -1);
        m_semantic.assign(n, 0);
        m_meeting.assign(n, 0);
        m_labelBegin.assign(n, 0);
        m_labelEnd.assign(n, 0);
        std::vector<QString> anchors; // distinct, in the order first met
        // Each anchor's place in `anchors`, found through a hash: runs hold few distinct
        // anchors. The places become ranks in text order once all are known.
        QHash<QString, int> place;
        for (size_t i = 0; i < n; ++i) {
            const ClassifiedEvent& e = events[i];
            m_start[i] = startMilliseconds(e);
            m_end[i] = endMilliseconds(e);
            if (e.contextAnchor) {
                // Neighbouring events mostly share an anchor: a repeat needs no lookup.
                if (i > 0 && m_anchor[i - 1] >= 0 && *events[i - 1].contextAnchor == *e.contextAnchor) {
                    m_anchor[i] = m_anchor[i - 1];
                } else if (const auto it = place.constFind(*e.contextAnchor); it != place.constEnd()) {
                    m_anchor[i] = *it;
                } else {
                    m_anchor[i] = static_cast<int>(anchors.size());
                    place.insert(*e.contextAnchor, m_anchor[i]);
                    anchors.push_back(*e.contextAnchor);
                }
            }
            m_semantic[i] = !e.excludesFromSemanticEvidence;
            m_meeting[i] = e.isMeetingEvidence;
            if (labels == Labels::kept && !e.excludesFromSemanticEvidence) {
                m_labelBegin[i] = static_cast<unsigned>(m_labelTerms.size());
                for (const auto& [label, probability] : e.belief.probabilities) {
                    if (probability > 0) {
                        const auto at = std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label);
                        if (at != selectableTimeBlockLabels.end())
                            m_labelTerms.push_back({ static_cast<int>(at - selectableTimeBlockLabels.begin()), probability });
                    }
                }
                if (e.belief.unresolvedProbability > 0)
                    m_labelTerms.push_back(
                        { static_cast<int>(LabelDistribution::ambiguousIndex), e.belief.unresolvedProbability });
            }
            m_labelEnd[i] = static_cast<unsigned>(m_labelTerms.size());
            // The events the objective distribution counts.
            if (!e.excludesFromSemanticEvidence && !e.classification.isIdle && e.objectiveToolType)
                m_tool[i] = static_cast<int>(*e.objectiveToolType);
        }
        std::vector<int> order(anchors.size()); // places in text order of their anchors
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        std::sort(order.begin(), order.end(),
            [&](int a, int b) { return anchors[static_cast<size_t>(a)] < anchors[static_cast<size_t>(b)]; });
        std::vector<int> rankOfPlace(anchors.size());
        m_anchors.reserve(anchors.size());
        for (size_t k = 0; k < order.size(); ++k) {
            rankOfPlace[static_cast<size_t>(order[k])] = static_cast<int>(k);
            m_anchors.push_back(std::move(anchors[static_cast<size_t>(order[k])]));
        }
        for (int& anchor : m_anchor) {
            if (anchor >= 0)
                anchor = rankOfPlace[static_cast<size_t>(anchor)];
        }
        m_seconds.assign(m_anchors.size(), 0.0);
        m_seen.assign(m_anchors.size(), 0);
        if (n > 0) {
            m_earliestStart = *std::min_element(m_start.begin(), m_start.end());
            m_latestEnd = *std::max_element(m_end.begin(), m_end.end());
        }
    }

    std::span<const ClassifiedEvent> events() const { return m_events; }

    // An index of no run, to take kept measures.
    static RunMeasureIndex empty() { return RunMeasureIndex(); }

    // Whether two indexes hold the same measures: everything the boundary scan and its
    // pruning read, so equal indexes give equal boundaries whatever events they came from.
    bool sameMeasures(const RunMeasureIndex& other) const
    {
        return m_start == other.m_start && m_end == other.m_end && m_anchor == other.m_anchor
            && m_tool == other.m_tool && m_labelBegin == other.m_labelBegin && m_labelEnd == other.m_labelEnd
            && std::equal(m_labelTerms.begin(), m_labelTerms.end(), other.m_labelTerms.begin(),
                other.m_labelTerms.end(),
                [](const LabelTerm& a, const LabelTerm& b) {
                    return a.index == b.index && a.probability == b.probability;
                })
            && m_anchors == other.m_anchors && m_semantic == other.m_semantic && m_meeting == other.m_meeting;
    }

    // Takes the measures of `other`, keeping no view of the events they were made from. The
    // storage already held is reused, with room to grow: a run kept every minute grows by an
    // event or two, and fresh storage of its size costs the system's pages each time.
    void assignMeasures(const RunMeasureIndex& other)
    {
        m_events = {};
        assignKeepingRoom(m_start, other.m_start);
        assignKeepingRoom(m_end, other.m_end);
        assignKeepingRoom(m_anchor, other.m_anchor);
        assignKeepingRoom(m_tool, other.m_tool);
        assignKeepingRoom(m_labelTerms, other.m_labelTerms);
        assignKeepingRoom(m_labelBegin, other.m_labelBegin);
        assignKeepingRoom(m_labelEnd, other.m_labelEnd);
        assignKeepingRoom(m_anchors, other.m_anchors);
        assignKeepingRoom(m_semantic, other.m_semantic);
        assignKeepingRoom(m_meeting, other.m_meeting);
        m_earliestStart = other.m_earliestStart;
        m_latestEnd = other.m_latestEnd;
        // The scratch of the measures is not needed to compare kept measures.
        m_seconds.clear();
        m_seen.clear();
        m_touched.clear();
    }
    size_t size() const { return m_start.size(); }
    qint64 end(size_t i) const { return m_end[i]; }
    int anchor(size_t i) const { return m_anchor[i]; } // rank, -1 without one
    int tool(size_t i) const { return m_tool[i]; } // -1 when the objective measure skips it
    bool semantic(size_t i) const { return m_semantic[i]; }
    bool meetingEvidence(size_t i) const { return m_meeting[i]; }
    size_t anchorCount() const { return m_anchors.size(); }
    qint64 start(size_t i) const { return m_start[i]; }
    qint64 earliestStart() const { return m_earliestStart; }
    qint64 latestEnd() const { return m_latestEnd; }
    qint64 runStart() const { return m_start.front(); }
    qint64 runEnd() const { return m_end.back(); }

    // The positions [first, last) of the events that can reach [start, end).
    std::pair<size_t, size_t> reaching(qint64 start, qint64 end) const
    {
        const size_t first = static_cast<size_t>(
            std::partition_point(m_end.begin(), m_end.end(), [&](qint64 e) { return e <= start; }) - m_end.begin());
        const size_t last = static_cast<size_t>(
            std::partition_point(m_start.begin() + static_cast<std::ptrdiff_t>(first), m_start.end(),
                [&](qint64 s) { return s < end; })
            - m_start.begin());
        return { first, last };
    }

    // Same arithmetic as the overlap of the distributions.
    double overlap(size_t i, qint64 start, qint64 end) const
    {
        const qint64 s = std::max(start, m_start[i]);
        const qint64 e = std::min(end, m_end[i]);
        return s < e ? static_cast<double>(e - s) / 1000.0 : 0.0;
    }

    // A work-context distribution by anchor rank, ascending.
    struct Contexts {
        std::vector<std::pair<int, double>> shares;
        double coverage = 0;

        double distance(const Contexts& other) const { return halfAbsoluteDifference(shares, other.shares); }
    };

    Contexts rankedContexts(qint64 start, qint64 end) const
    {
        Contexts result;
        rankedContexts(start, end, result);
        return result;
    }

    // The same into `result`, reusing its storage.
    void rankedContexts(qint64 start, qint64 end, Contexts& result) const
    {
        result.shares.clear();
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            const int anchor = m_anchor[i];
            if (anchor < 0)
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            if (!m_seen[anchor]) {
                m_seen[anchor] = 1;
                m_touched.push_back(anchor);
            }
            m_seconds[anchor] += part;
            total += part;
        }
        std::sort(m_touched.begin(), m_touched.end());
        result.shares.reserve(m_touched.size());
        for (int anchor : m_touched) {
            result.shares.emplace_back(anchor, m_seconds[anchor] / total);
            m_seconds[anchor] = 0;
            m_seen[anchor] = 0;
        }
        m_touched.clear();
        result.coverage = total;
    }

    // Same sums in the same order as distribution.
    LabelDistribution labels(qint64 start, qint64 end) const
    {
        LabelDistribution result;
        auto& seconds = result.shares;
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (!m_semantic[i])
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            for (unsigned t = m_labelBegin[i]; t < m_labelEnd[i]; ++t)
                seconds[static_cast<size_t>(m_labelTerms[t].index)] += part * m_labelTerms[t].probability;
            total += part;
        }
        if (total > 0) {
            for (double& share : seconds)
                share /= total;
            result.coverage = total;
        } else {
            seconds = {};
        }
        return result;
    }

    // The map form of `rankedContexts`, as contextDistribution gives it.
    WorkContextDistribution contexts(qint64 start, qint64 end) const
    {
        const Contexts ranked = rankedContexts(start, end);
        WorkContextDistribution result;
        for (const auto& [anchor, share] : ranked.shares)
            result.shares.emplace_hint(result.shares.end(), m_anchors[static_cast<size_t>(anchor)], share);
        result.coverage = ranked.coverage;
        return result;
    }

    // Same sums in the same order as objectiveActivityDistribution.
    ObjectiveActivityDistribution objective(qint64 start, qint64 end) const
    {
        ObjectiveActivityDistribution result;
        double total = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (m_tool[i] < 0)
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            result.shares[static_cast<size_t>(m_tool[i])] += part;
            total += part;
        }
        if (total > 0) {
            for (double& share : result.shares)
                share /= total;
            result.coverage = total;
        }
        return result;
    }

    // Same sums in the same order as meetingShare.
    double meeting(qint64 start, qint64 end) const
    {
        double total = 0;
        double meeting = 0;
        const auto [first, last] = reaching(start, end);
        for (size_t i = first; i < last; ++i) {
            if (!m_semantic[i])
                continue;
            const double part = overlap(i, start, end);
            if (part <= 0)
                continue;
            total += part;
            if (m_meeting[i])
                meeting += part;
        }
        return total > 0 ? meeting / total : 0.0;
    }

private:
    RunMeasureIndex() = default;

    template <typename T> static void assignKeepingRoom(std::vector<T>& to, const std::vector<T>& from)
    {
        if (to.capacity() < from.size()) {
            to.clear();
            to.reserve(from.size() + from.size() / 8 + 16);
        }
        to.assign(from.begin(), from.end());
    }

    std::span<const ClassifiedEvent> m_events;
    std::vector<qint64> m_start;
    std::vector<qint64> m_end;
    std::vector<int> m_anchor;
    std::vector<int> m_tool; // -1: not counted by the objective distribution
    struct LabelTerm {
        int index; // into LabelDistribution::shares
        double probability;
    };
    std::vector<LabelTerm> m_labelTerms; // per event, the belief's terms in the belief's order
    std::vector<unsigned> m_labelBegin, m_labelEnd;
    std::vector<QString> m_anchors; // by rank
    std::vector<char> m_semantic;
    std::vector<char> m_meeting;
    qint64 m_earliestStart = 0;
    qint64 m_latestEnd = 0;
    mutable std::vector<double> m_seconds;
    mutable std::vector<char> m_seen;
    mutable std::vector<int> m_touched;
};

} // namespace TimeBlockDraftGenerator

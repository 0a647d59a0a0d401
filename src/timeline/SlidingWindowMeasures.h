#pragma once

#include "timeline/RunMeasureIndex.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace TimeBlockDraftGenerator {

// The measures of one window over a run, for a window that only ever moves forward (its
// start and its end never decrease), as the window around each position of a run does.
// Where it stands depends only on its last move, so a window that is seldom read may skip
// the moves in between.
// The events wholly inside the window are kept as running sums, so moving the window and
// asking for its coverages and shares costs about as much as the number of distinct
// anchors in it, however many events it holds.
//
// Time is summed in whole milliseconds, exactly, and divided once at the end; the
// measures of RunMeasureIndex add seconds one event at a time instead. Both agree to the
// last bit when times fall on whole seconds, and otherwise differ by rounding alone.
class SlidingWindow {
public:
    explicit SlidingWindow(const RunMeasureIndex& run)
        : m_run(run)
        , m_anchorMs(run.anchorCount(), 0)
        , m_anchorEvents(run.anchorCount(), 0)
    {
    }

    void moveTo(qint64 start, qint64 end)
    {
        Q_ASSERT(start <= end);
        Q_ASSERT(!m_moved || (start >= m_start && end >= m_end));
        m_moved = true;
        m_start = start;
        m_end = end;
        const size_t n = m_run.size();
        // [m_lo, m_hi): the events reaching the window. Only the first and the last of them
        // can stick out of it; the ones between are wholly inside.
        while (m_lo < n && m_run.end(m_lo) <= start)
            ++m_lo;
        while (m_hi < n && m_run.start(m_hi) < end)
            ++m_hi;
        const size_t interiorBegin = m_lo + 1;
        const size_t interiorEnd = std::max(m_hi > 0 ? m_hi - 1 : 0, interiorBegin);
        // A long step passes events that both enter and leave: they are never added. The
        // sums are exact integers, so they hold the same whatever steps led here.
        if (m_added < interiorBegin) {
            while (m_removed < m_added)
                add(m_removed++, -1);
            m_removed = m_added = interiorBegin;
        }
        while (m_added < interiorEnd)
            add(m_added++, 1);
        while (m_removed < interiorBegin)
            add(m_removed++, -1);
    }

    double contextCoverage() const
    {
        qint64 total = m_anchoredMs;
        forEachEdge([&](size_t i, qint64 part) {
            if (m_run.anchor(i) >= 0)
                total += part;
        });
        return seconds(total);
    }

    // Half the sum of the absolute differences of two windows' work-context shares over
    // their anchors in rank order: the distance of the two distributions, with every
    // share and every step of the sum as writing the shares out first would give them.
    static double contextDistance(const SlidingWindow& left, const SlidingWindow& right)
    {
        ContextShares a(left);
        ContextShares b(right);
        // A finished side stands at an anchor above every rank, so one comparison picks
        // the side to step.
        int ka = a.anchor(), kb = b.anchor();
        double sum = 0;
        while (ka != ContextShares::past || kb != ContextShares::past) {
            if (ka < kb) {
                sum += std::abs(a.share());
                ka = a.next();
            } else if (kb < ka) {
                sum += std::abs(b.share());
                kb = b.next();
            } else {
                sum += std::abs(a.share() - b.share());
                ka = a.next();
                kb = b.next();
            }
        }
        return sum / 2;
    }

    double meetingShare() const
    {
        qint64 total = m_semanticMs;
        qint64 meeting = m_meetingMs;
        forEachEdge([&](size_t i, qint64 part) {
            if (!m_run.semantic(i))
                return;
            total += part;
            if (m_run.meetingEvidence(i))
                meeting += part;
        });
        return total > 0 ? static_cast<double>(meeting) / static_cast<double>(total) : 0.0;
    }

    ObjectiveActivityDistribution objective() const
    {
        std::array<qint64, std::tuple_size_v<decltype(ObjectiveActivityDistribution::shares)>> ms = m_toolMs;
        qint64 total = m_toolTotalMs;
        forEachEdge([&](size_t i, qint64 part) {
            const int tool = m_run.tool(i);
            if (tool < 0)
                return;
            ms[static_cast<size_t>(tool)] += part;
            total += part;
        });
        ObjectiveActivityDistribution result;
        if (total > 0) {
            for (size_t t = 0; t < ms.size(); ++t)
                result.shares[t] = static_cast<double>(ms[t]) / static_cast<double>(total);
            result.coverage = seconds(total);
        }
        return result;
    }

private:
    static double seconds(qint64 ms) { return static_cast<double>(ms) / 1000.0; }

    // The window's work-context shares by anchor rank, ascending, one at a time: the
    // anchors wholly inside (kept in rank order) merged with at most two edge parts.
    class ContextShares {
    public:
        static constexpr int past = std::numeric_limits<int>::max(); // the anchor once done

        explicit ContextShares(const SlidingWindow& window)
            : m_it(window.m_active.data())
            , m_end(window.m_active.data() + window.m_active.size())
            , m_anchorMs(window.m_anchorMs.data())
        {
            qint64 total = window.m_anchoredMs;
            window.forEachEdge([&](size_t i, qint64 part) {
                const int anchor = window.m_run.anchor(i);
                if (anchor < 0)
                    return;
                total += part;
                if (m_edgeCount == 1 && m_edges[0].first == anchor)
                    m_edges[0].second += part;
                else
                    m_edges[m_edgeCount++] = { anchor, part };
            });
            if (m_edgeCount == 2 && m_edges[1].first < m_edges[0].first)
                std::swap(m_edges[0], m_edges[1]);
            m_denominator = static_cast<double>(total);
            next();
        }

        int anchor() const { return m_anchor; }
        double share() const { return static_cast<double>(m_ms) / m_denominator; }

        // Steps to the next anchor and returns it (`past` when done).
        int next()
        {
            if (m_it != m_end) {
                const int anchor = *m_it;
                if (m_e < m_edgeCount && m_edges[m_e].first < anchor)
                    return takeEdge();
                qint64 ms = m_anchorMs[anchor];
                if (m_e < m_edgeCount && m_edges[m_e].first == anchor)
                    ms += m_edges[m_e++].second;
                ++m_it;
                m_ms = ms;
                return m_anchor = anchor;
            }
            if (m_e < m_edgeCount)
                return takeEdge();
            return m_anchor = past;
        }

    private:
        int takeEdge()
        {
            m_ms = m_edges[m_e].second;
            return m_anchor = m_edges[m_e++].first;
        }

        const int* m_it;
        const int* m_end;
        const qint64* m_anchorMs;
        std::array<std::pair<int, qint64>, 2> m_edges {};
        unsigned m_edgeCount = 0, m_e = 0;
        double m_denominator = 0;
        int m_anchor = past;
        qint64 m_ms = 0;
    };

    // Adds (sign 1) or takes away (sign -1) a whole event.
    void add(size_t i, int sign)
    {
        const qint64 length = sign * (m_run.end(i) - m_run.start(i));
        const int anchor = m_run.anchor(i);
        if (anchor >= 0) {
            const auto a = static_cast<size_t>(anchor);
            m_anchorMs[a] += length;
            m_anchoredMs += length;
            const int before = m_anchorEvents[a];
            m_anchorEvents[a] += sign;
            if (before == 0)
                m_active.insert(std::lower_bound(m_active.begin(), m_active.end(), anchor), anchor);
            else if (m_anchorEvents[a] == 0)
                m_active.erase(std::lower_bound(m_active.begin(), m_active.end(), anchor));
        }
        if (m_run.semantic(i)) {
            m_semanticMs += length;
            if (m_run.meetingEvidence(i))
                m_meetingMs += length;
        }
        const int tool = m_run.tool(i);
        if (tool >= 0) {
            m_toolMs[static_cast<size_t>(tool)] += length;
            m_toolTotalMs += length;
        }
    }

    // The parts of the window's first and last reaching events that lie inside it.
    template <typename Visit> void forEachEdge(Visit visit) const
    {
        auto part = [&](size_t i) {
            const qint64 s = std::max(m_start, m_run.start(i));
            const qint64 e = std::min(m_end, m_run.end(i));
            if (s < e)
                visit(i, e - s);
        };
        if (m_lo < m_hi)
            part(m_lo);
        if (m_hi > m_lo + 1)
            part(m_hi - 1);
    }

    const RunMeasureIndex& m_run;
    bool m_moved = false;
    qint64 m_start = 0, m_end = 0;
    size_t m_lo = 0, m_hi = 0; // reaching events
    size_t m_removed = 0, m_added = 0; // the sums hold the events [m_removed, m_added)
    std::vector<qint64> m_anchorMs;
    std::vector<int> m_anchorEvents;
    std::vector<int> m_active; // anchors with an event wholly inside, ascending
    qint64 m_anchoredMs = 0;
    qint64 m_semanticMs = 0;
    qint64 m_meetingMs = 0;
    std::array<qint64, std::tuple_size_v<decltype(ObjectiveActivityDistribution::shares)>> m_toolMs {};
    qint64 m_toolTotalMs = 0;
};

} // namespace TimeBlockDraftGenerator

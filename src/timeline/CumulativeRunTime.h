#pragma once

#include "timeline/RunMeasureIndex.h"

#include <QtGlobal>

#include <vector>

namespace TimeBlockDraftGenerator {

// The kinds of time a window's coverages and meeting share are made of, summed exactly in
// whole milliseconds.
struct RunTimeTotals {
    qint64 anchored = 0; // events with a work context
    qint64 semantic = 0; // events counted as semantic evidence
    qint64 meeting = 0; // semantic events that are meeting evidence

    RunTimeTotals operator-(const RunTimeTotals& o) const
    {
        return { anchored - o.anchored, semantic - o.semantic, meeting - o.meeting };
    }
};

// The time of a run (time ordered, intervals not overlapping) before each moment, by kind.
// A window's totals are the difference at its two ends: the same integers a sliding window
// sums event by event, without moving one.
class CumulativeRunTime {
public:
    explicit CumulativeRunTime(const RunMeasureIndex& run)
        : m_run(run)
        , m_before(run.size() + 1)
    {
        for (size_t i = 0; i < run.size(); ++i)
            m_before[i + 1] = add(m_before[i], i, run.end(i) - run.start(i));
    }

    // Reads the totals before moments that never decrease, so a scan costs about the
    // length of the run however many moments it asks for.
    class Cursor {
    public:
        explicit Cursor(const CumulativeRunTime& time)
            : m_time(time)
        {
        }

        RunTimeTotals before(qint64 moment)
        {
            const RunMeasureIndex& run = m_time.m_run;
            const size_t n = run.size();
            while (m_next < n && run.end(m_next) <= moment)
                ++m_next;
            // Only this event can be cut by the moment: the later ones start after its end.
            if (m_next < n && run.start(m_next) < moment)
                return m_time.add(m_time.m_before[m_next], m_next, moment - run.start(m_next));
            return m_time.m_before[m_next];
        }

    private:
        const CumulativeRunTime& m_time;
        size_t m_next = 0; // the first event ending after the last moment read
    };

private:
    RunTimeTotals add(RunTimeTotals totals, size_t i, qint64 ms) const
    {
        if (m_run.anchor(i) >= 0)
            totals.anchored += ms;
        if (m_run.semantic(i)) {
            totals.semantic += ms;
            if (m_run.meetingEvidence(i))
                totals.meeting += ms;
        }
        return totals;
    }

    const RunMeasureIndex& m_run;
    std::vector<RunTimeTotals> m_before; // [i]: the events before the i-th
};

} // namespace TimeBlockDraftGenerator

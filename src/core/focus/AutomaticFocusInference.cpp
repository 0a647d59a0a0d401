#include "core/focus/AutomaticFocusInference.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace AutomaticFocusInference {

namespace {

constexpr double seedTolerance = 0.000001;
// Bounds the window so its seconds stay exact in a double (about 190 years).
constexpr std::int64_t maximumWindowMinutes = 100'000'000;
// Far above the rounding of a few additions of seconds, far below a millisecond.
constexpr double horizonMargin = 0.0001;

// The normalized spans on a time axis of seconds from the first span's start, with the
// cumulative eligible time, so the eligible time of any interval costs two searches.
struct Axis {
    std::int64_t originMs = 0;
    std::vector<double> starts;
    std::vector<double> ends;
    std::vector<bool> eligible;
    std::vector<double> cumulative; // eligible seconds of the spans before index i
    // Every span ends where or before the next starts: the boundaries, start then end of
    // each span in turn, never descend.
    bool boundariesAscend = true;

    double at(std::int64_t ms) const { return static_cast<double>(ms - originMs) / 1000.0; }
    QDateTime moment(double t) const { return FocusTime::fromMs(originMs + std::llround(t * 1000.0)); }

    // Eligible seconds in (-inf, t].
    double eligibleUntil(double t) const
    {
        const auto index
            = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), t) - starts.begin());
        if (index == 0)
            return 0;
        const std::size_t last = index - 1;
        double total = cumulative[last];
        if (eligible[last])
            total += std::min(t, ends[last]) - starts[last];
        return total;
    }
    double eligibleTime(double a, double b) const { return b > a ? eligibleUntil(b) - eligibleUntil(a) : 0; }

    bool eligibleCovers(double m) const
    {
        const auto index = std::upper_bound(starts.begin(), starts.end(), m) - starts.begin();
        if (index == 0)
            return false;
        const auto last = static_cast<std::size_t>(index - 1);
        return eligible[last] && ends[last] > m;
    }
};

struct Interval {
    double start;
    double end;
};

// A found moment with the latest moment of activity its search looked at.
struct Reach {
    double at;
    double horizon;
};

// Failed candidates between two checkpoints a search records: few enough that going on
// from the last checkpoint before a change costs little, many enough to keep few.
constexpr int checkpointSpacing = 16;

// `record` collects where the search stood along the way; `resume`, one of its earlier
// checkpoints, is where it goes on from (only when the boundaries ascend).
std::optional<Reach> earliestQualifyingSeedStart(const Axis& axis, const Interval& region, double notBefore,
    double window, double threshold, Incremental::Search* record = nullptr,
    const Incremental::SeedCheckpoint* resume = nullptr)
{
    const double lower = std::max(notBefore, region.start);
    const double upper = region.end - window;
    if (upper < lower)
        return std::nullopt;
    // Spans ending before `lower` or starting at the region's end or later give no
    // candidate; ends ascend as starts do.
    const auto first = static_cast<std::size_t>(
        std::lower_bound(axis.ends.begin(), axis.ends.end(), lower) - axis.ends.begin());
    const double needed = window * threshold;
    std::optional<std::pair<double, double>> previous;
    // Tries the candidates in ascending order, each once; the first that qualifies ends it.
    const auto tryCandidate = [&](double c) -> std::optional<Reach> {
        const double e = axis.eligibleTime(c, c + window);
        if (needed <= e + seedTolerance) {
            if (previous && previous->second + seedTolerance < needed && previous->second < e) {
                const double f = std::clamp((needed - previous->second) / (e - previous->second), 0.0, 1.0);
                return Reach { previous->first + f * (c - previous->first), c + window };
            }
            return Reach { c, c + window };
        }
        previous = std::pair { c, e };
        return std::nullopt;
    };
    if (axis.boundariesAscend) {
        // The boundaries and the boundaries less the window each ascend, so merging them
        // with `lower` and `upper` gives the candidates in order without sorting them all.
        struct Stream {
            std::size_t position; // boundary 2i is span i's start, 2i + 1 its end
            double shift;
        };
        const std::size_t boundaries = axis.starts.size() * 2;
        const auto next = [&](Stream& stream) -> std::optional<double> {
            for (; stream.position < boundaries; ++stream.position) {
                const std::size_t i = stream.position / 2;
                if (!(axis.starts[i] < region.end))
                    break;
                if (!(axis.ends[i] > region.start))
                    continue;
                const double t = (stream.position % 2 == 0 ? axis.starts[i] : axis.ends[i]) - stream.shift;
                if (t > upper)
                    break;
                if (t >= lower) {
                    ++stream.position;
                    return t;
                }
            }
            stream.position = boundaries;
            return std::nullopt;
        };
        // Each stream's position before it fetched its pending value, where a resumed
        // search fetches it again.
        std::size_t atFrom = resume ? resume->atFrom : first * 2;
        std::size_t earlyFrom = resume ? resume->earlyFrom : first * 2;
        Stream at { atFrom, 0 };
        Stream early { earlyFrom, window };
        std::optional<double> a = next(at);
        std::optional<double> b = next(early);
        const double bounds[] = { lower, upper };
        std::size_t bound = 0;
        std::optional<double> last;
        if (resume) {
            bound = 1; // `lower` was the first candidate
            last = resume->candidate;
            previous = std::pair { resume->candidate, resume->eligible };
        }
        int sinceCheckpoint = 0;
        while (a || b || bound < 2) {
            double c = bound < 2 ? bounds[bound] : std::numeric_limits<double>::infinity();
            if (a && *a < c)
                c = *a;
            if (b && *b < c)
                c = *b;
            if (bound < 2 && bounds[bound] == c)
                ++bound;
            if (a && *a == c) {
                atFrom = at.position;
                a = next(at);
            }
            if (b && *b == c) {
                earlyFrom = early.position;
                b = next(early);
            }
            if (last && *last == c)
                continue;
            last = c;
            if (const auto found = tryCandidate(c))
                return found;
            if (record && ++sinceCheckpoint == checkpointSpacing) {
                sinceCheckpoint = 0;
                record->checkpoints.push_back({ c, previous->second, atFrom, earlyFrom });
            }
        }
        return std::nullopt;
    }
    std::vector<double> candidates { lower, upper };
    for (std::size_t i = first; i < axis.starts.size() && axis.starts[i] < region.end; ++i) {
        if (!(axis.ends[i] > region.start))
            continue;
        for (double boundary : { axis.starts[i], axis.ends[i] }) {
            for (double t : { boundary, boundary - window }) {
                if (t >= lower && t <= upper)
                    candidates.push_back(t);
            }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (double c : candidates) {
        if (const auto found = tryCandidate(c))
            return found;
    }
    return std::nullopt;
}

Reach extensionEnd(const Axis& axis, double seed, double seedEnd, double regionEnd, double threshold)
{
    double focused = axis.eligibleTime(seed, seedEnd);
    double current = seedEnd;
    std::vector<double> steps;
    const auto first = static_cast<std::size_t>(
        std::upper_bound(axis.ends.begin(), axis.ends.end(), seedEnd) - axis.ends.begin());
    for (std::size_t i = first; i < axis.starts.size() && axis.starts[i] < regionEnd; ++i) {
        for (double t : { axis.starts[i], axis.ends[i] }) {
            if (t > seedEnd && t < regionEnd)
                steps.push_back(t);
        }
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    steps.push_back(regionEnd);
    for (double step : steps) {
        if (step <= current)
            continue;
        const double probe = current + (step - current) * 0.5;
        if (axis.eligibleCovers(probe)) {
            focused += step - current;
            current = step;
            continue;
        }
        const double limit = seed + focused / threshold;
        if (limit < step)
            return { std::max(limit, current), step };
        current = step;
    }
    return { regionEnd, regionEnd };
}

std::vector<FocusInferenceNamedEvidence> namedEvidence(
    const std::vector<const FocusActivitySpan*>& spans, bool byApp, std::int64_t from, std::int64_t to)
{
    std::vector<FocusInferenceNamedEvidence> items;
    std::unordered_map<QString, std::size_t> index;
    for (const FocusActivitySpan* span : spans) {
        const std::optional<QString>& key = byApp ? span->appName : span->domain;
        if (!key || key->isEmpty())
            continue;
        const std::int64_t start = std::max(FocusTime::ms(span->startedAt), from);
        const std::int64_t end = std::min(FocusTime::ms(span->endedAt), to);
        const double overlap = end > start ? static_cast<double>(end - start) / 1000.0 : 0;
        auto [it, inserted] = index.try_emplace(*key, items.size());
        if (inserted)
            items.push_back({ *key, 0 });
        items[it->second].duration += overlap;
    }
    std::erase_if(items, [](const FocusInferenceNamedEvidence& item) { return !(item.duration > 0); });
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.duration != b.duration)
            return a.duration > b.duration;
        return a.name < b.name;
    });
    return items;
}

FocusInferenceEvidenceSnapshot evidenceSnapshot(const std::vector<FocusActivitySpan>& spans,
    const QDateTime& from, const QDateTime& to, const std::set<QUuid>& eligibleLabelIDs,
    const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration)
{
    const std::int64_t a = FocusTime::ms(from);
    const std::int64_t b = FocusTime::ms(to);
    const double observation = std::max(0.0, static_cast<double>(b - a) / 1000.0);
    std::vector<const FocusActivitySpan*> inRange;
    for (const FocusActivitySpan& span : spans) {
        if (FocusTime::ms(span.startedAt) < b && FocusTime::ms(span.endedAt) > a)
            inRange.push_back(&span);
    }
    double eligibleTime = 0;
    std::vector<FocusInferenceLabelEvidence> labels;
    std::unordered_map<QString, std::size_t> labelIndex;
    for (const FocusActivitySpan* span : inRange) {
        const std::int64_t start = std::max(FocusTime::ms(span->startedAt), a);
        const std::int64_t end = std::min(FocusTime::ms(span->endedAt), b);
        const double overlap = end > start ? static_cast<double>(end - start) / 1000.0 : 0;
        if (!span->isIdle && span->labelID && eligibleLabelIDs.contains(*span->labelID))
            eligibleTime += overlap;
        if (!span->labelID)
            continue;
        const QString key = Json::uuidText(*span->labelID);
        auto [it, inserted] = labelIndex.try_emplace(key, labels.size());
        if (inserted) {
            const auto name = labelNamesByID.find(*span->labelID);
            labels.push_back({ *span->labelID, name == labelNamesByID.end() ? key : name->second, 0, 0 });
        }
        labels[it->second].duration += overlap;
    }
    std::erase_if(labels, [](const FocusInferenceLabelEvidence& item) { return !(item.duration > 0); });
    for (auto& item : labels)
        item.share = observation > 0 ? item.duration / observation : 0;
    std::sort(labels.begin(), labels.end(), [](const auto& x, const auto& y) {
        if (x.duration != y.duration)
            return x.duration > y.duration;
        return Json::uuidText(x.labelID) < Json::uuidText(y.labelID);
    });
    std::vector<const FocusActivitySpan*> sorted = inRange;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const FocusActivitySpan* x, const FocusActivitySpan* y) { return x->startedAt < y->startedAt; });
    std::int64_t switches = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->sourceEventID != sorted[i - 1]->sourceEventID)
            ++switches;
    }
    FocusInferenceEvidenceSnapshot snapshot;
    snapshot.inferenceVersion = 1;
    snapshot.configuration = configuration;
    snapshot.observationDuration = observation;
    snapshot.eligibleShare = observation > 0 ? eligibleTime / observation : 0;
    snapshot.switchCount = switches;
    snapshot.labelDistribution = std::move(labels);
    snapshot.apps = namedEvidence(inRange, true, a, b);
    snapshot.domains = namedEvidence(inRange, false, a, b);
    return snapshot;
}

// The day's spans on the axis, the manual intervals and the regions between them.
struct Prepared {
    std::vector<FocusActivitySpan> normalizedCopy;
    const std::vector<FocusActivitySpan>* normalized = nullptr;
    Axis axis;
    std::vector<Interval> excluded;
    std::vector<Interval> regions;
    double window = 0;
    double threshold = 0;
};

// False when there is no activity to look at. `kept`: what the last call kept, its first
// `known` spans equal to the first of `spans` (given normal), at the same eligible labels:
// their places on the axis are taken from it.
bool prepare(Prepared& p, const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
    const FocusInferenceConfiguration& configuration, const QDateTime& now, bool spansAreNormal = false,
    const Incremental::Kept* kept = nullptr, std::size_t known = 0)
{
    if (spansAreNormal || FocusActivitySpanNormalization::isNormal(spans)) {
        p.normalized = &spans;
    } else {
        p.normalizedCopy = FocusActivitySpanNormalization::normalizeWithoutIdentifiers(spans);
        p.normalized = &p.normalizedCopy;
    }
    const std::vector<FocusActivitySpan>& normalized = *p.normalized;
    if (normalized.empty())
        return false;
    Axis& axis = p.axis;
    axis.originMs = FocusTime::ms(normalized.front().startedAt);
    const std::size_t n = normalized.size();
    axis.starts.reserve(n);
    axis.ends.reserve(n);
    axis.eligible.reserve(n);
    axis.cumulative.reserve(n);
    double running = 0;
    // Equal spans at the same origin lie where they lay, and a prefix of boundaries that
    // never descend does not either.
    std::size_t first = 0;
    if (kept && p.normalized == &spans && kept->boundariesAscend && kept->originMs == axis.originMs)
        first = std::min({ known, n, kept->starts.size(), kept->eligible.size(), kept->cumulative.size() });
    if (first > 0) {
        const auto count = static_cast<std::ptrdiff_t>(first);
        axis.starts.assign(kept->starts.begin(), kept->starts.begin() + count);
        axis.ends.assign(kept->ends.begin(), kept->ends.begin() + count);
        axis.eligible.assign(kept->eligible.begin(), kept->eligible.begin() + count);
        axis.cumulative.assign(kept->cumulative.begin(), kept->cumulative.begin() + count);
        running = axis.cumulative.back();
        if (axis.eligible.back())
            running += axis.ends.back() - axis.starts.back();
    }
    for (std::size_t i = first; i < n; ++i) {
        const FocusActivitySpan& span = normalized[i];
        const double start = axis.at(FocusTime::ms(span.startedAt));
        const double end = axis.at(FocusTime::ms(span.endedAt));
        const bool eligible = !span.isIdle && span.labelID && eligibleLabelIDs.contains(*span.labelID);
        if (end < start || (!axis.ends.empty() && start < axis.ends.back()))
            axis.boundariesAscend = false;
        axis.starts.push_back(start);
        axis.ends.push_back(end);
        axis.eligible.push_back(eligible);
        axis.cumulative.push_back(running);
        if (eligible)
            running += end - start;
    }
    const double extentStart = axis.starts.front();
    const double extentEnd = axis.ends.back();
    if (!(extentStart < extentEnd))
        return false;

    // Manual intervals, merged when they touch or overlap.
    const std::int64_t nowMs = FocusTime::ms(now);
    std::vector<const FocusSession*> manual;
    for (const FocusSession& s : manualSessions)
        manual.push_back(&s);
    std::stable_sort(manual.begin(), manual.end(),
        [](const FocusSession* a, const FocusSession* b) { return a->startedAt < b->startedAt; });
    std::vector<Interval>& excluded = p.excluded;
    for (const FocusSession* s : manual) {
        const double start = axis.at(FocusTime::ms(s->startedAt));
        const double end = axis.at(s->endedAt ? FocusTime::ms(*s->endedAt) : nowMs);
        if (end <= start)
            continue;
        if (excluded.empty() || excluded.back().end < start)
            excluded.push_back({ start, end });
        else
            excluded.back().end = std::max(excluded.back().end, end);
    }
    double cursor = extentStart;
    for (const Interval& interval : excluded) {
        if (!(interval.end > extentStart && interval.start < extentEnd))
            continue;
        const double clippedStart = std::max(interval.start, extentStart);
        const double clippedEnd = std::min(interval.end, extentEnd);
        if (cursor < clippedStart)
            p.regions.push_back({ cursor, clippedStart });
        cursor = std::max(clippedEnd, cursor);
    }
    if (cursor < extentEnd)
        p.regions.push_back({ cursor, extentEnd });

    const std::int64_t minutes
        = std::clamp<std::int64_t>(configuration.minimumObservationMinutes, 1, maximumWindowMinutes);
    p.window = static_cast<double>(minutes) * 60.0;
    const double share = configuration.minimumEligibleShare;
    p.threshold = std::isnan(share) ? 0.01 : std::clamp(share, 0.01, 1.0);
    return true;
}

// The searches of the last call that ran before the one from `lower` in `region`, each
// with the checkpoints that read no activity from `changedFrom` on, stay; the one from
// `lower`, when it ran too, stays as well and its latest usable checkpoint is returned.
std::optional<Incremental::SeedCheckpoint> carryOver(std::vector<Incremental::Search>& searches, const Prepared& p,
    const Interval& region, double lower, double changedFrom)
{
    // Searches ran in ascending order of where they started.
    while (!searches.empty() && searches.back().from > lower)
        searches.pop_back();
    if (!searches.empty() && searches.back().from == lower && searches.back().regionStart != region.start)
        searches.pop_back();
    for (Incremental::Search& search : searches) {
        auto& checkpoints = search.checkpoints;
        while (!checkpoints.empty() && !(checkpoints.back().candidate + p.window + horizonMargin < changedFrom))
            checkpoints.pop_back();
    }
    if (searches.empty() || searches.back().from != lower) {
        searches.push_back({ region.start, lower, {} });
        return std::nullopt;
    }
    auto& checkpoints = searches.back().checkpoints;
    const double upper = region.end - p.window;
    while (!checkpoints.empty() && !(checkpoints.back().candidate < upper))
        checkpoints.pop_back();
    if (checkpoints.empty())
        return std::nullopt;
    return checkpoints.back();
}

// The sessions of the regions from `firstRegion` on, the first of them searched from
// `resumeAt` when given; appended to `found` in the order they are found (by start). With
// `searches`, the seed searches are recorded there, and the first goes on from where the
// same search of the last call stood before `changedFrom`; true when it did.
bool findSessions(const Prepared& p, std::size_t firstRegion, std::optional<double> resumeAt,
    const std::set<QUuid>& eligibleLabelIDs, const std::map<QUuid, QString>& labelNamesByID,
    const FocusInferenceConfiguration& configuration, std::vector<Incremental::Found>& found,
    std::vector<Incremental::Search>* searches = nullptr,
    double changedFrom = -std::numeric_limits<double>::infinity())
{
    bool first = true;
    bool wentOn = false;
    for (std::size_t r = firstRegion; r < p.regions.size(); ++r) {
        const Interval& region = p.regions[r];
        if (region.end - region.start < p.window)
            continue;
        const auto search = [&](double notBefore) {
            Incremental::Search* record = nullptr;
            std::optional<Incremental::SeedCheckpoint> resume;
            if (searches) {
                const double lower = std::max(notBefore, region.start);
                if (first)
                    resume = carryOver(*searches, p, region, lower, changedFrom);
                else
                    searches->push_back({ region.start, lower, {} });
                record = &searches->back();
            }
            first = false;
            wentOn = wentOn || resume.has_value();
            return earliestQualifyingSeedStart(
                p.axis, region, notBefore, p.window, p.threshold, record, resume ? &*resume : nullptr);
        };
        auto seed = search(r == firstRegion && resumeAt ? *resumeAt : region.start);
        while (seed) {
            const Reach end = extensionEnd(p.axis, seed->at, seed->at + p.window, region.end, p.threshold);
            InferredFocusSession session;
            session.startedAt = p.axis.moment(seed->at);
            session.endedAt = p.axis.moment(end.at);
            session.id = StableID::uuid(
                QStringLiteral("inferred-focus-session"), { StableID::secondsText(session.startedAt) });
            session.evidence = evidenceSnapshot(*p.normalized, session.startedAt, session.endedAt,
                eligibleLabelIDs, labelNamesByID, configuration);
            found.push_back({ std::move(session), region.start, end.at, std::max(seed->horizon, end.horizon) });
            seed = search(end.at);
        }
    }
    if (searches && first) // none ran, so none was checked against the change
        searches->clear();
    return wentOn;
}

std::vector<InferredFocusSession> sessionsOf(const std::vector<Incremental::Found>& found)
{
    std::vector<InferredFocusSession> result;
    result.reserve(found.size());
    for (const Incremental::Found& f : found)
        result.push_back(f.session);
    std::stable_sort(
        result.begin(), result.end(), [](const InferredFocusSession& a, const InferredFocusSession& b) {
            return a.startedAt < b.startedAt;
        });
    return result;
}

// Whether two spans on one axis with the same place on it read the same: the search never
// reads a span's identifier or whether its idleness may count toward a break.
bool readsTheSame(const FocusActivitySpan& a, const FocusActivitySpan& b)
{
    return a.sourceEventID == b.sourceEventID && a.isIdle == b.isIdle && a.labelID == b.labelID
        && a.appName == b.appName && a.domain == b.domain;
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

std::vector<InferredFocusSession> infer(const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
    const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration,
    const QDateTime& now)
{
    Prepared p;
    if (!prepare(p, spans, manualSessions, eligibleLabelIDs, configuration, now))
        return {};
    std::vector<Incremental::Found> found;
    findSessions(p, 0, std::nullopt, eligibleLabelIDs, labelNamesByID, configuration, found);
    return sessionsOf(found);
}

const std::vector<InferredFocusSession>& Incremental::infer(const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
    const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration,
    const QDateTime& now, bool spansAreNormal, std::size_t knownSame)
{
    Prepared p;
    const bool sameLabels = m_kept && m_kept->eligibleLabelIDs == eligibleLabelIDs;
    if (!prepare(p, spans, manualSessions, eligibleLabelIDs, configuration, now, spansAreNormal,
            sameLabels ? &*m_kept : nullptr, knownSame)) {
        m_kept.reset();
        m_sessions.clear();
        m_lastPath = Path::whole;
        return m_sessions;
    }
    const std::vector<FocusActivitySpan>& normalized = *p.normalized;

    // The earliest moment from which the activity or the manual intervals differ from the
    // kept ones; a session whose searches looked only before it is found again as it was.
    std::optional<double> changedFrom;
    std::size_t same = 0;
    if (m_kept && m_kept->eligibleLabelIDs == eligibleLabelIDs && m_kept->labelNamesByID == labelNamesByID
        && m_kept->configuration == configuration && m_kept->originMs == p.axis.originMs) {
        const auto& old = m_kept->spans;
        const std::size_t common = std::min(old.size(), normalized.size());
        // Spans equal to the last call's read the same as the kept ones, and at the same
        // origin lie at the same places; only given spans are known so.
        std::size_t k = p.normalized == &spans ? std::min(knownSame, common) : 0;
        while (k < common && m_kept->starts[k] == p.axis.starts[k] && m_kept->ends[k] == p.axis.ends[k]
            && readsTheSame(old[k], normalized[k]))
            ++k;
        same = k;
    }
    if (same > 0) {
        const std::size_t k = same;
        const std::size_t oldSize = m_kept->spans.size();
        double t = std::numeric_limits<double>::infinity();
        if (k < oldSize)
            t = std::min(t, m_kept->starts[k]);
        if (k < normalized.size())
            t = std::min(t, p.axis.starts[k]);
        if (oldSize != normalized.size()) // the shorter one's activity ends there
            t = std::min(t, p.axis.ends[k - 1]);
        const auto& oldExcluded = m_kept->excluded;
        const std::size_t commonExcluded = std::min(oldExcluded.size(), p.excluded.size());
        std::size_t j = 0;
        while (j < commonExcluded && oldExcluded[j].first == p.excluded[j].start
            && oldExcluded[j].second == p.excluded[j].end)
            ++j;
        if (j < oldExcluded.size())
            t = std::min(t, oldExcluded[j].first);
        if (j < p.excluded.size())
            t = std::min(t, p.excluded[j].start);
        changedFrom = t;
    }
    if (changedFrom && std::isinf(*changedFrom)) {
        m_lastPath = Path::unchanged;
        return m_sessions;
    }

    std::vector<Found> found;
    std::size_t firstRegion = 0;
    std::optional<double> resumeAt;
    if (changedFrom) {
        std::size_t kept = 0;
        auto& old = m_kept->found;
        while (kept < old.size() && old[kept].horizon + horizonMargin < *changedFrom)
            ++kept;
        if (kept > 0) {
            const Found& last = old[kept - 1];
            const auto region = std::find_if(p.regions.begin(), p.regions.end(),
                [&](const Interval& r) { return r.start == last.regionStart && r.end >= last.horizon; });
            if (region != p.regions.end()) {
                firstRegion = static_cast<std::size_t>(region - p.regions.begin());
                resumeAt = last.end;
                old.resize(kept); // replaced below
                found = std::move(old);
            }
        }
    }
    if (!m_kept)
        m_kept.emplace();
    std::vector<Search>& searches = m_kept->searches;
    // Kept searches go on only over activity that stayed the same, and only along
    // ascending boundaries.
    if (!changedFrom || !p.axis.boundariesAscend)
        searches.clear();
    const bool wentOn = findSessions(p, firstRegion, resumeAt, eligibleLabelIDs, labelNamesByID, configuration,
        found, &searches, changedFrom ? *changedFrom : -std::numeric_limits<double>::infinity());
    m_lastPath = resumeAt || wentOn ? Path::resumed : Path::whole;
    m_sessions = sessionsOf(found);

    keepSpans(m_kept->spans, normalized, same);
    m_kept->excluded.clear();
    for (const Interval& interval : p.excluded)
        m_kept->excluded.emplace_back(interval.start, interval.end);
    m_kept->eligibleLabelIDs = eligibleLabelIDs;
    m_kept->labelNamesByID = labelNamesByID;
    m_kept->configuration = configuration;
    m_kept->found = std::move(found);
    m_kept->originMs = p.axis.originMs;
    m_kept->starts = std::move(p.axis.starts);
    m_kept->ends = std::move(p.axis.ends);
    m_kept->eligible = std::move(p.axis.eligible);
    m_kept->cumulative = std::move(p.axis.cumulative);
    m_kept->boundariesAscend = p.axis.boundariesAscend;
    return m_sessions;
}

} // namespace AutomaticFocusInference

#include "core/focus/FocusSessionProjection.h"

#include "core/Json.h"
#include "core/SameIdentifier.h"
#include "core/StableID.h"
#include "core/focus/FocusTime.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

using FocusTime::fromMs;
using FocusTime::ms;

namespace FocusActivitySpanNormalization {

namespace {

// Whether x wins the stretch both cover.
bool precedes(const FocusActivitySpan& x, const FocusActivitySpan& y)
{
    if (x.isIdle != y.isIdle)
        return x.isIdle;
    if (x.startedAt != y.startedAt)
        return x.startedAt > y.startedAt;
    if (x.endedAt != y.endedAt)
        return x.endedAt > y.endedAt;
    if (x.sourceEventID != y.sourceEventID)
        return Json::uuidText(x.sourceEventID) < Json::uuidText(y.sourceEventID);
    return Json::uuidText(x.id) < Json::uuidText(y.id);
}

bool sameEvidence(const FocusActivitySpan& a, const FocusActivitySpan& b)
{
    return a.sourceEventID == b.sourceEventID && a.labelID == b.labelID && a.appName == b.appName
        && a.domain == b.domain && a.isIdle == b.isIdle && a.isBreakEligibleIdle == b.isBreakEligibleIdle;
}

std::vector<FocusActivitySpan> normalizeSpans(
    const std::vector<FocusActivitySpan>& spans, bool withIdentifiers);

} // namespace

std::vector<FocusActivitySpan> normalize(const std::vector<FocusActivitySpan>& spans)
{
    return normalizeSpans(spans, true);
}

bool isNormal(const std::vector<FocusActivitySpan>& spans) { return isNormalFrom(spans, 0); }

// Each span's conditions read only it and the one before, so a normal prefix need not be
// read again.
bool isNormalFrom(const std::vector<FocusActivitySpan>& spans, std::size_t first)
{
    bool normal = true;
    std::int64_t previousEnd = first > 0 && first <= spans.size() ? ms(spans[first - 1].endedAt) : 0;
    for (std::size_t i = first; i < spans.size() && normal; ++i) {
        const std::int64_t start = ms(spans[i].startedAt);
        const std::int64_t end = ms(spans[i].endedAt);
        normal = end > start
            && (i == 0 || start > previousEnd || (start == previousEnd && !sameEvidence(spans[i - 1], spans[i])));
        previousEnd = end;
    }
    return normal;
}

std::vector<FocusActivitySpan> normalizeWithoutIdentifiers(const std::vector<FocusActivitySpan>& spans)
{
    // Spans that are already normal come out as they went in: the day's spans usually are.
    return isNormal(spans) ? spans : normalizeSpans(spans, false);
}

namespace {

std::vector<FocusActivitySpan> normalizeSpans(
    const std::vector<FocusActivitySpan>& spans, bool withIdentifiers)
{
    struct Candidate {
        std::int64_t start;
        std::int64_t end;
        std::size_t index; // input order
    };
    std::vector<Candidate> candidates;
    candidates.reserve(spans.size());
    std::vector<std::int64_t> cuts;
    cuts.reserve(spans.size() * 2);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::int64_t start = ms(spans[i].startedAt);
        const std::int64_t end = ms(spans[i].endedAt);
        if (end <= start)
            continue;
        candidates.push_back({ start, end, i });
        cuts.push_back(start);
        cuts.push_back(end);
    }
    std::vector<FocusActivitySpan> out;
    if (candidates.empty())
        return out;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Sweep: a piece between two neighbouring cut points is covered exactly by the
    // candidates that start at or before it and end after it.
    std::vector<std::size_t> byStart(candidates.size());
    for (std::size_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
        [&](std::size_t a, std::size_t b) { return candidates[a].start < candidates[b].start; });
    std::vector<std::size_t> active; // candidate positions, kept in input order
    std::size_t next = 0;
    out.reserve(candidates.size());
    std::int64_t lastEnd = 0;
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const std::int64_t a = cuts[c];
        const std::int64_t b = cuts[c + 1];
        while (next < byStart.size() && candidates[byStart[next]].start <= a) {
            const std::size_t added = byStart[next++];
            active.insert(std::upper_bound(active.begin(), active.end(), added), added);
        }
        std::erase_if(active, [&](std::size_t k) { return candidates[k].end <= a; });
        if (active.empty())
            continue;
        const FocusActivitySpan* winner = &spans[candidates[active.front()].index];
        for (std::size_t k = 1; k < active.size(); ++k) {
            const FocusActivitySpan& other = spans[candidates[active[k]].index];
            if (precedes(other, *winner))
                winner = &other;
        }
        if (!out.empty() && lastEnd == a && sameEvidence(out.back(), *winner)) {
            const QDateTime start = out.back().startedAt;
            out.back() = *winner;
            out.back().startedAt = start;
        } else {
            out.push_back(*winner);
            out.back().startedAt = fromMs(a);
        }
        out.back().endedAt = fromMs(b);
        lastEnd = b;
    }
    // Identifiers once per output span, after the joins; the namespace's share of the hash
    // is worked out once.
    if (withIdentifiers) {
        static const StableID::Hasher spanNamespace(u"normalized-focus-activity-span");
        for (FocusActivitySpan& span : out) {
            StableID::Hasher id = spanNamespace;
            id.addUuid(span.sourceEventID).addSeconds(ms(span.startedAt)).addSeconds(ms(span.endedAt));
            if (span.labelID)
                id.addUuid(*span.labelID);
            else
                id.add(QStringView());
            id.add(span.isIdle ? QLatin1StringView("idle") : QLatin1StringView("active"));
            span.id = id.uuid();
        }
    }
    return out;
}

} // namespace

} // namespace FocusActivitySpanNormalization

namespace FocusSessionProjection {

namespace {

struct LabelMap {
    std::map<TimeBlockLabel, std::optional<QUuid>> byLabel;
};

LabelMap labelMap(const std::vector<DirectionLabel>& labels)
{
    LabelMap map;
    for (TimeBlockLabel label : selectableTimeBlockLabels)
        map.byLabel[label] = legacyLabelID(label, labels);
    return map;
}

std::optional<QString> hostOf(const std::optional<QUrl>& url)
{
    if (!url)
        return std::nullopt;
    const QString host = url->host();
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

double overlapSeconds(const FocusActivitySpan& span, std::int64_t from, std::int64_t to)
{
    const std::int64_t start = std::max(ms(span.startedAt), from);
    const std::int64_t end = std::min(ms(span.endedAt), to);
    return end > start ? static_cast<double>(end - start) / 1000.0 : 0.0;
}

std::int64_t switchCount(std::vector<const FocusActivitySpan*> spans)
{
    std::stable_sort(spans.begin(), spans.end(),
        [](const FocusActivitySpan* a, const FocusActivitySpan* b) { return a->startedAt < b->startedAt; });
    std::int64_t count = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i]->sourceEventID != spans[i - 1]->sourceEventID)
            ++count;
    }
    return count;
}

std::vector<FocusEvidenceItem> evidence(
    const std::vector<const FocusActivitySpan*>& spans, bool byApp, std::int64_t from, std::int64_t to)
{
    std::vector<FocusEvidenceItem> items;
    std::unordered_map<QString, std::size_t> index;
    for (const FocusActivitySpan* span : spans) {
        const std::optional<QString>& key = byApp ? span->appName : span->domain;
        if (!key || key->isEmpty())
            continue;
        const double overlap = overlapSeconds(*span, from, to);
        auto [it, inserted] = index.try_emplace(*key, items.size());
        if (inserted)
            items.push_back({ *key, *key, 0 });
        items[it->second].duration += overlap;
    }
    std::stable_sort(items.begin(), items.end(),
        [](const FocusEvidenceItem& a, const FocusEvidenceItem& b) { return a.duration > b.duration; });
    return items;
}

std::int64_t endOf(const FocusTimelineSession& session, std::int64_t now)
{
    const auto end = session.endedAt();
    return end ? ms(*end) : now;
}

} // namespace

std::optional<QUuid> legacyLabelID(TimeBlockLabel label, const std::vector<DirectionLabel>& labels)
{
    if (std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        == selectableTimeBlockLabels.end())
        return std::nullopt;
    const auto stable = stableDirectionLabelID(label);
    if (!stable)
        return std::nullopt;
    for (const DirectionLabel& direction : labels) {
        if (direction.id == *stable && direction.isSelectableSystemLabel())
            return *stable;
    }
    return std::nullopt;
}

namespace {

// The same text, and both null or neither: the name is copied into the pieces as it is. Texts
// sharing their characters are the same unread.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->isNull() != b->isNull())
        return false;
    return (a->constData() == b->constData() && a->size() == b->size()) || *a == *b;
}

// Both absent, or one holds the other's data (a copy of it): the same address.
bool sharesURL(const std::optional<QUrl>& a, const std::optional<QUrl>& b)
{
    return a.has_value() == b.has_value()
        && (!a || const_cast<QUrl&>(*a).data_ptr() == const_cast<QUrl&>(*b).data_ptr());
}

// The pieces of the events cut at the kept blocks' edges, not yet normalized. `samePieces`:
// how many leading pieces are the memo's last build's, as they were.
std::vector<FocusActivitySpan> rawActivitySpans(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now,
    FocusActivitySpanMemo* memo, std::size_t* samePieces = nullptr)
{
    const std::int64_t nowMs = ms(now);
    const LabelMap map = labelMap(labels);
    struct KeptBlock {
        std::int64_t start;
        std::int64_t end;
        std::optional<QUuid> labelID;
    };
    std::vector<KeptBlock> kept;
    kept.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const auto found = map.byLabel.find(block.label);
        kept.push_back({ ms(block.startAt), block.endAt ? ms(*block.endAt) : nowMs,
            found == map.byLabel.end() ? std::nullopt : found->second });
    }
    // Blocks by start, so the overlapping ones of an event are found without a full scan;
    // the given order still decides which block labels a piece.
    std::vector<std::size_t> blocksByStart(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        blocksByStart[i] = i;
    std::stable_sort(blocksByStart.begin(), blocksByStart.end(),
        [&](std::size_t a, std::size_t b) { return kept[a].start < kept[b].start; });
    // The latest end among the blocks up to each place in start order: the blocks before
    // the first whose running latest end passes an event's start cannot reach the event,
    // however long one block of the day is.
    std::vector<std::int64_t> latestEnds;
    latestEnds.reserve(blocksByStart.size());
    for (std::size_t k : blocksByStart)
        latestEnds.push_back(latestEnds.empty() ? kept[k].end : std::max(latestEnds.back(), kept[k].end));

    std::vector<const CapturedActivityEvent*> ordered;
    ordered.reserve(events.size());
    // The starts in milliseconds, in the given order; valid moments order as they do.
    std::vector<std::int64_t> starts;
    starts.reserve(events.size());
    bool startsValid = true;
    for (const CapturedActivityEvent& event : events) {
        ordered.push_back(&event);
        startsValid = startsValid && event.startedAt.isValid();
        starts.push_back(ms(event.startedAt));
    }
    const auto startsBefore = [](const CapturedActivityEvent* a, const CapturedActivityEvent* b) {
        return a->startedAt < b->startedAt;
    };
    // A day's events are loaded in start order, which a stable sort would keep as it is.
    const bool inGivenOrder = startsValid ? std::is_sorted(starts.begin(), starts.end())
                                          : std::is_sorted(ordered.begin(), ordered.end(), startsBefore);
    if (!inGivenOrder)
        std::stable_sort(ordered.begin(), ordered.end(), startsBefore);

    std::vector<FocusActivitySpan> raw;
    raw.reserve(events.size() + blocks.size());
    std::vector<std::int64_t> cuts;
    std::vector<std::size_t> overlapping;
    // This build's memo, in the order of the events cut, written over the last one in place:
    // an event at the same place that reads the same keeps its entry.
    std::size_t cutEvents = 0;
    // Until the first event that does not read as the last build's one at its place, the
    // pieces are the last build's, in its order.
    bool allKept = true;
    if (samePieces)
        *samePieces = 0;
    for (std::size_t e = 0; e < ordered.size(); ++e) {
        const CapturedActivityEvent* event = ordered[e];
        const std::int64_t start = inGivenOrder ? starts[e] : ms(event->startedAt);
        const std::int64_t end = event->endedAt ? ms(*event->endedAt) : nowMs;
        if (end <= start)
            continue;
        overlapping.clear();
        // Blocks starting before the event's end, from the first that may reach its start.
        auto first = blocksByStart.begin()
            + (std::upper_bound(latestEnds.begin(), latestEnds.end(), start) - latestEnds.begin());
        for (auto it = first; it != blocksByStart.end() && kept[*it].start < end; ++it) {
            if (kept[*it].end > start)
                overlapping.push_back(*it);
        }
        if (overlapping.size() > 1)
            std::sort(overlapping.begin(), overlapping.end());
        FocusActivitySpanMemo::Kept* was
            = memo && cutEvents < memo->events.size() ? &memo->events[cutEvents] : nullptr;
        // An address sharing the last one's data has its host.
        std::optional<QString> host;
        const bool knownHost = was && sharesURL(was->url, event->url);
        if (!knownHost)
            host = hostOf(event->url);
        const std::optional<QString>& domain = knownHost ? was->domain : host;
        if (was) {
            bool same = sameIdentifier(was->id, event->id) && was->start == start && was->end == end
                && was->type == event->eventType && was->reach.size() == overlapping.size()
                && sameText(was->appName, event->appName) && (knownHost || sameText(was->domain, domain));
            // The pieces read a block only as far as it reaches into the event: the recording
            // block's end moves with `now` past every earlier event.
            for (std::size_t k = 0; same && k < overlapping.size(); ++k) {
                const KeptBlock& block = kept[overlapping[k]];
                same = was->reach[k].start == std::max(block.start, start)
                    && was->reach[k].end == std::min(block.end, end)
                    && sameIdentifier(was->reach[k].labelID, block.labelID);
            }
            if (same) {
                raw.insert(raw.end(), was->pieces.begin(), was->pieces.end());
                ++cutEvents;
                if (allKept && samePieces)
                    *samePieces = raw.size();
                continue;
            }
        }
        allKept = false;
        const std::size_t firstPiece = raw.size();
        cuts.assign({ start, end });
        for (std::size_t k : overlapping) {
            cuts.push_back(std::max(kept[k].start, start));
            cuts.push_back(std::min(kept[k].end, end));
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const bool isIdle = event->eventType == CapturedActivityEventType::idle
            || event->eventType == CapturedActivityEventType::sleep
            || event->eventType == CapturedActivityEventType::lockScreen;
        const bool breakEligible = event->eventType == CapturedActivityEventType::idle;
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const std::int64_t a = cuts[c];
            const std::int64_t b = cuts[c + 1];
            const double mid = static_cast<double>(a) + static_cast<double>(b - a) * 0.5;
            std::optional<QUuid> labelID;
            for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) {
                const KeptBlock& block = kept[*it];
                if (static_cast<double>(block.start) <= mid && static_cast<double>(block.end) > mid) {
                    labelID = block.labelID;
                    break;
                }
            }
            FocusActivitySpan span;
            span.startedAt = fromMs(a);
            span.endedAt = fromMs(b);
            // A raw piece's own identifier could only break a tie between two pieces of one
            // event over one interval, which the cut points never make; every span that
            // leaves here carries its normalized identifier, so the raw one is not built.
            span.sourceEventID = event->id;
            span.labelID = labelID;
            span.appName = event->appName;
            span.domain = domain;
            span.isIdle = isIdle;
            span.isBreakEligibleIdle = breakEligible;
            raw.push_back(std::move(span));
        }
        if (memo) {
            FocusActivitySpanMemo::Kept made { event->id, start, end, event->eventType, event->appName, event->url,
                domain, {}, { raw.begin() + static_cast<std::ptrdiff_t>(firstPiece), raw.end() } };
            made.reach.reserve(overlapping.size());
            for (std::size_t k : overlapping)
                made.reach.push_back({ std::max(kept[k].start, start), std::min(kept[k].end, end), kept[k].labelID });
            if (was)
                *was = std::move(made);
            else
                memo->events.push_back(std::move(made));
            ++cutEvents;
        }
    }
    if (memo)
        memo->events.resize(cutEvents);
    return raw;
}

} // namespace

std::vector<FocusActivitySpan> activitySpans(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now)
{
    return FocusActivitySpanNormalization::normalize(rawActivitySpans(events, blocks, labels, now, nullptr));
}

std::vector<FocusActivitySpan> activitySpansWithoutIdentifiers(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now)
{
    return activitySpansWithoutIdentifiers(events, blocks, labels, now, nullptr);
}

std::vector<ActivitySpanBlockReading> activitySpanBlockReadings(const std::vector<TimeBlock>& blocks)
{
    std::vector<ActivitySpanBlockReading> readings;
    readings.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        readings.push_back({ block.state == TimeBlockState::skipped, ms(block.startAt),
            block.endAt ? std::optional(ms(*block.endAt)) : std::nullopt, block.label });
    }
    return readings;
}

std::vector<FocusActivitySpan> activitySpansWithoutIdentifiers(const std::vector<CapturedActivityEvent>& events,
    const std::vector<TimeBlock>& blocks, const std::vector<DirectionLabel>& labels, const QDateTime& now,
    FocusActivitySpanMemo* memo)
{
    // Taken out first: a build that fails part way leaves nothing known of its pieces.
    const bool lastNormal = memo && std::exchange(memo->lastPiecesNormal, false);
    if (memo)
        memo->spansAsLastBuild = 0;
    std::size_t same = 0;
    std::vector<FocusActivitySpan> raw = rawActivitySpans(events, blocks, labels, now, memo, &same);
    // The pieces kept from a build whose pieces were normal are checked no more.
    const bool normal = FocusActivitySpanNormalization::isNormalFrom(raw, lastNormal ? same : 0);
    if (memo) {
        memo->lastPiecesNormal = normal;
        // Normal pieces are the spans as they are: both builds gave their pieces.
        memo->spansAsLastBuild = lastNormal && normal ? same : 0;
    }
    if (normal)
        return raw;
    return FocusActivitySpanNormalization::normalizeWithoutIdentifiers(raw);
}

bool inferredSessionOrder(const InferredFocusSession& a, const InferredFocusSession& b)
{
    if (a.startedAt != b.startedAt)
        return a.startedAt < b.startedAt;
    if (a.endedAt != b.endedAt)
        return a.endedAt < b.endedAt;
    return Json::uuidText(a.id) < Json::uuidText(b.id);
}

std::vector<FocusTimelineSession> timelineSessions(const std::vector<FocusSession>& manualSessions,
    const std::vector<InferredFocusSession>& inferredSessions, const std::vector<BreakSession>& breakSessions,
    const QDateTime& now)
{
    const std::int64_t nowMs = ms(now);
    auto manualEnd = [&](const FocusSession& s) { return s.endedAt ? ms(*s.endedAt) : nowMs; };
    std::vector<const FocusSession*> manual;
    for (const FocusSession& s : manualSessions)
        manual.push_back(&s);
    std::stable_sort(manual.begin(), manual.end(),
        [](const FocusSession* a, const FocusSession* b) { return a->startedAt < b->startedAt; });

    std::vector<FocusTimelineSession> result;
    std::optional<std::int64_t> lastManualEnd;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocked;
    for (const FocusSession* s : manual) {
        const std::int64_t start = ms(s->startedAt);
        const std::int64_t end = manualEnd(*s);
        if (end <= start)
            continue;
        blocked.emplace_back(start, end);
        if (lastManualEnd && start < *lastManualEnd)
            continue;
        result.push_back(FocusTimelineSession::manual(*s));
        lastManualEnd = end;
    }
    for (const BreakSession& b : breakSessions) {
        if (b.source == BreakSessionSource::manual && b.endedAt > b.startedAt)
            blocked.emplace_back(ms(b.startedAt), ms(b.endedAt));
    }
    std::vector<const InferredFocusSession*> inferred;
    for (const InferredFocusSession& s : inferredSessions)
        inferred.push_back(&s);
    std::stable_sort(
        inferred.begin(), inferred.end(), [](const InferredFocusSession* a, const InferredFocusSession* b) {
            return inferredSessionOrder(*a, *b);
        });
    std::optional<std::int64_t> lastInferredEnd;
    for (const InferredFocusSession* s : inferred) {
        const std::int64_t start = ms(s->startedAt);
        const std::int64_t end = ms(s->endedAt);
        if (end <= start)
            continue;
        const bool overlaps = std::any_of(blocked.begin(), blocked.end(),
            [&](const auto& interval) { return start < interval.second && interval.first < end; });
        if (overlaps)
            continue;
        if (lastInferredEnd && start < *lastInferredEnd)
            continue;
        result.push_back(FocusTimelineSession::inferred(*s));
        lastInferredEnd = end;
    }
    std::stable_sort(
        result.begin(), result.end(), [](const FocusTimelineSession& a, const FocusTimelineSession& b) {
            return a.startedAt() < b.startedAt();
        });
    return result;
}

std::vector<InferredFocusSession> reconcileInferredSessions(
    const std::vector<InferredFocusSession>& stored, const std::vector<InferredFocusSession>& fresh)
{
    // A repeated stored identifier keeps its first entry.
    std::vector<InferredFocusSession> indexed;
    std::unordered_map<QString, std::size_t> byID;
    for (const InferredFocusSession& s : stored) {
        if (byID.try_emplace(Json::uuidText(s.id), indexed.size()).second)
            indexed.push_back(s);
    }
    for (const InferredFocusSession& s : fresh) {
        auto [it, inserted] = byID.try_emplace(Json::uuidText(s.id), indexed.size());
        if (inserted) {
            indexed.push_back(s);
            continue;
        }
        InferredFocusSession& known = indexed[it->second];
        if (s.endedAt > known.endedAt)
            known.endedAt = s.endedAt;
        if (!known.evidence)
            known.evidence = s.evidence;
    }
    std::stable_sort(indexed.begin(), indexed.end(), inferredSessionOrder);
    return indexed;
}

std::vector<ProjectedFocusSession> project(const std::vector<FocusTimelineSession>& sessions,
    const std::vector<FocusActivitySpan>& spans, const std::vector<DirectionLabel>& labels,
    const QDateTime& now)
{
    const std::int64_t nowMs = ms(now);
    const std::vector<FocusActivitySpan> normalized
        = FocusActivitySpanNormalization::normalizeWithoutIdentifiers(spans);
    std::unordered_map<QString, const DirectionLabel*> labelIndex;
    std::set<QUuid> eligible;
    for (const DirectionLabel& label : labels) {
        labelIndex.try_emplace(Json::uuidText(label.id), &label);
        if (label.isSelectableSystemLabel() && label.isFocusEligible)
            eligible.insert(label.id);
    }
    std::vector<ProjectedFocusSession> result;
    for (const FocusTimelineSession& session : sessions) {
        const std::int64_t start = ms(session.startedAt());
        const std::int64_t end = endOf(session, nowMs);
        if (end <= start)
            continue;
        if (auto fromEvidence = ProjectedFocusSession::fromInferenceEvidence(session)) {
            result.push_back(std::move(*fromEvidence));
            continue;
        }
        const double duration = static_cast<double>(end - start) / 1000.0;
        // Normalized spans are ascending and disjoint: the ones inside start after the
        // first span that ends after the session's start.
        auto first = std::upper_bound(normalized.begin(), normalized.end(), start,
            [](std::int64_t value, const FocusActivitySpan& span) { return value < ms(span.endedAt); });
        std::vector<const FocusActivitySpan*> inside;
        for (auto it = first; it != normalized.end() && ms(it->startedAt) < end; ++it)
            inside.push_back(&*it);
        double focused = 0;
        std::vector<FocusLabelDistributionItem> distribution;
        std::unordered_map<QString, std::size_t> totals;
        for (const FocusActivitySpan* span : inside) {
            const double overlap = overlapSeconds(*span, start, end);
            if (!span->isIdle && span->labelID && eligible.contains(*span->labelID))
                focused += overlap;
            if (!span->labelID)
                continue;
            const QString key = Json::uuidText(*span->labelID);
            const auto label = labelIndex.find(key);
            if (label == labelIndex.end())
                continue;
            auto [it, inserted] = totals.try_emplace(key, distribution.size());
            if (inserted)
                distribution.push_back({ *span->labelID, label->second->name, 0, 0 });
            distribution[it->second].duration += overlap;
        }
        std::erase_if(
            distribution, [](const FocusLabelDistributionItem& item) { return item.duration <= 0; });
        for (auto& item : distribution)
            item.share = item.duration / duration;
        std::stable_sort(distribution.begin(), distribution.end(),
            [](const FocusLabelDistributionItem& a, const FocusLabelDistributionItem& b) {
                return a.duration > b.duration;
            });
        result.push_back({ session, focused / duration, switchCount(inside), std::move(distribution),
            evidence(inside, true, start, end), evidence(inside, false, start, end) });
    }
    return result;
}

} // namespace FocusSessionProjection

#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include "timeline/EventTextKey.h"
#include "timeline/evidence/EvidenceOrder.h"
#include "timeline/evidence/PayloadEvidence.h"
#include "timeline/evidence/SemanticLabelContext.h"
#include "timeline/evidence/TitleClues.h"

#include <QHash>

#include <algorithm>

namespace TimeBlockEvidenceProjector {

namespace {

constexpr size_t eventLogLimit = 12;
constexpr size_t payloadLimit = 14;

// Canonical text order of identifiers is the order of their big-endian bytes.
bool identifierBefore(const QUuid& a, const QUuid& b)
{
    return a.toRfc4122() < b.toRfc4122();
}

const CapturedActivityEvent& deref(const CapturedActivityEvent& event)
{
    return event;
}

const CapturedActivityEvent& deref(const CapturedActivityEvent* event)
{
    return *event;
}

// The events' parts inside [blockStartAt, clippedEnd), by clipped start, equal starts by
// identifier; an open event runs to `now`.
template <typename Events>
std::vector<TimeBlockEvidenceOverlap> overlapsOf(const QDateTime& blockStartAt, const QDateTime& clippedEnd,
    const Events& events, const QDateTime& now, const CancellationCheck& check)
{
    std::vector<TimeBlockEvidenceOverlap> overlaps;
    for (const auto& element : events) {
        check();
        const CapturedActivityEvent& event = deref(element);
        const QDateTime& eventEnd = event.endedAt ? *event.endedAt : now;
        const QDateTime& start = std::max(blockStartAt, event.startedAt);
        const QDateTime& end = std::min(clippedEnd, eventEnd);
        if (start < end)
            overlaps.push_back({ &event, start, end });
    }
    const auto before = [](const TimeBlockEvidenceOverlap& a, const TimeBlockEvidenceOverlap& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return identifierBefore(a.event->id, b.event->id);
    };
    // Events mostly come in start order, which a stable sort would keep as it is.
    if (!std::is_sorted(overlaps.begin(), overlaps.end(), before))
        std::stable_sort(overlaps.begin(), overlaps.end(), before);
    return overlaps;
}

// The block's end cut at `now`, never before its start.
QDateTime clippedEndOf(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt, const QDateTime& now)
{
    return std::max(std::min(now, blockEndAt ? *blockEndAt : now), blockStartAt);
}

// The entries' positions, longest first. Equal durations and texts (two keys for one text)
// end by the key, so equal evidence always lists in one order.
template <typename Entry, typename ShownText>
std::vector<size_t> longestFirst(const std::vector<Entry>& entries, ShownText shownText, const std::vector<QString>& keys)
{
    std::vector<std::pair<OrderKey, OrderKey>> orderKeys;
    orderKeys.reserve(entries.size());
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        order[i] = i;
        orderKeys.push_back({ OrderKey::of(shownText(entries[i])), OrderKey::of(keys[i]) });
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (entries[a].duration != entries[b].duration)
            return entries[a].duration > entries[b].duration;
        if (!(orderKeys[a].first == orderKeys[b].first))
            return orderKeys[a].first < orderKeys[b].first;
        return orderKeys[a].second < orderKeys[b].second;
    });
    return order;
}

std::vector<AppUsage> appUsages(const std::vector<TimeBlockEvidenceOverlap>& overlaps, const CancellationCheck& check)
{
    std::vector<AppAccumulator> entries;
    std::vector<QString> keys;
    QHash<QString, size_t> index;
    // Neighbouring events mostly name the same application: one with the last counted
    // event's name and bundle has its entry, with no key made or looked up.
    const CapturedActivityEvent* previous = nullptr;
    size_t previousAt = 0;
    for (const TimeBlockEvidenceOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        if (!isApplicationEvent(event))
            continue;
        check();
        size_t at = 0;
        if (previous && EventTextKey::sameText(previous->appName, event.appName)
            && EventTextKey::sameText(previous->bundleId, event.bundleId)) {
            at = previousAt;
        } else {
            const QString name = event.appName.value_or(QString()).trimmed();
            if (name.isEmpty())
                continue;
            const QString key = applicationKey(event, name);
            auto found = index.constFind(key);
            if (found == index.constEnd()) {
                found = index.insert(key, entries.size());
                entries.push_back({ name, event.bundleId });
                keys.push_back(key);
            }
            at = *found;
            previous = &event;
            previousAt = at;
        }
        AppAccumulator& entry = entries[at];
        entry.duration += overlap.seconds();
        entry.sampleCount += 1;
    }

    std::vector<AppUsage> apps;
    apps.reserve(entries.size());
    for (size_t i : longestFirst(entries, [](const AppAccumulator& entry) { return entry.name; }, keys))
        apps.push_back({ entries[i].name, entries[i].bundleId, entries[i].duration, entries[i].sampleCount });
    return apps;
}

std::vector<TitleUsage> titleUsages(const std::vector<TimeBlockEvidenceOverlap>& overlaps, const CancellationCheck& check)
{
    std::vector<TitleAccumulator> entries;
    std::vector<QString> appKeys;
    QHash<QString, size_t> index;
    for (const TimeBlockEvidenceOverlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        if (!isApplicationEvent(event))
            continue;
        check();
        const auto title = firstNonEmpty({ event.windowTitle, event.browserTitle });
        if (!title)
            continue;
        const QString name = event.appName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString appKey = applicationKey(event, name);
        const QString key = appKey + QLatin1Char('|') + *title;
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, entries.size());
            entries.push_back({ *title, name });
            appKeys.push_back(appKey);
        }
        TitleAccumulator& entry = entries[*found];
        entry.duration += overlap.seconds();
        entry.sampleCount += 1;
    }

    std::vector<TitleUsage> titles;
    titles.reserve(entries.size());
    for (size_t i : longestFirst(entries, [](const TitleAccumulator& entry) { return entry.title; }, appKeys))
        titles.push_back({ entries[i].title, entries[i].appName, entries[i].duration, entries[i].sampleCount });
    return titles;
}

std::optional<QString> hostOf(const CapturedActivityEvent& event)
{
    if (!event.url)
        return std::nullopt;
    return nonEmpty(event.url->host());
}

double durationOrZero(const TimeBlockSuggestionPayload::EvidenceSummary& line)
{
    return line.duration.value_or(0);
}

} // namespace

TimeBlockEvidenceProjection project(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes,
    const EventLabelRecognizing& recognizer, const QDateTime& now)
{
    return project(blockStartAt, blockEndAt, events, themes, recognizer, now, [] {});
}

TimeBlockEvidenceProjection projectCancellable(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer, const QDateTime& now,
    std::stop_token stop)
{
    return project(blockStartAt, blockEndAt, events, themes, recognizer, now, [&stop] {
        if (stop.stop_requested())
            throw TaskCancelledError();
    });
}

TimeBlockEvidenceProjection project(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes,
    const EventLabelRecognizing& recognizer, const QDateTime& now, const CancellationCheck& cancellationCheck)
{
    cancellationCheck();
    const QDateTime clippedEnd = clippedEndOf(blockStartAt, blockEndAt, now);
    if (!(clippedEnd > blockStartAt))
        return TimeBlockEvidenceProjection::empty();

    const std::vector<TimeBlockEvidenceOverlap> overlaps
        = overlapsOf(blockStartAt, clippedEnd, events, now, cancellationCheck);
    cancellationCheck();

    TimeBlockEvidenceProjection projection;
    projection.apps = appUsages(overlaps, cancellationCheck);
    projection.titles = titleUsages(overlaps, cancellationCheck);
    cancellationCheck();
    for (size_t i = 0; i < overlaps.size() && i < eventLogLimit; ++i)
        projection.eventLog.push_back(eventLogItem(*overlaps[i].event, overlaps[i].start, overlaps[i].end));
    projection.semanticContext = semanticContext(overlaps, themes, recognizer, cancellationCheck);
    projection.payloadEvidence = payloadEvidence(projection.apps, overlaps, cancellationCheck);
    cancellationCheck();
    projection.projectAffinitySignature = ProjectAffinitySignature::make(
        overlaps, static_cast<double>(blockStartAt.msecsTo(clippedEnd)) / 1000.0);
    return projection;
}

std::vector<AppUsage> applicationUsages(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<const CapturedActivityEvent*>& events, const QDateTime& now)
{
    const QDateTime clippedEnd = clippedEndOf(blockStartAt, blockEndAt, now);
    if (!(clippedEnd > blockStartAt))
        return {};
    const CancellationCheck none = [] {};
    return appUsages(overlapsOf(blockStartAt, clippedEnd, events, now, none), none);
}

EventLogItem eventLogItem(const CapturedActivityEvent& event, const QDateTime& startAt, const QDateTime& endAt)
{
    EventLogItem item;
    item.id = event.id;
    item.startAt = startAt;
    item.endAt = endAt;
    item.duration = static_cast<double>(startAt.msecsTo(endAt)) / 1000.0;
    switch (event.eventType) {
    case CapturedActivityEventType::appActive:
        item.kind = EventLogItem::Kind::app;
        item.title = nonEmpty(event.appName).value_or(QStringLiteral("应用活动"));
        item.detail = firstNonEmpty({ event.windowTitle, event.browserTitle, hostOf(event) });
        break;
    case CapturedActivityEventType::urlActive:
        item.kind = EventLogItem::Kind::url;
        item.title = nonEmpty(event.appName).value_or(QStringLiteral("浏览器活动"));
        item.detail = firstNonEmpty({ event.browserTitle, hostOf(event), event.windowTitle });
        break;
    case CapturedActivityEventType::idle:
        item.kind = EventLogItem::Kind::idle;
        item.title = QStringLiteral("离开电脑");
        break;
    case CapturedActivityEventType::sleep:
        item.kind = EventLogItem::Kind::sleep;
        item.title = QStringLiteral("电脑睡眠");
        break;
    case CapturedActivityEventType::lockScreen:
        item.kind = EventLogItem::Kind::lockScreen;
        item.title = QStringLiteral("屏幕锁定");
        break;
    }
    return item;
}

TimeBlockSuggestionPayload enrich(const TimeBlockSuggestionPayload& payload,
    const TimeBlockEvidenceProjection& projection, bool includingWindowTitleClues)
{
    using Line = TimeBlockSuggestionPayload::EvidenceSummary;
    const std::vector<Line> clues
        = includingWindowTitleClues ? titleClueEvidence(projection.titles) : std::vector<Line> {};

    std::vector<Line> appLines;
    std::vector<Line> otherLines;
    for (const auto* list : { &payload.evidence, &projection.payloadEvidence }) {
        for (const Line& line : *list)
            (line.kind == EvidenceKind::app ? appLines : otherLines).push_back(line);
    }
    std::vector<OrderKey> titleKeys;
    titleKeys.reserve(appLines.size());
    std::vector<size_t> order(appLines.size());
    for (size_t i = 0; i < appLines.size(); ++i) {
        order[i] = i;
        titleKeys.push_back(OrderKey::of(appLines[i].title));
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (durationOrZero(appLines[a]) != durationOrZero(appLines[b]))
            return durationOrZero(appLines[a]) > durationOrZero(appLines[b]);
        return titleKeys[a] < titleKeys[b];
    });

    std::vector<Line> merged;
    merged.reserve(appLines.size() + clues.size() + otherLines.size());
    for (size_t i : order)
        merged.push_back(appLines[i]);
    merged.insert(merged.end(), clues.begin(), clues.end());
    merged.insert(merged.end(), otherLines.begin(), otherLines.end());

    std::vector<Line> result;
    QHash<QString, size_t> index;
    for (Line& line : merged) {
        const QString key = evidenceKey(line);
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, result.size());
            result.push_back(std::move(line));
        } else if (durationOrZero(result[*found]) < durationOrZero(line)) {
            result[*found] = std::move(line);
        }
    }
    if (result.size() > payloadLimit)
        result.resize(payloadLimit);

    TimeBlockSuggestionPayload enriched = payload;
    enriched.evidence = std::move(result);
    enriched.semanticContext = projection.semanticContext;
    return enriched;
}

} // namespace TimeBlockEvidenceProjector

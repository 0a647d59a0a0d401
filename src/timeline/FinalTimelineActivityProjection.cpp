#include "timeline/FinalTimelineActivityProjection.h"

#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/StableID.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FinalTimelineActivityProjection {

namespace {

constexpr size_t maximumApps = 12;

struct Overlap {
    const CapturedActivityEvent* event;
    qint64 start; // milliseconds since 1970
    qint64 end;
};

bool startsBefore(const TimeBlock* a, const TimeBlock* b)
{
    if (a->startAt != b->startAt)
        return a->startAt < b->startAt;
    return Json::uuidText(a->id) < Json::uuidText(b->id);
}

// Names compare by Unicode scalar values after canonical composition, case-sensitive.
bool nameBefore(const QString& a, const QString& b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

QString durationText(double seconds)
{
    const qint64 n = std::llround(seconds);
    if (n < 1)
        return QStringLiteral("1s");
    if (n < 60)
        return QStringLiteral("%1s").arg(n);
    if (n < 3600)
        return QStringLiteral("%1m").arg(n / 60);
    const qint64 minutes = n / 60;
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

namespace {

// An application event with its times in milliseconds, an open one ending at `now`; made
// once per lane rather than once per block.
struct ActivitySpan {
    const CapturedActivityEvent* event;
    qint64 start;
    qint64 end;
};

std::vector<ActivitySpan> activitySpans(const std::vector<CapturedActivityEvent>& events, const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::vector<ActivitySpan> spans;
    spans.reserve(events.size());
    for (const CapturedActivityEvent& event : events) {
        // Idle, sleep and lock-screen time is no application's.
        if (event.eventType != CapturedActivityEventType::appActive
            && event.eventType != CapturedActivityEventType::urlActive)
            continue;
        spans.push_back({ &event, event.startedAt.toMSecsSinceEpoch(),
            event.endedAt ? event.endedAt->toMSecsSinceEpoch() : nowMs });
    }
    return spans;
}

std::vector<ApplicationUsage> usagesWithin(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<ActivitySpan>& spans, const QDateTime& now)
{
    const QDateTime clippedEndAt = std::max(std::min(now, blockEndAt.value_or(now)), blockStartAt);
    if (clippedEndAt <= blockStartAt)
        return {};
    const qint64 blockStart = blockStartAt.toMSecsSinceEpoch();
    const qint64 clippedEnd = clippedEndAt.toMSecsSinceEpoch();

    std::vector<Overlap> overlaps;
    for (const ActivitySpan& span : spans) {
        const qint64 start = std::max(blockStart, span.start);
        const qint64 end = std::min(clippedEnd, span.end);
        if (start < end)
            overlaps.push_back({ span.event, start, end });
    }
    std::stable_sort(overlaps.begin(), overlaps.end(), [](const Overlap& a, const Overlap& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return Json::uuidText(a.event->id) < Json::uuidText(b.event->id);
    });

    std::vector<ApplicationUsage> usages;
    QHash<QString, size_t> indexByKey;
    for (const Overlap& overlap : overlaps) {
        const CapturedActivityEvent& event = *overlap.event;
        const QString name = event.appName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString key = event.bundleId.value_or(name);
        auto found = indexByKey.find(key);
        if (found == indexByKey.end()) {
            found = indexByKey.insert(key, usages.size());
            usages.push_back({ name, event.bundleId, 0, 0 });
        }
        ApplicationUsage& usage = usages[*found];
        usage.duration += static_cast<double>(overlap.end - overlap.start) / 1000.0;
        usage.sampleCount += 1;
    }
    std::stable_sort(usages.begin(), usages.end(), [](const ApplicationUsage& a, const ApplicationUsage& b) {
        if (a.duration != b.duration)
            return a.duration > b.duration;
        return nameBefore(a.name, b.name);
    });
    return usages;
}

} // namespace

std::vector<ApplicationUsage> applicationUsages(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const QDateTime& now)
{
    return usagesWithin(blockStartAt, blockEndAt, activitySpans(events, now), now);
}

std::vector<ActivityEvent> make(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& capturedEvents, const QDateTime& now)
{
    std::vector<const TimeBlock*> shown;
    for (const TimeBlock& block : blocks) {
        if (block.state != TimeBlockState::skipped && block.state != TimeBlockState::idle)
            shown.push_back(&block);
    }
    std::stable_sort(shown.begin(), shown.end(), startsBefore);

    const std::vector<ActivitySpan> spans = activitySpans(capturedEvents, now);
    std::vector<ActivityEvent> lane;
    for (const TimeBlock* block : shown) {
        const QDateTime end = block->endAt.value_or(now);
        if (end <= block->startAt)
            continue;
        // Only which applications ran matters here, so the user's personal rules, which
        // change labels and nothing else, take no part.
        const std::vector<ApplicationUsage> usages = usagesWithin(block->startAt, block->endAt, spans, now);
        if (usages.empty())
            continue;

        ActivityEvent entry;
        entry.id = StableID::uuid(QStringLiteral("final-timeline-activity"), { Json::uuidText(block->id) });
        QStringList names;
        for (size_t i = 0; i < usages.size() && i < maximumApps; ++i) {
            const ApplicationUsage& usage = usages[i];
            entry.apps.push_back({ usage.name, usage.bundleId, durationText(usage.duration), usage.duration });
            names << usage.name;
        }
        entry.appName = names.join(QStringLiteral(" \u00B7 "));
        entry.startAt = block->startAt;
        entry.endAt = end;
        entry.durationText = DefaultTodayData::durationString(block->startAt, end);
        entry.isIdle = false;
        lane.push_back(std::move(entry));
    }
    return lane;
}

} // namespace FinalTimelineActivityProjection

#include "core/notch/NotchFocusReview.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

double overlap(const QDateTime& a, const QDateTime& b, const QDateTime& c, const QDateTime& d)
{
    const QDateTime& end = std::min(b, d);
    const QDateTime& start = std::max(a, c);
    return std::max(double(start.msecsTo(end)) / 1000.0, 0.0);
}

std::optional<QString> explicitIntention(const TimeBlock& block)
{
    const QString title = block.title.trimmed();
    if (!block.isUserEdited || title.isEmpty() || title == QStringLiteral("记录中") || title == QStringLiteral("待确认")
        || title == QStringLiteral("未描述"))
        return std::nullopt;
    return title;
}

} // namespace

QString NotchFocusReviewProjection::clockText(double seconds)
{
    const long long n = std::max(std::llround(seconds), 0LL);
    if (n < 3600)
        return QString::asprintf("%02lld:%02lld", n / 60, n % 60);
    return QString::asprintf("%lld:%02lld:%02lld", n / 3600, (n % 3600) / 60, n % 60);
}

NotchFocusReviewProjection NotchFocusReviewProjection::make(const FocusSession& session,
    const std::vector<TimeBlock>& blocks, const std::vector<ActivityEvent>& activityEvents, int limit)
{
    NotchFocusReviewProjection review;
    const QDateTime start = session.startedAt;
    const QDateTime end = session.endedAt.value_or(session.startedAt);
    review.duration = std::max(double(start.msecsTo(end)) / 1000.0 - session.accumulatedPausedDuration, 0.0);
    review.durationText = clockText(review.duration);

    const TimeBlock* dominant = nullptr;
    double dominantOverlap = 0;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const double shared = overlap(block.startAt, block.endAt.value_or(end), start, end);
        if (shared > dominantOverlap) {
            dominant = &block;
            dominantOverlap = shared;
        }
    }
    if (dominant) {
        review.intention = explicitIntention(*dominant);
        review.project = dominant->theme;
    }
    // What the user set out to do wins over the title of the block it fell in.
    if (session.intention)
        review.intention = session.intention;

    QHash<QString, NotchFocusActivityItem> table;
    for (const ActivityEvent& event : activityEvents) {
        const double inside = overlap(event.startAt, event.endAt, start, end);
        if (inside <= 0 || event.isIdle || event.apps.empty())
            continue;
        const double base = std::max(double(event.startAt.msecsTo(event.endAt)) / 1000.0, 1.0);
        const double share = std::min(inside / base, 1.0);
        for (const ActivityEventApp& app : event.apps) {
            const double time = std::max(app.duration.value_or(base), 0.0);
            const double contribution = share * time;
            if (contribution <= 0)
                continue;
            const QString key = app.bundleId ? *app.bundleId : app.name;
            const double previous = table.contains(key) ? table.value(key).duration : 0;
            table.insert(key, { app.name, app.bundleId, previous + contribution });
        }
    }
    std::vector<NotchFocusActivityItem> items(table.begin(), table.end());
    std::stable_sort(items.begin(), items.end(), [](const NotchFocusActivityItem& a, const NotchFocusActivityItem& b) {
        if (a.duration != b.duration)
            return a.duration > b.duration;
        const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    if (limit > 0 && items.size() > std::size_t(limit))
        items.resize(std::size_t(limit));
    if (limit <= 0)
        items.clear();
    review.activities = std::move(items);
    return review;
}

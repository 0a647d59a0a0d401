#include "ui/today/ActivityEventDetailProjection.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

ActivityEventDetailProjection::ActivityEventDetailProjection(const ActivityEvent& event)
{
    totalDuration = std::max(static_cast<double>(event.startAt.msecsTo(event.endAt)) / 1000.0, 1.0);
    std::vector<ActivityEventApp> entries = event.apps;
    if (entries.empty())
        entries.push_back(ActivityEventApp { event.appName, std::nullopt, event.durationText, totalDuration });

    double known = 0;
    for (const ActivityEventApp& entry : entries) {
        if (entry.duration && std::isfinite(*entry.duration) && *entry.duration > 0)
            known += *entry.duration;
    }
    for (const ActivityEventApp& entry : entries) {
        App app { entry, entry.duration, std::nullopt };
        if (known > 0) {
            const double own = entry.duration && std::isfinite(*entry.duration) ? std::max(*entry.duration, 0.0) : 0.0;
            app.share = own / known;
        } else if (entries.size() == 1) {
            app.share = 1.0;
        }
        apps.push_back(std::move(app));
    }

    QCollator collator { QLocale(QLocale::Chinese, QLocale::China) };
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const App& a, const App& b) {
        const double da = a.duration.value_or(-1);
        const double db = b.duration.value_or(-1);
        if (da != db)
            return da > db;
        return collator.compare(a.activity.name, b.activity.name) < 0;
    });

    activeDuration = (known > 0 && known < totalDuration) ? known : totalDuration;
    unrecordedDuration = std::max(totalDuration - activeDuration, 0.0);
}

QString ActivityEventDetailProjection::durationText(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("—");
    const double whole = std::max(std::round(seconds), 0.0);
    if (whole < 60)
        return QStringLiteral("%1s").arg(static_cast<long long>(whole));
    const auto minutes = std::max<long long>(static_cast<long long>(std::round(whole / 60.0)), 1);
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString ActivityEventDetailProjection::shareText(const std::optional<double>& share)
{
    if (!share || !std::isfinite(*share))
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(static_cast<long long>(std::round(*share * 100)));
}

QString ActivityEventDetailProjection::durationLabel(const App& app)
{
    if (app.activity.durationText)
        return *app.activity.durationText;
    if (app.duration)
        return durationText(*app.duration);
    return QStringLiteral("—");
}

QString ActivityEventDetailProjection::fallbackLetter(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

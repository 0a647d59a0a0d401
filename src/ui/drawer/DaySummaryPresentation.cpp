#include "ui/drawer/DaySummaryPresentation.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace DaySummaryPresentation {

QString durationText(double seconds)
{
    const double minutes = std::trunc(seconds / 60.0);
    const long long m = std::isfinite(minutes) && minutes > 0 ? static_cast<long long>(minutes) : 0;
    if (m < 60)
        return QString::number(m) + QLatin1Char('m');
    const long long h = m / 60;
    const long long r = m % 60;
    if (r == 0)
        return QString::number(h) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(h).arg(r);
}

QString evidenceEmptyText(const DaySummaryProjection& projection)
{
    if (projection.tooShortEvents > 0)
        return QStringLiteral("这一天的 %1 条活动都短于 5 秒，不计入时间").arg(QLocale(QLocale::Chinese).toString(qlonglong(projection.tooShortEvents)));
    return QStringLiteral("等待活动证据");
}

QString pendingSummary(const DaySummaryProjection& projection)
{
    if (projection.pendingCount < 1)
        return QStringLiteral("没有待确认时间块");
    return durationText(projection.pendingSeconds) + QStringLiteral(" 待确认 · ")
        + QString::number(projection.pendingCount) + QStringLiteral(" 段");
}

long long percent(double seconds, double total)
{
    return std::llround(seconds / std::max(total, 1.0) * 100.0);
}

namespace {

double sumOf(const std::vector<DaySummaryProjection::Item>& items)
{
    double sum = 0;
    for (const auto& item : items)
        sum += item.seconds;
    return sum;
}

} // namespace

double distributionTotal(const DaySummaryProjection& projection)
{
    return sumOf(projection.projects);
}

double evidenceTotal(const DaySummaryProjection& projection)
{
    return sumOf(projection.evidence);
}

QString legendAccessibilityLabel(const DaySummaryProjection::Item& item, double total)
{
    // One pass over the pattern: a "%1" inside a title is not a place for the next value.
    return QStringLiteral("%1 %2% %3").arg(item.title, QString::number(percent(item.seconds, total)), durationText(item.seconds));
}

double evidenceBarWidth(double availableWidth, double seconds, double total)
{
    return availableWidth * std::min(1.0, seconds / std::max(total, 1.0));
}

std::vector<std::pair<double, double>> ringArcs(const std::vector<DaySummaryProjection::Item>& items)
{
    const double total = std::max(1.0, sumOf(items));
    std::vector<std::pair<double, double>> arcs;
    arcs.reserve(items.size());
    double before = 0;
    for (const auto& item : items) {
        const double start = before / total;
        before += item.seconds;
        arcs.emplace_back(start, before / total);
    }
    return arcs;
}

} // namespace DaySummaryPresentation

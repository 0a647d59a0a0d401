#include "ui/thoughts/ThoughtsDatePresentation.h"

#include "core/planning/ThoughtDayKey.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ThoughtsDatePresentation {

std::optional<QDateTime> date(const QString& localDateKey, const Calendar& calendar)
{
    return ThoughtDayKey::date(localDateKey, calendar);
}

QString title(const QString& localDateKey)
{
    const QStringList pieces = localDateKey.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return localDateKey;
    bool ok = false;
    int month = pieces[1].toInt(&ok, 10);
    if (!ok)
        month = 0;
    int day = pieces[2].toInt(&ok, 10);
    if (!ok)
        day = 0;
    return QString::number(month) + QStringLiteral(" 月 ") + QString::number(day) + QStringLiteral(" 日");
}

QString weekdayTitle(const QDateTime& date, const Calendar& calendar)
{
    static const char* names[] = { "周日", "周一", "周二", "周三", "周四", "周五", "周六" };
    const int weekday = std::clamp(calendar.weekday(date), 1, 7);
    return QString::fromUtf8(names[weekday - 1]);
}

} // namespace ThoughtsDatePresentation

namespace ThoughtsPanelPresentation {

QString iconName(ThoughtSourceKind kind)
{
    switch (kind) {
    case ThoughtSourceKind::morning:
        return QStringLiteral("sunrise");
    case ThoughtSourceKind::timeBlock:
        return QStringLiteral("note.text");
    case ThoughtSourceKind::todo:
        return QStringLiteral("checklist");
    }
    return QStringLiteral("note.text");
}

QString sourceSummary(const ThoughtDay& day)
{
    std::vector<ThoughtSourceKind> seen;
    QStringList labels;
    for (const auto& item : day.items) {
        if (std::find(seen.begin(), seen.end(), item.kind) != seen.end())
            continue;
        seen.push_back(item.kind);
        switch (item.kind) {
        case ThoughtSourceKind::morning:
            labels << QStringLiteral("早上清空思绪");
            break;
        case ThoughtSourceKind::timeBlock:
            labels << QStringLiteral("时间块随手记");
            break;
        case ThoughtSourceKind::todo:
            labels << QStringLiteral("Todo");
            break;
        }
    }
    return labels.join(QStringLiteral("、"));
}

QString countText(std::size_t count)
{
    return QString::number(static_cast<qulonglong>(count)) + QStringLiteral(" 条");
}

} // namespace ThoughtsPanelPresentation

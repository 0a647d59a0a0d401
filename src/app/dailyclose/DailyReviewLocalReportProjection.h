#pragma once

#include "core/ActivityEvent.h"
#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/summary/DaySummaryProjection.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

// The offline facts of the reviewed calendar day (midnight to midnight): an overview
// sentence, tracked time, active range, longest blocks and time per project. Blocks are cut
// to the day and to `now`; skipped blocks do not count.
struct DailyReviewLocalReportProjection {
    struct BlockItem {
        QUuid id;
        QString title;
        double seconds = 0;
        friend bool operator==(const BlockItem&, const BlockItem&) = default;
    };

    QString overview;
    double recordedSeconds = 0;
    std::optional<QString> activeRangeText;
    std::vector<BlockItem> blocks; // longest first, at most blockLimit
    std::vector<DaySummaryProjection::Item> projects;

    static constexpr std::size_t blockLimit = 5;

    static DailyReviewLocalReportProjection make(const std::vector<TimeBlock>& blocks,
        const std::vector<ActivityEvent>& activityEvents, const std::vector<Theme>& themes, const QDateTime& reviewDate,
        const QDateTime& now, const Calendar& calendar);

    // Whole minutes: "59分钟", "1小时", "1小时1分钟".
    static QString durationText(double seconds);
    // "3月7日".
    static QString dayText(const QDateTime& date, const Calendar& calendar);
    // Seconds covered by the union of the pairs; touching pairs join.
    static double unionDuration(std::vector<std::pair<QDateTime, QDateTime>> intervals);

    friend bool operator==(const DailyReviewLocalReportProjection&, const DailyReviewLocalReportProjection&) = default;
};

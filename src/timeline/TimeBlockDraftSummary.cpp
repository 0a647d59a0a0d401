#include "timeline/TimeBlockDraftSummary.h"

#include "core/ZedeRiviDayBoundary.h"
#include "timeline/BlockEvidence.h"
#include "timeline/ClassifiedEvent.h"

#include <algorithm>
#include <array>

namespace TimeBlockDraftGenerator {

QString dateTitle(const QDateTime& date, const Calendar& calendar)
{
    static const std::array<QString, 7> weekdays { QStringLiteral("周日"), QStringLiteral("周一"),
        QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"),
        QStringLiteral("周六") };
    // "M月d日" from the local fields: building an ICU formatter cost more than the rest
    // of a small day's summary.
    const Calendar::Fields local = calendar.fields(date);
    const int index = std::clamp(local.weekday - 1, 0, 6);
    return QStringLiteral("今天 · ") + QString::number(local.month) + QStringLiteral("月") + QString::number(local.day)
        + QStringLiteral("日 · ") + weekdays[static_cast<size_t>(index)];
}

TodaySummary summary(const std::vector<TimeBlock>& blocks, const QDateTime& now, const Calendar& calendar)
{
    TodaySummary result;
    // The 03:00 day of `now`: before 03:00 it is named by the evening's date.
    result.dateTitle = dateTitle(ZedeRiviDayBoundary::identifier(now, calendar), calendar);

    const auto recording = std::find_if(
        blocks.rbegin(), blocks.rend(), [](const TimeBlock& b) { return b.state == TimeBlockState::recording; });
    result.currentFocus = recording == blocks.rend()
        ? QStringLiteral("未开始 · 0m")
        : recording->title + QStringLiteral(" · ")
            + durationText(std::max(secondsBetween(recording->startAt, now), 1.0));

    result.pendingCount = std::count_if(blocks.begin(), blocks.end(), [](const TimeBlock& b) {
        return b.state == TimeBlockState::needsConfirmation || b.state == TimeBlockState::idle
            || b.state == TimeBlockState::mergeSuggested;
    });

    double entertainment = 0;
    bool switched = false;
    for (const TimeBlock& b : blocks) {
        if (b.label == TimeBlockLabel::entertainment)
            entertainment += std::max(secondsBetween(b.startAt, b.endAt.value_or(now)), 1.0);
        switched = switched || std::any_of(b.evidence.begin(), b.evidence.end(), [](const Evidence& e) {
            return e.kind == EvidenceKind::switchFrequency;
        });
    }
    result.entertainmentDelta = entertainment > 0 ? durationText(entertainment) : QStringLiteral("0m");
    result.insight = switched ? QStringLiteral("已有真实切换记录") : QStringLiteral("来自本机实时记录");
    return result;
}

} // namespace TimeBlockDraftGenerator

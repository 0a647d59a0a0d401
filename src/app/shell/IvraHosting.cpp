#include "app/shell/IvraHosting.h"

namespace IvraHosting {

IvraSurfaceContext surfaceContext(const Situation& s)
{
    using Kind = IvraSurfaceContext::Kind;
    switch (s.section) {
    case ShellSection::zedeRivi:
        return { Kind::zedeRivi, s.displayedDayKey, false };
    case ShellSection::dayPlan:
        return { Kind::dayPlan, {}, false };
    case ShellSection::weeklyFeedback:
    case ShellSection::weekPlan:
        return { Kind::weekPlan, s.weekPlanWeekKey, s.weekPlanIsFeedback };
    case ShellSection::project:
        return { Kind::project, {}, false };
    case ShellSection::insights:
    case ShellSection::direction:
        return { Kind::unsupported, {}, false };
    case ShellSection::focus:
        return { Kind::focus, {}, false };
    case ShellSection::dailyShutdown:
        if (s.dailyHandoffComposing && s.dailyHandoffDraftDayKey)
            return { Kind::dailyReview, *s.dailyHandoffDraftDayKey, false };
        return { Kind::dayPlan, {}, false };
    case ShellSection::records:
        return { Kind::records, {}, false };
    case ShellSection::settings:
        return { Kind::settings, {}, false };
    }
    return {};
}

std::vector<IvraRuntimeEvent> synchronization(const Situation& s)
{
    std::vector<IvraRuntimeEvent> events;
    events.push_back({ IvraRuntimeEvent::SurfaceChanged { surfaceContext(s) } });
    events.push_back({ IvraRuntimeEvent::PendingReviewSnapshot { s.displayedDayKey, s.pendingReviewCount } });
    if (s.dailyHandoffDraftDayKey) {
        events.push_back({ IvraRuntimeEvent::DailyReviewAvailability {
            *s.dailyHandoffDraftDayKey, s.dailyHandoffComposing && !s.dailyHandoffReportReady } });
    }
    events.push_back({ IvraRuntimeEvent::WeeklyFeedbackAvailability {
        s.weekPlanWeekKey, s.weekPlanIsFeedback && !s.weeklyFeedbackReportReady } });
    return events;
}

bool isLateHours(int hour)
{
    return hour >= 18 || hour < 3;
}

bool announcesReportReady(bool wasLoading, bool isReady, bool hasReport, bool hasErrorCategory, bool hasDraft)
{
    return wasLoading && isReady && hasReport && !hasErrorCategory && hasDraft;
}

} // namespace IvraHosting

#include "ui/drawer/DetailDrawerStoreActions.h"

#include "app/store/AppStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "ui/drawer/DetailDrawerPresentation.h"

#include <algorithm>
#include <exception>

namespace DetailDrawerStoreActions {

std::optional<DailyReview> savedReviewForReviewDate(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    const auto reviewDate = DetailDrawerPresentation::dailyHandoffReviewDate(store.todayFlow().date, now, calendar);
    if (!reviewDate)
        return std::nullopt;
    const QString key = ActionFeedbackCalendar::dayKey(*reviewDate, calendar);
    for (const auto* review : { &store.currentDailyReview(), &store.selectedDateDailyReview() }) {
        if (*review && (*review)->localDateKey == key)
            return **review;
    }
    return std::nullopt;
}

bool hasDailyHandoffReviewForDisplayedDay(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return savedReviewForReviewDate(store, now, calendar).has_value();
}

void beginDailyHandoff(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    if (!DetailDrawerPresentation::dailyHandoffReviewDate(store.todayFlow().date, now, calendar))
        return;
    store.setDailyHandoffRoute(DailyHandoffRoute::composing);
    store.setSelectedSection(ShellSection::dailyShutdown);
}

void showDailyHandoffReceipt(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    const auto review = savedReviewForReviewDate(store, now, calendar);
    if (!review)
        return;
    store.setCurrentDailyReview(*review);
    store.setDailyHandoffDraft(std::nullopt);
    store.setDailyHandoffRoute(DailyHandoffRoute::savedReceipt);
    store.setSelectedSection(ShellSection::dailyShutdown);
}

bool isDailyHandoffReturnCollapsed(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    if (!calendar.isSameDay(store.todayFlow().date, now))
        return false;
    const auto& previous = store.previousDailyReview();
    if (!previous || previous->localDateKey != ActionFeedbackCalendar::dayKey(calendar.addingDays(-1, now), calendar))
        return false;
    const auto& session = store.dailyHandoffReturnSessionState();
    const QString todayKey = ActionFeedbackCalendar::dayKey(now, calendar);
    if (session && session->reviewID == previous->id && session->targetDateKey == todayKey)
        return !session->expanded;
    return false;
}

void reopenDailyHandoffReturn(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    if (!isDailyHandoffReturnCollapsed(store, now, calendar))
        return;
    store.setDailyHandoffReturnSessionState(
        DailyHandoffReturnSessionState { store.previousDailyReview()->id, ActionFeedbackCalendar::dayKey(now, calendar), true });
}

void focusSavedReviewSources(AppStore& store, const DailyReview& review)
{
    const auto& blocks = store.todayFlow().blocks;
    for (const QUuid& id : review.evidenceBlockIDs) {
        const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const TimeBlock& b) { return b.id == id; });
        if (block == blocks.end() || block->state == TimeBlockState::skipped)
            continue;
        store.setSelectedSection(ShellSection::zedeRivi);
        store.clearZedeRiviSelection();
        store.setPrimaryTimeBlockSelection(id);
        store.evidenceProjectionClock().advance();
        return;
    }
}

} // namespace DetailDrawerStoreActions

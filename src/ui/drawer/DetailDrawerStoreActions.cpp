#include "ui/drawer/DetailDrawerStoreActions.h"

#include "app/dailyclose/DailyCloseStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "ui/drawer/DetailDrawerPresentation.h"

#include <algorithm>
#include <exception>

namespace DetailDrawerStoreActions {

std::optional<DailyReview> savedReviewForReviewDate(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.savedReviewForReviewDate(now, calendar);
}

bool hasDailyHandoffReviewForDisplayedDay(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.hasDailyHandoffReviewForDisplayedDay(now, calendar);
}

void beginDailyHandoff(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.beginDailyHandoff(now, calendar);
}

void showDailyHandoffReceipt(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.showDailyHandoffReceipt(now, calendar);
}

bool isDailyHandoffReturnCollapsed(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.dailyHandoffReturnPresentation(now, calendar) == DailyCloseStore::DailyHandoffReturnPresentation::collapsed;
}

void reopenDailyHandoffReturn(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.reopenDailyHandoffReturn(now, calendar);
}

void focusSavedReviewSources(DailyCloseStore& store, const DailyReview& review)
{
    store.focusSavedReviewSources(review);
}

} // namespace DetailDrawerStoreActions

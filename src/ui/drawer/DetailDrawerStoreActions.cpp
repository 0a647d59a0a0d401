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
    return store.savedReviewForReviewDate(now, calendar);
}

bool hasDailyHandoffReviewForDisplayedDay(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.hasDailyHandoffReviewForDisplayedDay(now, calendar);
}

void beginDailyHandoff(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.beginDailyHandoff(now, calendar);
}

void showDailyHandoffReceipt(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.showDailyHandoffReceipt(now, calendar);
}

bool isDailyHandoffReturnCollapsed(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.dailyHandoffReturnPresentation(now, calendar) == AppStore::DailyHandoffReturnPresentation::collapsed;
}

void reopenDailyHandoffReturn(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.reopenDailyHandoffReturn(now, calendar);
}

void focusSavedReviewSources(AppStore& store, const DailyReview& review)
{
    store.focusSavedReviewSources(review);
}

} // namespace DetailDrawerStoreActions

#include "ui/drawer/DetailDrawerStoreActions.h"

#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "ui/drawer/DetailDrawerPresentation.h"

#include <algorithm>
#include <exception>

namespace DetailDrawerStoreActions {

std::optional<DailyReview> savedReviewForReviewDate(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.dailyClose().savedReviewForReviewDate(now, calendar);
}

bool hasDailyHandoffReviewForDisplayedDay(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.dailyClose().hasDailyHandoffReviewForDisplayedDay(now, calendar);
}

void beginDailyHandoff(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.dailyClose().beginDailyHandoff(now, calendar);
}

void showDailyHandoffReceipt(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.dailyClose().showDailyHandoffReceipt(now, calendar);
}

bool isDailyHandoffReturnCollapsed(const AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    return store.dailyClose().dailyHandoffReturnPresentation(now, calendar) == DailyCloseStore::DailyHandoffReturnPresentation::collapsed;
}

void reopenDailyHandoffReturn(AppStore& store, const QDateTime& now, const Calendar& calendar)
{
    store.dailyClose().reopenDailyHandoffReturn(now, calendar);
}

void focusSavedReviewSources(AppStore& store, const DailyReview& review)
{
    store.dailyClose().focusSavedReviewSources(review);
}

} // namespace DetailDrawerStoreActions

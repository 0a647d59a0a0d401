#pragma once

#include "core/Calendar.h"
#include "core/planning/DailyReview.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class DailyCloseStore;

// The store operations the drawer's actions call, written over the store's published state
// and setters where the store has no operation of its own yet. Each takes the moment and the
// calendar it acts at.
namespace DetailDrawerStoreActions {

// The saved close of the review date among the current review and the shown day's one.
std::optional<DailyReview> savedReviewForReviewDate(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
bool hasDailyHandoffReviewForDisplayedDay(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
// Opens the daily close for the review date.
void beginDailyHandoff(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
// Shows the saved close of the review date.
void showDailyHandoffReceipt(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
// Yesterday's return card for today, when it is collapsed: expands it again.
bool isDailyHandoffReturnCollapsed(const DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
void reopenDailyHandoffReturn(DailyCloseStore& store, const QDateTime& now, const Calendar& calendar);
// Selects the first of the close's evidence blocks that the shown day holds and that is not skipped.
void focusSavedReviewSources(DailyCloseStore& store, const DailyReview& review);

} // namespace DetailDrawerStoreActions

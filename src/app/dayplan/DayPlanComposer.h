#pragma once

#include "app/store/GlobalCaptureRequest.h"
#include "core/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class DayPlanStore;

// Where a composer's draft goes: the page's own day, or a day of the nearby lens.
struct DayPlanComposerTarget {
    enum class Source { selectedDay, nearby };
    Source source = Source::selectedDay;
    QDateTime planDate; // a start of day
    friend bool operator==(const DayPlanComposerTarget&, const DayPlanComposerTarget&) = default;
};

struct DayPlanComposerPresentation {
    bool isPresented = false;
    DayPlanComposerState draft;
    std::optional<DayPlanComposerTarget> target;
    friend bool operator==(const DayPlanComposerPresentation&, const DayPlanComposerPresentation&) = default;
};

// The two ways a composer's draft reaches the store. Both trim the title themselves and
// answer the saved todo's identifier, or none when nothing was saved.
namespace DayPlanComposerMutation {

// A new todo placed by its destination, or an edit that first moves the todo between
// the core slot and the queue, then sets title and project.
std::optional<QUuid> persistedTodoID(const DayPlanComposerState& draft, DayPlanStore& store,
    const std::optional<QDateTime>& planDate, const QDateTime& now, const Calendar& calendar);
// Title, note and project of a todo still addressed to the plan day; never moves it.
std::optional<QUuid> persistNearbyEdit(const DayPlanComposerState& draft, const QString& note,
    DayPlanStore& store, const QDateTime& planDate, const QDateTime& now, const Calendar& calendar);

} // namespace DayPlanComposerMutation

#pragma once

#include <QDateTime>
#include <QUuid>

// What the day plan page does once it shows the requested day.
struct DayPlanNavigationTarget {
    enum class Kind { todo, date, morningThought };

    Kind kind = Kind::date;
    QUuid todoID; // only for `todo`

    static DayPlanNavigationTarget todo(const QUuid& id) { return { Kind::todo, id }; }
    static DayPlanNavigationTarget date() { return { Kind::date, {} }; }
    static DayPlanNavigationTarget morningThought() { return { Kind::morningThought, {} }; }

    friend bool operator==(const DayPlanNavigationTarget&, const DayPlanNavigationTarget&) = default;
};

// A request to show a day on the day plan page and then act there; consumed by `id`.
struct DayPlanNavigationRequest {
    QUuid id;
    QDateTime date; // any instant of the day
    DayPlanNavigationTarget target;

    friend bool operator==(const DayPlanNavigationRequest&, const DayPlanNavigationRequest&) = default;
};

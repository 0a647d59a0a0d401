#pragma once

#include "app/calendar/DayPlanCalendarModel.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class StoreContext;
class QVBoxLayout;

// Today's timed events of the calendars the user connected, or why there are none. It
// refreshes when shown and when the application becomes active.
class DayPlanCalendarPanel : public QWidget {
    Q_OBJECT
public:
    // The key under which the chosen files and folders are kept (strings).
    static constexpr const char* sourcesKey = "pallamo.dayPlan.calendarSources";

    // With no model, one over the user's chosen iCalendar sources.
    DayPlanCalendarPanel(StoreContext& store, const QDateTime& selectedDate,
        DayPlanCalendarModel* model = nullptr, QWidget* parent = nullptr);

    DayPlanCalendarModel& model() const { return *m_model; }
    // Builds the model over the user's chosen sources; `choose` asks for files or folders.
    static DayPlanCalendarModel* makeModel(StoreContext& store, QWidget* anchor, QObject* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    StoreContext& m_store;
    QDateTime m_selectedDate;
    DayPlanCalendarModel* m_model = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};

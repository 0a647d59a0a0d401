#pragma once

#include "app/todos/TodoPanelsPresentation.h"

#include <QWidget>

#include <set>

class DayPlanStore;
class TimelineStore;
class ShellButton;
class TodoEditorSheetFrame;
class ThemeProjectPicker;
class QAbstractButton;

// Creates, edits or ends a habit: title, note, project and a daily or weekday schedule.
// It closes only once the store holds the change; a refused write keeps what was typed.
class HabitEditorSheet : public QWidget {
    Q_OBJECT
public:
    HabitEditorSheet(DayPlanStore& dayPlan, TimelineStore& timeline, TodoPanelsPresentation::HabitEditorTarget target, QWidget* parent = nullptr);

    const TodoPanelsPresentation::HabitEditorTarget& target() const { return m_target; }
    bool canSave() const;
    bool save();
    // Shows the in-window confirmation; its destructive button ends the habit after today.
    void confirmEnding();
    bool endHabit();

    void setUsesSelectedWeekdays(bool uses);
    bool usesSelectedWeekdays() const { return m_usesSelectedWeekdays; }
    const std::set<int>& weekdays() const { return m_weekdays; }
    void setWeekday(int weekday, bool chosen);

    TodoEditorSheetFrame* frame() const { return m_frame; }
    ThemeProjectPicker* projectPicker() const { return m_project; }
    QAbstractButton* weekdayButton(int weekday) const;

private:
    void refresh();
    void close();

    DayPlanStore& m_dayPlan;
    TimelineStore& m_timeline; // the projects its picker offers; its context gives the clock
    TodoPanelsPresentation::HabitEditorTarget m_target;
    TodoEditorSheetFrame* m_frame = nullptr;
    ThemeProjectPicker* m_project = nullptr;
    QAbstractButton* m_daily = nullptr;
    QAbstractButton* m_byWeekday = nullptr;
    QWidget* m_weekdayRow = nullptr;
    std::vector<QAbstractButton*> m_weekdayButtons;
    bool m_usesSelectedWeekdays = false;
    std::set<int> m_weekdays;
};

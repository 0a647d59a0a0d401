#pragma once

#include "core/planning/ActionTodo.h"

#include <QWidget>

class DayPlanStore;
class TimelineStore;
class ShellButton;
class QLineEdit;
class QLabel;
class ProjectMenu;
class RecurrenceMenu;
class TodoNoteField;
class OccurrenceMarkersRow;

// Edits one todo as it was when opened: title, note, project and, for a day todo, its
// repetition. A recurring todo shows its latest occurrences and saves for today only or
// from today on. The sheet closes only once the store holds what was saved.
class TodoEditSheet : public QWidget {
    Q_OBJECT
public:
    TodoEditSheet(ActionTodo todo, DayPlanStore& dayPlan, TimelineStore& timeline, QWidget* parent = nullptr);

    bool isRecurring() const { return m_todo.recurrence.has_value(); }
    // Writes the edit (and, with `includeFuture`, the repetition); closes when all was taken.
    bool save(bool includeFuture);
    void endRecurrence();

    QLineEdit* titleField() const { return m_title; }
    TodoNoteField* noteField() const { return m_note; }
    ProjectMenu* projectMenu() const { return m_project; }
    RecurrenceMenu* recurrenceMenu() const { return m_recurrence; }
    OccurrenceMarkersRow* markers() const { return m_markers; }
    ShellButton* saveButton() const { return m_save; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshHistory();
    void close();

    ActionTodo m_todo;
    DayPlanStore& m_dayPlan;
    TimelineStore& m_timeline; // the projects its picker offers; its context gives the clock
    QLineEdit* m_title = nullptr;
    TodoNoteField* m_note = nullptr;
    ProjectMenu* m_project = nullptr;
    RecurrenceMenu* m_recurrence = nullptr;
    OccurrenceMarkersRow* m_markers = nullptr;
    QLabel* m_noHistory = nullptr;
    ShellButton* m_save = nullptr;
};

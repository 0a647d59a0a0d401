#pragma once

#include "app/todos/TodoPanelsPresentation.h"

#include <QWidget>

class DayPlanStore;
class TimelineStore;
class BacklogBucketButton;
class ThemeProjectPicker;
class TodoEditorSheetFrame;

// Writes a new later-list entry or edits one: title, note, project and bucket. It closes
// only once the store holds the entry; a refused write keeps what was typed.
class BacklogEditorSheet : public QWidget {
    Q_OBJECT
public:
    BacklogEditorSheet(DayPlanStore& dayPlan, TimelineStore& timeline, TodoPanelsPresentation::BacklogEditorTarget target, QWidget* parent = nullptr);

    const TodoPanelsPresentation::BacklogEditorTarget& target() const { return m_target; }
    bool save();

    TodoEditorSheetFrame* frame() const { return m_frame; }
    ThemeProjectPicker* projectPicker() const { return m_project; }
    BacklogBucketButton* bucketButton() const { return m_bucket; }

private:
    void close();

    DayPlanStore& m_dayPlan;
    TimelineStore& m_timeline; // the projects its picker offers; its context gives the clock
    TodoPanelsPresentation::BacklogEditorTarget m_target;
    TodoEditorSheetFrame* m_frame = nullptr;
    ThemeProjectPicker* m_project = nullptr;
    BacklogBucketButton* m_bucket = nullptr;
};

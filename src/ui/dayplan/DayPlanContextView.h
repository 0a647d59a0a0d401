#pragma once

#include "core/planning/DayPlanContextSource.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "ui/dayplan/DayPlanSourceCard.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class GlobalRightContextView;
class QVBoxLayout;

// What the planning views are given by their host.
struct DayPlanContextInputs {
    QDateTime selectedDate;
    bool isEditable = true;
    DayPlanContextMode mode = DayPlanContextMode::dayPlan;
    std::function<std::optional<QUuid>()> draggingTodoID;
    std::function<void(const ActionTodo&)> editTodo;
    DayPlanBeginDrag beginDrag;
    // Absent: the weekly goals offer no add button.
    std::function<void(const ProjectWeeklyContext&)> openWeeklyTodoComposer;
    // The panel frame's collapse: none starts from the stored preference. Read when a frame
    // is made (first, and on a width change).
    std::optional<bool> initiallyCollapsed;
    bool showsLabelsWhenExpanded = true;
    bool persistsCollapsePreference = true;
};

// Last night's handoff with the leftovers of three days, or the week's goals with their
// todos. Rebuilt from the store on every change; remembers expanded goals and the week todos
// just taken into the plan.
class DayPlanAuxiliaryContextView : public QWidget {
    Q_OBJECT
public:
    DayPlanAuxiliaryContextView(
        AppStore& store, DayPlanContextSource source, DayPlanContextInputs inputs, QWidget* parent = nullptr);

    void setInputs(DayPlanContextInputs inputs);
    // The control named `accessibleName` (of kind `objectName`) takes the keyboard now, or once
    // the rows are drawn again with it.
    void keepKeyboardOn(const QString& objectName, const QString& accessibleName);
    void rebuild();
    bool isExpanded(const QUuid& projectID) const { return m_expanded.contains(projectID); }

private:
    void buildHandoff(QVBoxLayout* column);
    void buildWeekly(QVBoxLayout* column);
    QWidget* weeklyRow(const ActionTodo& todo, const QColor& color, QWidget* parent);
    std::vector<ActionTodo> weeklyTodos(const QUuid& projectID) const;
    void startWeeklyDrag(const ActionTodo& todo, const QColor& color);
    void scheduleRebuild();

    AppStore& m_store;
    DayPlanContextSource m_source;
    DayPlanContextInputs m_inputs;
    QSet<QUuid> m_expanded;
    QHash<QUuid, ActionTodo> m_remembered;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::optional<std::pair<QString, QString>> m_keyboardTarget;
    bool applyKeyboardTarget();
    bool m_rebuildQueued = false;
};

// The planning context beside the day plan board: a rail of sources and the chosen one.
// The chosen source is the store's `planningContextSource`.
class DayPlanContextView : public QWidget {
    Q_OBJECT
public:
    DayPlanContextView(AppStore& store, DayPlanContextInputs inputs, int width, QWidget* parent = nullptr);

    void setInputs(DayPlanContextInputs inputs);
    void setPanelWidth(int width);
    // Redraws the cards (after the page's drag state changed).
    // Hands the keyboard to a control of the weekly goals (see the auxiliary view).
    void keepKeyboardOn(const QString& objectName, const QString& accessibleName);
    void refreshCards();
    GlobalRightContextView* frame() const { return m_frame; }
    QWidget* sourceContent() const { return m_content; }

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* currentTodos(QWidget* parent);
    QWidget* overview(QWidget* parent);

    AppStore& m_store;
    DayPlanContextInputs m_inputs;
    GlobalRightContextView* m_frame = nullptr;
    QWidget* m_content = nullptr;
    QPointer<DayPlanAuxiliaryContextView> m_auxiliary;
    std::optional<DayPlanContextSource> m_builtSource;
    bool m_rebuildQueued = false;
};

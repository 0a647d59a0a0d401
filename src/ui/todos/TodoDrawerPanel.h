#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoBucket.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/Theme.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppStore;
class QScrollArea;
class QVBoxLayout;

// Today's and this week's todos: open ones with a completion and an edit button, then a
// collapsed "已处理" group whose rows reopen a todo or open its edit sheet. Redraws when the store
// publishes; every change is one store operation.
class TodoDrawerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TodoDrawerPanel(AppStore& store, QWidget* parent = nullptr);

    bool showsProcessed(ActionTodoBucket bucket) const { return m_showsProcessed[int(bucket)]; }
    void setShowsProcessed(ActionTodoBucket bucket, bool shows);
    // Opens the edit sheet of that todo (as it is now).
    void editTodo(const ActionTodo& todo);
    // Builds the rows now rather than on the next turn of the event loop.
    void rebuildNow();

private:
    void scheduleRebuild();
    QWidget* section(const QString& title, ActionTodoBucket bucket, const std::vector<ActionTodo>& open,
        const std::vector<ActionTodo>& processed, QWidget* parent);
    QWidget* openRow(const ActionTodo& todo, QWidget* parent);
    QWidget* processedRow(const ActionTodo& todo, QWidget* parent);

    AppStore& m_store;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_showsProcessed[2] { false, false };
    bool m_rebuildPending = false;
    // What the rows were built from.
    std::optional<ActionTodoProjection> m_builtProjection;
    std::vector<Theme> m_builtThemes;
};

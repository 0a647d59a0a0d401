#pragma once

#include "app/todos/TodoPanelsPresentation.h"

#include "core/Theme.h"
#include "ui/controls/OutlinedControl.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class AppStore;
class QScrollArea;

// One habit's card: colour bar, title, today's status (a button once today's occurrence
// exists), schedule and project, note and the latest occurrences. A click elsewhere on the
// card, or Space or Return while it has the focus, edits the habit.
class HabitDefinitionRow : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    HabitDefinitionRow(ActionTodoRecurrenceDefinition definition, AppStore& store, std::function<void()> edit,
        QWidget* parent = nullptr);
    const ActionTodoRecurrenceDefinition& definition() const { return m_definition; }
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ActionTodoRecurrenceDefinition m_definition;
    QColor m_barColor;
    std::function<void()> m_edit;
};

// The habits: a heading with "新建习惯", then one card per running habit, or the empty state.
class HabitPanel : public QWidget {
    Q_OBJECT
public:
    explicit HabitPanel(AppStore& store, QWidget* parent = nullptr);

    // Opens the editor sheet for `target` (one per target at a time).
    QWidget* openEditor(const TodoPanelsPresentation::HabitEditorTarget& target);
    void rebuildNow();
    // Cards are built as they come near the visible part; this many exist now.
    int builtCards() const { return m_built; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    // Each habit's state today, as its card shows it.
    QStringList todayStatuses() const;
    // Builds further cards while the built ones end less than a screen below the view.
    void buildVisibleCards();

    AppStore& m_store;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_rebuildPending = false;
    // What the cards were built from of the shown day and the clock.
    std::vector<Theme> m_builtThemes;
    QStringList m_builtStatuses;
    std::vector<ActionTodoRecurrenceDefinition> m_habits;
    class QVBoxLayout* m_cards = nullptr;
    int m_built = 0;
};

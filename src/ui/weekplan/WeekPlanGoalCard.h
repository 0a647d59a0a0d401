#pragma once

#include "ui/controls/OutlinedControl.h"

#include "core/Direction.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "ui/controls/TypedDraftHolder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStore;
class DurationInput;
class ClampedTextLabel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ShellButton;
class WeekPlanDrag;

// One direction of the week on the board: its name, drag handle and menu, the goal field, the
// time reference and the week's todos with their composer. Drafts live as long as the card.
class WeekPlanGoalCard : public QWidget, public OutlinedControl, public TypedDraftHolder {
    Q_OBJECT
public:
    struct Callbacks {
        // A drag is over this card, or it was dropped on it.
        std::function<void(const QUuid&)> entered;
        std::function<void(const QUuid&)> dropped;
        // Alt+Up (-1) or Alt+Down (+1) while focus is inside the card.
        std::function<void(const QUuid&, int)> moved;
    };

    WeekPlanGoalCard(AppStore& store, std::shared_ptr<WeekPlanDrag> drag, Callbacks callbacks, QWidget* parent = nullptr);

    // From the board on every publish; the goal draft follows only while its field is not focused.
    void present(const ProjectWeeklyContext& context, const Direction& project, bool isDropTarget);
    // The card's fill and its border: the border's outer half at a scale of 2 lies beside the card.
    void paintOutlinedShape(QPainter& painter) const override;
    void setDropTarget(bool isDropTarget);
    const QUuid& projectID() const { return m_context.projectID; }
    bool isDropTarget() const { return m_isDropTarget; }

    QLineEdit* goalField() const { return m_goal; }
    QLineEdit* todoField() const { return m_todoField; }
    // The todo typed in the open composer.
    std::optional<Draft> typedDraft() const override;
    DurationInput* durationInput() const { return m_duration; }
    ShellButton* timeReferenceOption(int index) const { return m_options.at(index); }
    ShellButton* menuButton() const { return m_menu; }
    ShellButton* addTodoButton() const { return m_addTodo; }
    ShellButton* confirmTodoButton() const { return m_confirmTodo; }
    ShellButton* cancelTodoButton() const { return m_cancelTodo; }
    QWidget* dragHandle() const { return m_handle; }
    // The week todo rows: state button, title and remove button each.
    std::vector<QWidget*> todoRows() const;
    // The controls Tab visits, in the order the card shows them; kept until the rows change.
    const std::vector<QWidget*>& tabStops();

    void performGoalSave();
    void addTodo();
    void openTodoComposer();
    void removeFromDirections();
    void confirmDelete();
    QString deleteMessage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildTodos();
    void showStoredReference();
    void setAdding(bool adding);
    QColor projectColor() const;

    AppStore& m_store;
    std::shared_ptr<WeekPlanDrag> m_drag;
    Callbacks m_callbacks;
    ProjectWeeklyContext m_context;
    Direction m_project;
    bool m_isDropTarget = false;
    bool m_shown = false;
    std::vector<ActionTodo> m_shownTodos; // the rows shown, to rebuild them only on change
    ClampedTextLabel* m_name = nullptr;
    QWidget* m_handle = nullptr;
    ShellButton* m_menu = nullptr;
    QLineEdit* m_goal = nullptr;
    std::vector<ShellButton*> m_options;
    DurationInput* m_duration = nullptr;
    QVBoxLayout* m_todoList = nullptr;
    ShellButton* m_addTodo = nullptr;
    QWidget* m_composer = nullptr;
    QLineEdit* m_todoField = nullptr;
    QLabel* m_composerCaption = nullptr;
    QWidget* m_composerDot = nullptr;
    ShellButton* m_cancelTodo = nullptr;
    ShellButton* m_confirmTodo = nullptr;
    std::optional<std::vector<QWidget*>> m_tabStops;
};

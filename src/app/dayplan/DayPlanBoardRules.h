#pragma once

#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DayPlanDestination.h"
#include "core/planning/DayPlanHandoffProjection.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>
#include <variant>
#include <vector>

// Where a drag lands on the board: the core slot or a place in the task queue, counted among
// the rows other than the dragged one.
struct DayPlanDragTarget {
    enum class Kind { core, task };
    Kind kind = Kind::task;
    int index = 0;

    static DayPlanDragTarget core() { return { Kind::core, 0 }; }
    static DayPlanDragTarget task(int index) { return { Kind::task, index }; }
    friend bool operator==(const DayPlanDragTarget&, const DayPlanDragTarget&) = default;
};

// The board's two lenses.
enum class DayPlanDisplayMode { day, nearby };
QString dayPlanDisplayModeName(DayPlanDisplayMode mode); // "当天", "近日"

// The slot a card stands in.
enum class DayPlanCardRole { core, task };

namespace DayPlanQueueInsertionTarget {
// The insertion index while a queue row is hovered; a row hovered over itself keeps its place.
int index(const QUuid& hovering, bool belowMidpoint, const std::vector<QUuid>& orderedIDs,
    const std::optional<QUuid>& draggingID);
} // namespace DayPlanQueueInsertionTarget

namespace DayPlanSelectedTaskDragTarget {
// The target of a vertical drag of a queue card measured in rows; none while it stays in its row.
std::optional<DayPlanDragTarget> target(const QUuid& dragging, double verticalTranslation, double rowStride,
    const std::vector<QUuid>& orderedIDs);
} // namespace DayPlanSelectedTaskDragTarget

namespace DayPlanBoardLayout {
inline constexpr int dayPanelWidth = 340;
inline constexpr int nearbyColumnWidth = 248;
// None in the nearby lens and on narrow boards; else 180...280.
std::optional<int> writingMarginWidth(double viewportWidth, DayPlanDisplayMode mode);
double taskDropMinimumHeight(double viewportHeight, bool hasCore, bool hasPersistenceIssue);
} // namespace DayPlanBoardLayout

// One row of the task queue: the drop placeholder or a todo. Rows are kept by their identity.
struct DayPlanQueueRow {
    std::variant<QString, ActionTodo> value;

    bool isPlaceholder() const { return std::holds_alternative<QString>(value); }
    const ActionTodo* todo() const { return std::get_if<ActionTodo>(&value); }
    // "placeholder-<index>" or "todo-<UPPER-CASE UUID>".
    QString id() const;
};

namespace DayPlanQueueRules {

inline constexpr double directDragRowStride = 80;
inline constexpr double cardMidpoint = 35;

// The rows of the queue: a placeholder opens where a system drag would land.
std::vector<DayPlanQueueRow> rows(const std::vector<ActionTodo>& taskTodos, const std::optional<QUuid>& dragging,
    const std::optional<DayPlanDragTarget>& target, bool isDirectTaskDrag);
// The target of a direct card drag; the core slot only on today's plan.
std::optional<DayPlanDragTarget> directDragTarget(
    const QUuid& dragging, double verticalTranslation, const std::vector<QUuid>& orderedIDs, bool isViewingToday);
enum class Edge { top, bottom };
// Where the insertion line of a direct drag shows on the card of `todoID`.
std::optional<Edge> directInsertionEdge(const QUuid& todoID, const std::vector<ActionTodo>& taskTodos,
    const std::optional<QUuid>& dragging, const std::optional<DayPlanDragTarget>& target, bool isDirectTaskDrag);
// The target a hovered point of the queue gives: over a card by its half, elsewhere the end.
DayPlanDragTarget hoverTarget(const std::optional<QUuid>& hoveredCard, double yInCard,
    const std::vector<ActionTodo>& taskTodos, const std::optional<QUuid>& dragging);

} // namespace DayPlanQueueRules

// What the board allows on its day.
namespace DayPlanBoardRules {
// Todo states change on today and earlier days, never on later ones.
bool canMutateTodoState(const QDateTime& selectedDate, const QDateTime& now, const Calendar& calendar);
// The todos handed over to the day by the last daily close.
std::set<QUuid> handoffIDs(const std::optional<DayPlanHandoffProjection>& projection);
// A core todo is added only on today's plan; tasks on any editable plan.
bool canAdd(DayPlanDestination destination, bool isPlanEditable, bool isViewingToday);
// The core section shows on today, or on another day that has a core todo.
bool showsCoreSection(bool isViewingToday, bool hasCore);
// The placeholder of the core slot: a system drag of another todo over it.
bool showsCorePlaceholder(const std::optional<DayPlanDragTarget>& target, const std::optional<QUuid>& dragging,
    const std::optional<QUuid>& coreID, bool isDirectTaskDrag);
// The banner's two lines.
QString issueHeadline(bool isSave);
QString issueDetail(bool isSave, const QString& dayKey);
} // namespace DayPlanBoardRules

namespace DayPlanReminderReadLayout {
inline constexpr int minimumHeight = 112;
double height(double viewportHeight);
} // namespace DayPlanReminderReadLayout

namespace DayPlanReminderEditorLayout {
inline constexpr int idealWidth = 760;
inline constexpr int minimumWidth = 440;
inline constexpr int horizontalViewportMargin = 32;
inline constexpr int editorHeight = 360;
double width(double viewportWidth);
} // namespace DayPlanReminderEditorLayout

namespace DayPlanMorningCaretRevealPolicy {
inline constexpr double verticalPadding = 12;
// The vertical origin that brings the caret into view with `padding` to spare, clamped to
// the document; none when it is already visible.
std::optional<double> targetOriginY(
    const QRectF& caretRect, const QRectF& visibleRect, const QRectF& documentBounds, double padding);
} // namespace DayPlanMorningCaretRevealPolicy

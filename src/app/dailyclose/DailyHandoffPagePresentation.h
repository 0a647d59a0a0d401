#pragma once

#include "app/dayplan/DayPlanBoardRules.h"
#include "app/online/ReportStates.h"
#include "app/online/reports/DailyHandoffReport.h"
#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyCloseDraft.h"
#include "core/planning/DailyReview.h"

#include <QPoint>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

// The columns of the handoff page for its width, all in pixels.
namespace DailyHandoffLayout {
inline constexpr int collapsedRailWidth = 52;
inline constexpr int headerHeight = 72;
inline constexpr int composerTop = 92;
int contextWidth(int pageWidth);
int railWidth(int pageWidth, bool railCollapsed);
int mainWidth(int pageWidth, bool railCollapsed);
int writingColumnWidth(int mainWidth);
int leadingGutter(int mainWidth);
int composerWidth(int mainWidth);
// The composer's top-left corner inside the page.
QPoint composerOrigin(int mainWidth);
// The source locator's size below the header: the main width less the writing column,
// the page height less the header; never negative.
QSize locatorSize(int mainWidth, int pageHeight);
} // namespace DailyHandoffLayout

// One entry of tomorrow's queue: a stored todo or a todo that exists only in the draft.
struct DailyReviewDraftItem {
    struct New {
        QUuid id;
        QString title;
        std::optional<QUuid> projectID;
        friend bool operator==(const New&, const New&) = default;
    };
    std::variant<ActionTodo, New> value;

    bool isExisting() const { return std::holds_alternative<ActionTodo>(value); }
    QUuid id() const;
    QString title() const;
    std::optional<QUuid> projectID() const;
    // The item as a todo value, for the project presentation.
    ActionTodo asTodo() const;
    friend bool operator==(const DailyReviewDraftItem&, const DailyReviewDraftItem&) = default;
};

// One row of the task section: a drop placeholder or an item.
struct DailyReviewQueueRow {
    std::variant<QString, DailyReviewDraftItem> value;
    bool isPlaceholder() const { return std::holds_alternative<QString>(value); }
    const DailyReviewDraftItem* item() const { return std::get_if<DailyReviewDraftItem>(&value); }
    // "placeholder-<index>" or "item-<UUID>".
    QString id() const;
};

namespace DailyReviewQueue {
inline constexpr double rowStride = 80;
inline constexpr double cardMidpoint = 35;
inline constexpr int coreCardHeight = 84;
inline constexpr int taskCardHeight = 70;

// Tomorrow's core: an open stored todo, or the draft's new todo under the review id.
std::optional<DailyReviewDraftItem> coreItem(const std::optional<DailyCloseDraft>& draft, const std::vector<ActionTodo>& todos);
// The further entries in order; a stored todo that is no longer open is left out.
std::vector<DailyReviewDraftItem> taskItems(const std::optional<DailyCloseDraft>& draft, const std::vector<ActionTodo>& todos);
std::vector<QUuid> ids(const std::vector<DailyReviewDraftItem>& items);
std::vector<DailyReviewQueueRow> rows(const std::vector<DailyReviewDraftItem>& items,
    const std::optional<QUuid>& dragging, const std::optional<DayPlanDragTarget>& target);
bool showsCorePlaceholder(const std::optional<DayPlanDragTarget>& target, const std::optional<QUuid>& dragging,
    const std::optional<QUuid>& coreID);
// The target of the strip under the last row: the end of the list without the dragged item.
DayPlanDragTarget trailingTarget(const std::vector<DailyReviewDraftItem>& items, const std::optional<QUuid>& dragging);
// A new core todo becomes the first task under `newID`; one draft change. None when the
// draft's core is not a new todo.
std::optional<DailyCloseDraft> demotingNewCore(const DailyCloseDraft& draft, const QUuid& newID);
// A draft-only item leaves the queue (and the core, when it is the new core); one change.
DailyCloseDraft removingNewItem(const DailyCloseDraft& draft, const QUuid& itemID);
} // namespace DailyReviewQueue

// Renames a draft-only item of tomorrow's queue inside a draft.
namespace DailyReviewDraftTodoEditor {
// Trims the title; false (and the draft untouched) when blank, for a stored todo's entry or
// an unknown id.
bool update(DailyCloseDraft& draft, const QUuid& itemID, const QString& title, const std::optional<QUuid>& projectID);
} // namespace DailyReviewDraftTodoEditor

// The labels of the blocks a report statement rests on.
namespace DailyHandoffReportSourcePresentation {
struct SourceList {
    enum class Kind { empty, single, grouped };
    Kind kind = Kind::empty;
    QString text; // single: the line; grouped: the summary
    std::vector<QString> labels;
    bool isExpanded = false;
    friend bool operator==(const SourceList&, const SourceList&) = default;
};
std::vector<QString> blockLabels(const std::vector<QUuid>& sourceBlockIDs, const std::vector<TimeBlock>& blocks,
    const QDateTime& reviewedDate, const QDateTime& now, const Calendar& calendar);
SourceList sourceList(const std::vector<QString>& labels, bool isExpanded);
} // namespace DailyHandoffReportSourcePresentation

// The words of the online report's three components.
namespace DailyHandoffAIReportPresentation {
QString title(DailyHandoffReportComponent component);
bool hasContent(DailyHandoffReportComponent component, const std::optional<DailyHandoffReport>& report);
std::optional<QString> statusText(DailyHandoffReportComponent component, const ReportComponentState& state, bool hasContent);
bool isRetryEnabled(ReportComponentPhase phase);
// The block shows unless there is no report and nothing was asked.
bool showsBlock(const std::optional<DailyHandoffReport>& report, ReportPhase phase);
} // namespace DailyHandoffAIReportPresentation

// The review day's todos of the day report.
namespace DailyReviewTodoReport {
std::optional<QString> reviewedTodoKey(const std::optional<DailyCloseDraft>& draft, const std::optional<DailyReview>& review);
// Day todos of the key, not dropped and not habits, oldest first (ties by id text).
std::vector<ActionTodo> reviewedTodos(const std::vector<ActionTodo>& todos, const std::optional<QString>& key);
// "完成 2 · 未完成 3".
QString countLine(const std::vector<ActionTodo>& todos);
} // namespace DailyReviewTodoReport

// What the save bar shows.
namespace DailyHandoffSaveBar {
bool isEnabled(bool allowsCompletion, const std::optional<DailyCloseDraft>& draft);
// The warning line: a failed write, or a completion refused while the button was enabled
// (the draft's core was completed elsewhere) until the draft or the persistence state moves.
bool showsWarning(bool persistenceSaveFailed, bool completionRefused);
inline const QString warningText = QStringLiteral("这次保存没有完成");
} // namespace DailyHandoffSaveBar

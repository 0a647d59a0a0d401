#include "app/dailyclose/DailyHandoffPagePresentation.h"

#include "app/today/TimeBlockPresentation.h"
#include "core/Json.h"
#include "app/online/reports/ReportBlockOrder.h"
#include "app/online/reports/ReportFields.h"

#include <algorithm>
#include <QHash>

// --- layout ---

int DailyHandoffLayout::contextWidth(int pageWidth) { return pageWidth < 1120 ? 356 : 392; }

int DailyHandoffLayout::railWidth(int pageWidth, bool railCollapsed)
{
    return railCollapsed ? collapsedRailWidth : contextWidth(pageWidth);
}

int DailyHandoffLayout::mainWidth(int pageWidth, bool railCollapsed)
{
    return pageWidth - railWidth(pageWidth, railCollapsed);
}

int DailyHandoffLayout::writingColumnWidth(int mainWidth) { return mainWidth < 840 ? 390 : 430; }

int DailyHandoffLayout::leadingGutter(int mainWidth)
{
    return std::clamp(int(mainWidth * 0.11), 60, 200);
}

int DailyHandoffLayout::composerWidth(int mainWidth) { return std::clamp(mainWidth - 48, 420, 640); }

QPoint DailyHandoffLayout::composerOrigin(int mainWidth)
{
    return { std::max((mainWidth - composerWidth(mainWidth)) / 2, 24), composerTop };
}

QSize DailyHandoffLayout::locatorSize(int mainWidth, int pageHeight)
{
    return { std::max(0, mainWidth - writingColumnWidth(mainWidth)), std::max(0, pageHeight - headerHeight) };
}

// --- queue items ---

QUuid DailyReviewDraftItem::id() const
{
    return isExisting() ? std::get<ActionTodo>(value).id : std::get<New>(value).id;
}

QString DailyReviewDraftItem::title() const
{
    return isExisting() ? std::get<ActionTodo>(value).title : std::get<New>(value).title;
}

std::optional<QUuid> DailyReviewDraftItem::projectID() const
{
    return isExisting() ? std::get<ActionTodo>(value).projectID : std::get<New>(value).projectID;
}

ActionTodo DailyReviewDraftItem::asTodo() const
{
    if (isExisting())
        return std::get<ActionTodo>(value);
    ActionTodo todo;
    todo.id = id();
    todo.title = title();
    todo.projectID = projectID();
    todo.address.key = QStringLiteral("2000-01-01");
    return todo;
}

QString DailyReviewQueueRow::id() const
{
    if (const auto* key = std::get_if<QString>(&value))
        return *key;
    return QStringLiteral("item-") + Json::uuidText(item()->id());
}

namespace {

std::optional<ActionTodo> openTodo(const std::vector<ActionTodo>& todos, const QUuid& id)
{
    const auto found = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    if (found == todos.end() || found->state != ActionTodoState::open)
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<DailyReviewDraftItem> DailyReviewQueue::coreItem(
    const std::optional<DailyCloseDraft>& draft, const std::vector<ActionTodo>& todos)
{
    if (!draft || !draft->tomorrowDecision)
        return std::nullopt;
    const auto& decision = *draft->tomorrowDecision;
    switch (decision.kind) {
    case DailyCloseTomorrowDecision::Kind::todo:
        if (auto todo = openTodo(todos, decision.todoID))
            return DailyReviewDraftItem { std::move(*todo) };
        return std::nullopt;
    case DailyCloseTomorrowDecision::Kind::newTodo:
        return DailyReviewDraftItem { DailyReviewDraftItem::New { draft->reviewID, decision.title, decision.projectID } };
    case DailyCloseTomorrowDecision::Kind::none:
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<DailyReviewDraftItem> DailyReviewQueue::taskItems(
    const std::optional<DailyCloseDraft>& draft, const std::vector<ActionTodo>& todos)
{
    std::vector<DailyReviewDraftItem> items;
    if (!draft)
        return items;
    for (const auto& entry : draft->additionalTodos) {
        if (entry.kind == DailyCloseExtraTodo::Kind::newTodo)
            items.push_back({ DailyReviewDraftItem::New { entry.id, entry.title, entry.projectID } });
        else if (auto todo = openTodo(todos, entry.id))
            items.push_back({ std::move(*todo) });
    }
    return items;
}

std::vector<QUuid> DailyReviewQueue::ids(const std::vector<DailyReviewDraftItem>& items)
{
    std::vector<QUuid> result;
    result.reserve(items.size());
    for (const auto& item : items)
        result.push_back(item.id());
    return result;
}

std::vector<DailyReviewQueueRow> DailyReviewQueue::rows(const std::vector<DailyReviewDraftItem>& items,
    const std::optional<QUuid>& dragging, const std::optional<DayPlanDragTarget>& target)
{
    std::vector<DailyReviewQueueRow> rows;
    if (!target || target->kind == DayPlanDragTarget::Kind::core) {
        for (const auto& item : items)
            rows.push_back({ item });
        return rows;
    }
    const QString key = QStringLiteral("placeholder-") + QString::number(target->index);
    int visible = 0;
    for (const auto& item : items) {
        const bool counted = item.id() != dragging;
        if (counted && visible == target->index)
            rows.push_back({ key });
        rows.push_back({ item });
        if (counted)
            ++visible;
    }
    if (target->index == visible)
        rows.push_back({ key });
    return rows;
}

bool DailyReviewQueue::showsCorePlaceholder(const std::optional<DayPlanDragTarget>& target,
    const std::optional<QUuid>& dragging, const std::optional<QUuid>& coreID)
{
    return DayPlanBoardRules::showsCorePlaceholder(target, dragging, coreID, false);
}

DayPlanDragTarget DailyReviewQueue::trailingTarget(
    const std::vector<DailyReviewDraftItem>& items, const std::optional<QUuid>& dragging)
{
    return DayPlanDragTarget::task(
        int(std::count_if(items.begin(), items.end(), [&](const auto& item) { return item.id() != dragging; })));
}

std::optional<DailyCloseDraft> DailyReviewQueue::demotingNewCore(const DailyCloseDraft& draft, const QUuid& newID)
{
    if (!draft.tomorrowDecision || draft.tomorrowDecision->kind != DailyCloseTomorrowDecision::Kind::newTodo)
        return std::nullopt;
    DailyCloseDraft changed = draft;
    changed.additionalTodos.insert(changed.additionalTodos.begin(),
        DailyCloseExtraTodo::newTodo(newID, draft.tomorrowDecision->title, draft.tomorrowDecision->projectID));
    changed.tomorrowDecision.reset();
    return changed;
}

DailyCloseDraft DailyReviewQueue::removingNewItem(const DailyCloseDraft& draft, const QUuid& itemID)
{
    DailyCloseDraft changed = draft;
    std::erase_if(changed.additionalTodos, [&](const DailyCloseExtraTodo& entry) { return entry.id == itemID; });
    if (changed.tomorrowDecision && changed.tomorrowDecision->kind == DailyCloseTomorrowDecision::Kind::newTodo
        && changed.reviewID == itemID)
        changed.tomorrowDecision.reset();
    return changed;
}

bool DailyReviewDraftTodoEditor::update(
    DailyCloseDraft& draft, const QUuid& itemID, const QString& title, const std::optional<QUuid>& projectID)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (draft.tomorrowDecision && draft.tomorrowDecision->kind == DailyCloseTomorrowDecision::Kind::newTodo
        && draft.reviewID == itemID) {
        draft.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(trimmed, projectID);
        return true;
    }
    for (auto& entry : draft.additionalTodos) {
        if (entry.id != itemID)
            continue;
        if (entry.kind != DailyCloseExtraTodo::Kind::newTodo)
            return false;
        entry = DailyCloseExtraTodo::newTodo(entry.id, trimmed, projectID);
        return true;
    }
    return false;
}

// --- source labels ---

std::vector<QString> DailyHandoffReportSourcePresentation::blockLabels(const std::vector<QUuid>& sourceBlockIDs,
    const std::vector<TimeBlock>& blocks, const QDateTime& reviewedDate, const QDateTime& now, const Calendar& calendar)
{
    QHash<QUuid, const TimeBlock*> index;
    index.reserve(blocks.size());
    for (const auto& block : blocks)
        index.insert(block.id, &block);
    const QDateTime dayStart = calendar.startOfDay(reviewedDate);
    QDateTime nextDay = calendar.addingDays(1, dayStart);
    if (!nextDay.isValid())
        nextDay = dayStart.addSecs(86400);
    std::vector<QString> labels;
    for (const QUuid& id : sourceBlockIDs) {
        const auto found = index.find(id);
        if (found == index.end())
            continue;
        const TimeBlock& block = **found;
        const QDateTime end = block.endAt.value_or(now);
        if (end <= block.startAt)
            continue;
        const auto suggestion = ReportFields::activeSuggestion(block);
        TimeBlockState shown = block.state;
        QString mark;
        switch (block.state) {
        case TimeBlockState::recording:
            shown = TimeBlockState::confirmed;
            mark = QStringLiteral(" · 记录中");
            break;
        case TimeBlockState::needsConfirmation:
        case TimeBlockState::idle:
        case TimeBlockState::mergeSuggested:
            shown = TimeBlockState::confirmed;
            mark = QStringLiteral(" · 待确认");
            break;
        default:
            break;
        }
        QString title = TimeBlockPresentation::primaryText(block.title, shown, suggestion).trimmed();
        if (title.isEmpty())
            title = QStringLiteral("未命名时间块");
        const QString start = ReportFields::clockText(block.startAt, calendar);
        const QString finish = ReportFields::clockText(end, calendar);
        QString range;
        if (block.startAt >= nextDay)
            range = QStringLiteral("次日 ") + start + QLatin1Char('-') + finish;
        else if (end >= nextDay)
            range = start + QStringLiteral("-次日 ") + finish;
        else
            range = start + QLatin1Char('-') + finish;
        labels.push_back(range + QStringLiteral(" · ") + title + mark);
    }
    return labels;
}

DailyHandoffReportSourcePresentation::SourceList DailyHandoffReportSourcePresentation::sourceList(
    const std::vector<QString>& labels, bool isExpanded)
{
    if (labels.empty())
        return {};
    if (labels.size() == 1)
        return { SourceList::Kind::single, QStringLiteral("依据时间块 · ") + labels.front(), {}, false };
    return { SourceList::Kind::grouped, QStringLiteral("依据时间块 · %1 段").arg(labels.size()), labels, isExpanded };
}

// --- online report ---

QString DailyHandoffAIReportPresentation::title(DailyHandoffReportComponent component)
{
    switch (component) {
    case DailyHandoffReportComponent::mainAdvance:
        return QStringLiteral("主要推进");
    case DailyHandoffReportComponent::reflections:
        return QStringLiteral("Ivra 的看法");
    case DailyHandoffReportComponent::tomorrowEntry:
        return QStringLiteral("明天从这里进入");
    }
    return {};
}

bool DailyHandoffAIReportPresentation::hasContent(
    DailyHandoffReportComponent component, const std::optional<DailyHandoffReport>& report)
{
    if (!report)
        return false;
    switch (component) {
    case DailyHandoffReportComponent::mainAdvance:
        return report->candidateJudgment.has_value();
    case DailyHandoffReportComponent::reflections:
        return !report->reflections.empty();
    case DailyHandoffReportComponent::tomorrowEntry:
        return !report->continuations.empty();
    }
    return false;
}

std::optional<QString> DailyHandoffAIReportPresentation::statusText(
    DailyHandoffReportComponent component, const ReportComponentState& state, bool hasContent)
{
    switch (state.phase) {
    case ReportComponentPhase::idle:
    case ReportComponentPhase::ready:
        return std::nullopt;
    case ReportComponentPhase::loading:
        return hasContent ? QStringLiteral("正在更新，仍显示上一次结果。") : QStringLiteral("正在梳理这一部分。");
    case ReportComponentPhase::empty:
        switch (component) {
        case DailyHandoffReportComponent::mainAdvance:
            return QStringLiteral("这次没有形成明确的主要推进。");
        case DailyHandoffReportComponent::reflections:
            return QStringLiteral("这次没有形成想补充的看法。");
        case DailyHandoffReportComponent::tomorrowEntry:
            return QStringLiteral("这次没有找到合适的明天入口。");
        }
        return std::nullopt;
    case ReportComponentPhase::unavailable:
        return QStringLiteral("这一部分暂时不可用。");
    case ReportComponentPhase::failed:
        return hasContent ? QStringLiteral("刷新失败，仍显示上一次结果。") : QStringLiteral("这一部分暂时没有生成。");
    }
    return std::nullopt;
}

bool DailyHandoffAIReportPresentation::isRetryEnabled(ReportComponentPhase phase)
{
    return phase == ReportComponentPhase::ready || phase == ReportComponentPhase::empty
        || phase == ReportComponentPhase::failed;
}

bool DailyHandoffAIReportPresentation::showsBlock(const std::optional<DailyHandoffReport>& report, ReportPhase phase)
{
    return report.has_value() || phase != ReportPhase::idle;
}

// --- todo report ---

std::optional<QString> DailyReviewTodoReport::reviewedTodoKey(
    const std::optional<DailyCloseDraft>& draft, const std::optional<DailyReview>& review)
{
    if (draft)
        return draft->localDateKey;
    if (review)
        return review->localDateKey;
    return std::nullopt;
}

std::vector<ActionTodo> DailyReviewTodoReport::reviewedTodos(
    const std::vector<ActionTodo>& todos, const std::optional<QString>& key)
{
    std::vector<ActionTodo> result;
    if (!key)
        return result;
    for (const auto& todo : todos) {
        if (todo.address.isDay(*key) && todo.state != ActionTodoState::dropped && !todo.recurrence)
            result.push_back(todo);
    }
    std::sort(result.begin(), result.end(), [](const ActionTodo& a, const ActionTodo& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return Json::uuidText(a.id) < Json::uuidText(b.id);
    });
    return result;
}

QString DailyReviewTodoReport::countLine(const std::vector<ActionTodo>& todos)
{
    const auto done = std::count_if(
        todos.begin(), todos.end(), [](const ActionTodo& t) { return t.state == ActionTodoState::completed; });
    return QStringLiteral("完成 %1 · 未完成 %2").arg(done).arg(qsizetype(todos.size()) - done);
}

// --- save bar ---

bool DailyHandoffSaveBar::isEnabled(bool allowsCompletion, const std::optional<DailyCloseDraft>& draft)
{
    return allowsCompletion && draft && draft->isReady();
}

bool DailyHandoffSaveBar::showsWarning(bool persistenceSaveFailed, bool completionRefused)
{
    return persistenceSaveFailed || completionRefused;
}

#include "app/online/reports/DailyHandoffReportRequest.h"

#include "app/online/reports/ReportBlockOrder.h"
#include "app/online/reports/ReportText.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/text/CanonicalJSON.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

using ReportText::cut;
using ReportText::optionalBounded;
using ReportFields::put;
using ReportFields::uuidText;

// The start of the calendar day after the reviewed one.
QDateTime followingDay(const QDateTime& reviewed, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(reviewed);
    const QDateTime next = calendar.addingDays(1, dayStart);
    return next.isValid() ? next : dayStart.addSecs(86400);
}

QString dayRelation(const QDateTime& start, const QDateTime& end, const QDateTime& next)
{
    if (start < next)
        return end < next ? QStringLiteral("reviewDay") : QStringLiteral("spansFollowingEarlyMorning");
    return QStringLiteral("followingEarlyMorning");
}

} // namespace

QString reportComponentName(DailyHandoffReportComponent component) { return ThreePartReport::name(component); }

QString DailyHandoffReportRequest::timeRange(const QString& start, const QString& end, const QString& relation)
{
    if (relation == QLatin1String("followingEarlyMorning"))
        return QStringLiteral("次日 ") + start + QLatin1Char('-') + end;
    if (relation == QLatin1String("spansFollowingEarlyMorning"))
        return start + QStringLiteral("-次日 ") + end;
    return start + QLatin1Char('-') + end;
}

DailyHandoffReportRequest DailyHandoffReportRequest::make(const Inputs& in, const Calendar& calendar)
{
    DailyHandoffReportRequest request;
    request.requestId = uuidText(in.requestId);
    if (in.generationBatchId)
        request.generationBatchId = uuidText(*in.generationBatchId);
    request.component = in.component;
    request.date = ActionFeedbackCalendar::dayKey(in.date, calendar);
    request.client = in.client;

    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(in.date, calendar);
    const auto hhmm = [&](const QDateTime& moment) { return ReportFields::clockText(moment, calendar); };
    const QDateTime nextDay = followingDay(in.date, calendar);

    // Only blocks that reach into the day compete for the places, so the first 40 of them in
    // start order are picked without sorting the whole day.
    const qint64 rangeStart = range.start.toMSecsSinceEpoch();
    const qint64 rangeEnd = range.end.toMSecsSinceEpoch();
    const qint64 now = in.now.toMSecsSinceEpoch();
    std::vector<ReportFields::OrderedBlock> shown;
    shown.reserve(in.blocks.size());
    for (const auto& block : in.blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        const qint64 startKey = block.startAt.toMSecsSinceEpoch();
        const qint64 start = std::max(rangeStart, startKey);
        const qint64 end = std::min(rangeEnd, block.endAt ? block.endAt->toMSecsSinceEpoch() : std::min(rangeEnd, now));
        if (start < end && end > rangeStart && start < rangeEnd)
            shown.push_back({ startKey, &block });
    }
    ReportFields::keepEarliest(shown, blockLimit);
    for (const auto& [startKey, block] : shown) {
        const QDateTime start = std::max(range.start, block->startAt);
        const QDateTime end = std::min(range.end, block->endAt ? *block->endAt : std::min(range.end, in.now));
        const auto suggestion = ReportFields::activeSuggestion(*block);
        Block item;
        item.description = ReportFields::description(*block, suggestion, 180);
        item.certainty = ReportFields::certainty(block->state);
        item.dayRelation = dayRelation(start, end, nextDay);
        item.sourceId = QStringLiteral("b%1").arg(request.blocks.size() + 1);
        item.timeRange = timeRange(hhmm(start), hhmm(end), item.dayRelation);
        item.durationSeconds = std::max(1LL, ReportText::roundedSeconds(start.msecsTo(end) / 1000.0));
        item.userNote = optionalBounded(block->userNote, 480);
        if (block->theme)
            item.project = optionalBounded(block->theme->name, 80);
        else if (suggestion)
            item.project = optionalBounded(suggestion->proposedThemeName, 80);
        item.label = ReportFields::label(*block, suggestion);
        item.localBlockID = block->id;
        request.blocks.push_back(std::move(item));
    }

    std::map<QUuid, QString> names;
    for (const auto& direction : in.directions)
        names.try_emplace(direction.id, direction.name);
    const auto projectName = [&](const std::optional<QUuid>& id) -> std::optional<QString> {
        if (!id)
            return std::nullopt;
        const auto found = names.find(*id);
        if (found == names.end())
            return std::nullopt;
        return optionalBounded(found->second, 80);
    };

    std::vector<const ActionTodo*> todos;
    for (const auto& todo : in.todos) {
        if (todo.state != ActionTodoState::dropped)
            todos.push_back(&todo);
    }
    ThreePartReport::keepEarliestCreated(todos, todoLimit);
    for (const ActionTodo* todo : todos) {
        Todo item;
        item.sourceId = QStringLiteral("t%1").arg(request.todos.size() + 1);
        item.title = cut(todo->title, 180);
        item.note = optionalBounded(todo->note, 480);
        item.project = projectName(todo->projectID);
        item.state = todo->state == ActionTodoState::completed ? QStringLiteral("completed") : QStringLiteral("open");
        item.role = in.coreTodoID && *in.coreTodoID == todo->id ? QStringLiteral("core")
            : in.selectedTodoIDs.contains(todo->id)              ? QStringLiteral("task")
                                                                 : QStringLiteral("today");
        item.localTodoID = todo->id;
        request.todos.push_back(std::move(item));
    }

    std::vector<ProjectWeeklyContext> contexts = in.contexts;
    std::stable_sort(contexts.begin(), contexts.end(),
        [](const ProjectWeeklyContext& a, const ProjectWeeklyContext& b) { return a.order < b.order; });
    if (contexts.size() > contextLimit)
        contexts.resize(contextLimit);
    for (const auto& context : contexts) {
        const auto found = names.find(context.projectID);
        if (found == names.end())
            continue;
        ProjectContext item;
        item.name = cut(found->second, 80);
        item.goalText = optionalBounded(context.goalText, 300);
        if (context.timeReferenceKind)
            item.timeReferenceKind = Json::enumName(*context.timeReferenceKind);
        if (context.durationMinutes)
            item.durationMinutes = *context.durationMinutes;
        request.projectContexts.push_back(std::move(item));
    }

    if (in.previousReview) {
        const DailyReview& review = *in.previousReview;
        PriorHandoff prior;
        switch (review.progressDecision.kind) {
        case DailyProgressDecision::Kind::text:
            prior.judgment = optionalBounded(review.progressDecision.text, 320);
            break;
        case DailyProgressDecision::Kind::noClearProgress:
            prior.judgment = QStringLiteral("没有明显推进");
            break;
        case DailyProgressDecision::Kind::notProvided:
            break;
        }
        prior.signal = optionalBounded(review.signalText, 320);
        if (const auto next = review.tomorrowDecision.chosenTodoID()) {
            const auto todo = std::find_if(in.todos.begin(), in.todos.end(), [&](const ActionTodo& t) { return t.id == *next; });
            if (todo != in.todos.end())
                prior.continuation = cut(todo->title, 180);
        }
        request.priorHandoff = prior;
    }
    if (in.draft) {
        DraftContext draft;
        if (in.draft->progressDecision && in.draft->progressDecision->kind == DailyProgressDecision::Kind::text)
            draft.judgment = optionalBounded(in.draft->progressDecision->text, 320);
        draft.signal = optionalBounded(in.draft->signalText, 320);
        if (draft.judgment || draft.signal)
            request.draftContext = draft;
    }

    for (const auto& block : request.blocks) {
        request.totalDurationSeconds += block.durationSeconds;
        if (block.certainty != QLatin1String("confirmed"))
            ++request.pendingCount;
    }
    request.blockCount = static_cast<long long>(request.blocks.size());
    return request;
}

std::optional<QByteArray> DailyHandoffReportRequest::encoded() const
{
    QJsonObject root;
    insertInto(root);
    root.insert(QStringLiteral("date"), date);
    root.insert(QStringLiteral("totalDurationSeconds"), totalDurationSeconds);
    root.insert(QStringLiteral("blockCount"), blockCount);
    root.insert(QStringLiteral("pendingCount"), pendingCount);
    root.insert(QStringLiteral("client"), client.toJson());
    QJsonArray blockArray;
    for (const auto& block : blocks) {
        QJsonObject object { { QStringLiteral("sourceId"), block.sourceId }, { QStringLiteral("timeRange"), block.timeRange },
            { QStringLiteral("dayRelation"), block.dayRelation }, { QStringLiteral("durationSeconds"), block.durationSeconds },
            { QStringLiteral("description"), block.description }, { QStringLiteral("certainty"), block.certainty } };
        put(object, "userNote", block.userNote);
        put(object, "project", block.project);
        put(object, "label", block.label);
        blockArray.append(object);
    }
    root.insert(QStringLiteral("blocks"), blockArray);
    QJsonArray todoArray;
    for (const auto& todo : todos) {
        QJsonObject object { { QStringLiteral("sourceId"), todo.sourceId }, { QStringLiteral("title"), todo.title },
            { QStringLiteral("state"), todo.state }, { QStringLiteral("role"), todo.role } };
        put(object, "note", todo.note);
        put(object, "project", todo.project);
        todoArray.append(object);
    }
    root.insert(QStringLiteral("todos"), todoArray);
    QJsonArray contextArray;
    for (const auto& context : projectContexts) {
        QJsonObject object { { QStringLiteral("name"), context.name } };
        put(object, "goalText", context.goalText);
        put(object, "timeReferenceKind", context.timeReferenceKind);
        if (context.durationMinutes)
            object.insert(QStringLiteral("durationMinutes"), *context.durationMinutes);
        contextArray.append(object);
    }
    root.insert(QStringLiteral("projectContexts"), contextArray);
    if (priorHandoff) {
        QJsonObject object;
        put(object, "judgment", priorHandoff->judgment);
        put(object, "signal", priorHandoff->signal);
        put(object, "continuation", priorHandoff->continuation);
        root.insert(QStringLiteral("priorHandoff"), object);
    }
    if (draftContext) {
        QJsonObject object;
        put(object, "judgment", draftContext->judgment);
        put(object, "signal", draftContext->signal);
        root.insert(QStringLiteral("draftContext"), object);
    }
    return CanonicalJSON::encode(root);
}

std::map<QString, QUuid> DailyHandoffReportRequest::sourceBlockIDs() const
{
    return ReportFields::sourceMap(blocks, &Block::localBlockID);
}

std::map<QString, QUuid> DailyHandoffReportRequest::sourceTodoIDs() const
{
    return ReportFields::sourceMap(todos, &Todo::localTodoID);
}

#include "app/online/reports/WeeklyFeedbackReportRequest.h"

#include "app/online/reports/ReportBlockOrder.h"
#include "app/online/reports/ReportText.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/text/CanonicalJSON.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

using ReportText::cut;
using ReportText::optionalBounded;
using ReportFields::put;
using ReportFields::uuidText;

const QString removedProjectName = QStringLiteral("已移除的 Project");

std::optional<QString> decisionText(const DailyProgressDecision& decision)
{
    switch (decision.kind) {
    case DailyProgressDecision::Kind::text:
        return optionalBounded(decision.text, 320);
    case DailyProgressDecision::Kind::noClearProgress:
        return QStringLiteral("没有明显推进");
    case DailyProgressDecision::Kind::notProvided:
        break;
    }
    return std::nullopt;
}

} // namespace

QString weeklyReportComponentName(WeeklyFeedbackReportComponent component) { return ThreePartReport::name(component); }

std::optional<WeeklyFeedbackReportComponent> weeklyReportComponent(const QString& name)
{
    return ThreePartReport::named<WeeklyFeedbackReportComponent>(name);
}

long long WeeklyFeedbackReportRequest::unionDuration(std::vector<std::pair<QDateTime, QDateTime>> pairs)
{
    if (pairs.empty())
        return 0;
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    qint64 sum = 0;
    auto current = pairs.front();
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        if (current.second < pairs[i].first) {
            sum += current.first.msecsTo(current.second);
            current = pairs[i];
        } else {
            current.second = std::max(current.second, pairs[i].second);
        }
    }
    sum += current.first.msecsTo(current.second);
    return std::max(0LL, ReportText::roundedSeconds(sum / 1000.0));
}

WeeklyFeedbackReportRequest WeeklyFeedbackReportRequest::make(const Inputs& in, const Calendar& calendar)
{
    WeeklyFeedbackReportRequest request;
    const DateInterval& interval = in.interval;
    const QDateTime horizon = std::min(interval.end, std::max(interval.start, in.now));
    const auto dayText = [&](const QDateTime& moment) { return ReportFields::dayText(moment, calendar); };
    const auto hhmm = [&](const QDateTime& moment) { return ReportFields::clockText(moment, calendar); };

    std::vector<ReportFields::OrderedBlock> ordered;
    ordered.reserve(in.blocks.size());
    for (const auto& block : in.blocks) {
        if (block.state != TimeBlockState::skipped)
            ordered.push_back({ block.startAt.toMSecsSinceEpoch(), &block });
    }
    // The cap comes before the cut: blocks of the first 60 outside the week still use a place.
    ReportFields::keepEarliest(ordered, blockLimit);
    std::vector<std::pair<QDateTime, QDateTime>> recorded;
    for (const auto& [startKey, block] : ordered) {
        const QDateTime start = std::max(block->startAt, interval.start);
        const QDateTime end = std::min(block->endAt ? *block->endAt : horizon, horizon);
        if (!(start < end))
            continue;
        recorded.emplace_back(start, end);
        const auto suggestion = ReportFields::activeSuggestion(*block);
        Block item;
        item.sourceId = QStringLiteral("b%1").arg(request.blocks.size() + 1);
        item.day = dayText(start);
        item.timeRange = hhmm(start) + QLatin1Char('-') + hhmm(end);
        item.durationSeconds = std::max(1LL, ReportText::roundedSeconds(start.msecsTo(end) / 1000.0));
        item.description = ReportFields::description(*block, suggestion, 180);
        const auto shares = block->projectAllocations();
        if (!shares.empty()) {
            QStringList names;
            for (const auto& share : shares)
                names.append(share.theme.name);
            item.project = optionalBounded(names.join(QStringLiteral(" / ")), 120);
        } else if (suggestion) {
            item.project = optionalBounded(suggestion->proposedThemeName, 120);
        }
        item.label = ReportFields::label(*block, suggestion);
        item.certainty = ReportFields::certainty(block->state);
        item.localBlockID = block->id;
        item.localStartAt = start;
        request.blocks.push_back(std::move(item));
    }

    std::map<QUuid, const Direction*> directions;
    for (const auto& direction : in.directions)
        directions.try_emplace(direction.id, &direction);
    std::map<QUuid, const ProjectWeeklyContext*> contexts;
    for (const auto& context : in.contexts)
        contexts.try_emplace(context.projectID, &context);
    std::map<QUuid, double> seconds;
    for (const auto& item : in.allocation.projects)
        seconds.try_emplace(item.projectID, item.duration);
    const auto nameOf = [&](const QUuid& id) {
        const auto found = directions.find(id);
        return cut(found == directions.end() ? removedProjectName : found->second->name, 80);
    };

    struct Candidate {
        QUuid id;
        const ProjectWeeklyContext* context = nullptr;
        double seconds = 0;
        QString key;
    };
    std::vector<Candidate> candidates;
    std::set<QUuid> listed;
    const auto consider = [&](const QUuid& id) {
        if (!listed.insert(id).second)
            return;
        const auto context = contexts.find(id);
        const auto time = seconds.find(id);
        candidates.push_back({ id, context == contexts.end() ? nullptr : context->second,
            time == seconds.end() ? 0.0 : time->second, uuidText(id) });
    };
    for (const auto& context : in.contexts)
        consider(context.projectID);
    for (const auto& item : in.allocation.projects)
        consider(item.projectID);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if ((a.context != nullptr) != (b.context != nullptr))
            return a.context != nullptr;
        if (a.context && a.context->order != b.context->order)
            return a.context->order < b.context->order;
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.key < b.key;
    });
    if (candidates.size() > projectLimit)
        candidates.resize(projectLimit);
    for (const auto& candidate : candidates) {
        Project item;
        item.sourceId = QStringLiteral("p%1").arg(request.projects.size() + 1);
        item.name = nameOf(candidate.id);
        item.durationSeconds = std::max(0LL, ReportText::roundedSeconds(candidate.seconds));
        if (const ProjectWeeklyContext* context = candidate.context) {
            item.goalText = optionalBounded(context->goalText, 240);
            if (context->timeReferenceKind)
                item.timeReferenceKind = Json::enumName(*context->timeReferenceKind);
            if (context->durationMinutes)
                item.durationMinutes = *context->durationMinutes;
            item.planned = true;
        }
        item.localProjectID = candidate.id;
        request.projects.push_back(std::move(item));
    }

    const QString weekKey = dayText(interval.start);
    const auto startsInWeek = [&](const QString& dayKey) {
        const auto start = WeekPlanCalendar::startDate(dayKey, calendar);
        return start && interval.contains(*start);
    };
    std::vector<const ActionTodo*> todos;
    for (const auto& todo : in.todos) {
        if (!todo.projectID)
            continue;
        const bool inWeek = todo.address.kind == ActionTodoAddressKind::week ? todo.address.key == weekKey
                                                                              : startsInWeek(todo.address.key);
        if (inWeek)
            todos.push_back(&todo);
    }
    ThreePartReport::keepEarliestCreated(todos, todoLimit);
    for (const ActionTodo* todo : todos) {
        Todo item;
        item.sourceId = QStringLiteral("t%1").arg(request.todos.size() + 1);
        item.title = cut(todo->title, 160);
        item.note = optionalBounded(todo->note, 320);
        item.project = nameOf(*todo->projectID);
        item.state = Json::enumName(todo->state);
        item.addressKind = Json::enumName(todo->address.kind);
        item.addressKey = todo->address.key;
        item.stateChangedDay = dayText(todo->stateChangedAt);
        item.localTodoID = todo->id;
        request.todos.push_back(std::move(item));
    }

    std::vector<const DailyReview*> reviews;
    for (const auto& review : in.reviews) {
        if (startsInWeek(review.localDateKey))
            reviews.push_back(&review);
    }
    std::stable_sort(reviews.begin(), reviews.end(),
        [](const DailyReview* a, const DailyReview* b) { return a->localDateKey < b->localDateKey; });
    if (reviews.size() > reviewLimit)
        reviews.resize(reviewLimit);
    for (std::size_t i = 0; i < reviews.size(); ++i) {
        Review item;
        item.progressDecision = decisionText(reviews[i]->progressDecision);
        item.signalText = optionalBounded(reviews[i]->signalText, 320);
        if (!item.progressDecision && !item.signalText)
            continue; // its number is not reused
        item.sourceId = QStringLiteral("r%1").arg(i + 1);
        item.day = reviews[i]->localDateKey;
        item.localReviewID = reviews[i]->id;
        request.reviews.push_back(std::move(item));
    }

    request.requestId = uuidText(in.requestId);
    request.weekStart = weekKey;
    request.weekEnd = dayText(interval.end.addSecs(-1));
    request.totalRecordedSeconds = unionDuration(std::move(recorded));
    request.unassignedDurationSeconds = std::clamp(
        ReportText::roundedSeconds(in.allocation.unassignedDuration), 0LL, request.totalRecordedSeconds);
    request.blockCount = static_cast<long long>(request.blocks.size());
    request.pendingCount = std::count_if(request.blocks.begin(), request.blocks.end(),
        [](const Block& block) { return block.certainty != QLatin1String("confirmed"); });
    request.todoCount = static_cast<long long>(request.todos.size());
    request.reviewCount = static_cast<long long>(request.reviews.size());
    request.previousAdjustment = optionalBounded(in.previousAdjustment, 300);
    request.client = in.client;
    return request;
}

WeeklyFeedbackReportRequest WeeklyFeedbackReportRequest::forComponent(
    const QUuid& id, const QUuid& batch, WeeklyFeedbackReportComponent which) const
{
    WeeklyFeedbackReportRequest copy = *this;
    copy.identify(id, batch, which);
    return copy;
}

std::optional<QByteArray> WeeklyFeedbackReportRequest::encoded() const
{
    QJsonObject root;
    insertInto(root);
    root.insert(QStringLiteral("weekStart"), weekStart);
    root.insert(QStringLiteral("weekEnd"), weekEnd);
    root.insert(QStringLiteral("totalRecordedSeconds"), totalRecordedSeconds);
    root.insert(QStringLiteral("unassignedDurationSeconds"), unassignedDurationSeconds);
    root.insert(QStringLiteral("blockCount"), blockCount);
    root.insert(QStringLiteral("pendingCount"), pendingCount);
    root.insert(QStringLiteral("todoCount"), todoCount);
    root.insert(QStringLiteral("reviewCount"), reviewCount);
    put(root, "previousAdjustment", previousAdjustment);
    root.insert(QStringLiteral("client"), client.toJson());
    QJsonArray blockArray;
    for (const auto& block : blocks) {
        QJsonObject object { { QStringLiteral("sourceId"), block.sourceId }, { QStringLiteral("day"), block.day },
            { QStringLiteral("timeRange"), block.timeRange }, { QStringLiteral("durationSeconds"), block.durationSeconds },
            { QStringLiteral("description"), block.description }, { QStringLiteral("certainty"), block.certainty } };
        put(object, "project", block.project);
        put(object, "label", block.label);
        blockArray.append(object);
    }
    root.insert(QStringLiteral("blocks"), blockArray);
    QJsonArray projectArray;
    for (const auto& project : projects) {
        QJsonObject object { { QStringLiteral("sourceId"), project.sourceId }, { QStringLiteral("name"), project.name },
            { QStringLiteral("durationSeconds"), project.durationSeconds }, { QStringLiteral("planned"), project.planned } };
        put(object, "goalText", project.goalText);
        put(object, "timeReferenceKind", project.timeReferenceKind);
        if (project.durationMinutes)
            object.insert(QStringLiteral("durationMinutes"), *project.durationMinutes);
        projectArray.append(object);
    }
    root.insert(QStringLiteral("projects"), projectArray);
    QJsonArray todoArray;
    for (const auto& todo : todos) {
        QJsonObject object { { QStringLiteral("sourceId"), todo.sourceId }, { QStringLiteral("title"), todo.title },
            { QStringLiteral("project"), todo.project }, { QStringLiteral("state"), todo.state },
            { QStringLiteral("addressKind"), todo.addressKind }, { QStringLiteral("addressKey"), todo.addressKey },
            { QStringLiteral("stateChangedDay"), todo.stateChangedDay } };
        put(object, "note", todo.note);
        todoArray.append(object);
    }
    root.insert(QStringLiteral("todos"), todoArray);
    QJsonArray reviewArray;
    for (const auto& review : reviews) {
        QJsonObject object { { QStringLiteral("sourceId"), review.sourceId }, { QStringLiteral("day"), review.day } };
        put(object, "progressDecision", review.progressDecision);
        put(object, "signalText", review.signalText);
        reviewArray.append(object);
    }
    root.insert(QStringLiteral("reviews"), reviewArray);
    return CanonicalJSON::encode(root);
}

std::map<QUuid, QDateTime> WeeklyFeedbackReportRequest::sourceDates() const
{
    std::map<QUuid, QDateTime> map;
    for (const auto& block : blocks)
        map.emplace(block.localBlockID, block.localStartAt);
    return map;
}

std::map<QString, QUuid> WeeklyFeedbackReportRequest::sourceBlockIDs() const
{
    return ReportFields::sourceMap(blocks, &Block::localBlockID);
}

std::map<QString, QUuid> WeeklyFeedbackReportRequest::sourceTodoIDs() const
{
    return ReportFields::sourceMap(todos, &Todo::localTodoID);
}

std::map<QString, QUuid> WeeklyFeedbackReportRequest::sourceReviewIDs() const
{
    return ReportFields::sourceMap(reviews, &Review::localReviewID);
}

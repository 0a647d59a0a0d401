#include "core/ivra/RepositoryIvraContextSource.h"

#include "core/HistoricalZedeRiviDayBoundary.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/repositories/ActivityEventRepository.h"
#include "core/ivra/IvraContextSourceBuilders.h"
#include "core/ivra/IvraText.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/ProjectCatalogRepository.h"
#include "core/planning/WeekActualAllocation.h"
#include "core/planning/WeekPlanCalendar.h"
#include "core/planning/WeekPlanRepository.h"
#include "core/repositories/ZedeRiviRepository.h"
#include "core/text/TextContainment.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

using Builders = IvraLocalSourceReference;
namespace B = IvraContextSourceBuilders;

bool containsAny(const QString& text, std::initializer_list<const char16_t*> words)
{
    return std::any_of(words.begin(), words.end(),
        [&](const char16_t* word) { return TextContainment::contains(text, QString::fromUtf16(word)); });
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QHash<QUuid, ProjectCatalogRecord> byID(const std::vector<ProjectCatalogRecord>& catalog)
{
    QHash<QUuid, ProjectCatalogRecord> map;
    for (const ProjectCatalogRecord& record : catalog) {
        if (!map.contains(record.id))
            map.insert(record.id, record);
    }
    return map;
}

// The catalog's records with one of the identifiers, in catalog order, each once.
std::vector<ProjectCatalogRecord> referenced(const std::vector<ProjectCatalogRecord>& catalog, const QSet<QUuid>& ids)
{
    std::vector<ProjectCatalogRecord> found;
    QSet<QUuid> taken;
    for (const ProjectCatalogRecord& record : catalog) {
        if (ids.contains(record.id) && !taken.contains(record.id)) {
            taken.insert(record.id);
            found.push_back(record);
        }
    }
    return found;
}

double secondsBetween(const QDateTime& start, const QDateTime& end)
{
    return static_cast<double>(start.msecsTo(end)) / 1000.0;
}

} // namespace

RepositoryIvraContextSource::RepositoryIvraContextSource(IvraContextRepository repository, Calendar calendar)
    : m_repository(std::move(repository))
    , m_calendar(std::move(calendar))
{
}

std::optional<QDateTime> RepositoryIvraContextSource::date(const QString& dayKey) const
{
    const auto numbers = IvraQueryResolver::keyNumbers(dayKey);
    if (!numbers)
        return std::nullopt;
    return m_calendar.date((*numbers)[0], (*numbers)[1], (*numbers)[2]);
}

const ProjectCatalogRecord* RepositoryIvraContextSource::firstProject(
    const std::vector<ProjectCatalogRecord>& catalog, const QUuid& id) const
{
    const auto found = std::find_if(
        catalog.begin(), catalog.end(), [&](const ProjectCatalogRecord& record) { return record.id == id; });
    return found == catalog.end() ? nullptr : &*found;
}

std::vector<ProjectCatalogRecord> RepositoryIvraContextSource::projectCatalog() const
{
    return m_repository.projectCatalog->loadProjectCatalog();
}

IvraLens RepositoryIvraContextSource::route(const IvraTurnRequest& request, const QDateTime& now) const
{
    QString message;
    for (const IvraMessage& candidate : request.messages) {
        if (candidate.turnID == request.turnID && candidate.role == IvraMessageRole::user)
            message = candidate.body;
    }
    message = IvraText::joinedWords(message);

    if (containsAny(message, { u"今天", u"今日" }))
        return IvraLens::today(ActionFeedbackCalendar::dayKey(now, m_calendar));
    if (containsAny(message, { u"这周", u"本周", u"这一周", u"本星期", u"这星期" }))
        return IvraLens::weeklyFeedback(ActionFeedbackCalendar::weekKey(now, m_calendar));

    std::vector<ProjectCatalogRecord> catalog;
    try {
        const std::lock_guard guard(m_lock);
        catalog = projectCatalog();
    } catch (...) {
        catalog.clear(); // routes as if there were no project
    }
    struct Candidate {
        QUuid id;
        qsizetype length;
        QString idText;
    };
    std::vector<Candidate> candidates;
    for (const ProjectCatalogRecord& record : catalog) {
        const QString name = IvraText::joinedWords(record.name);
        if (!name.isEmpty() && TextContainment::contains(message, name))
            candidates.push_back({ record.id, IvraText::length(record.name), uuidText(record.id) });
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.length != b.length)
            return a.length > b.length;
        return a.idText < b.idText;
    });
    if (candidates.size() == 1 || (candidates.size() > 1 && candidates[0].length > candidates[1].length))
        return IvraLens::project(candidates.front().id);

    if (containsAny(message, { u"这个", u"这里", u"当前", u"这页", u"这一页" })) {
        using Kind = IvraSurfaceContext::Kind;
        switch (request.surface.kind) {
        case Kind::zedeRivi:
            return IvraLens::today(request.surface.key);
        case Kind::weekPlan:
            return IvraLens::weeklyFeedback(request.surface.key);
        case Kind::dailyReview:
            return IvraLens::dailyReview(request.surface.key);
        case Kind::dayPlan:
            return IvraLens::today(ActionFeedbackCalendar::dayKey(now, m_calendar));
        case Kind::project:
        case Kind::focus:
        case Kind::records:
        case Kind::settings:
        case Kind::unsupported:
            break;
        }
    }
    return IvraLens::free();
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::projection(
    const IvraLens& lens, const QDateTime& now)
{
    const std::lock_guard guard(m_lock);
    switch (lens.lensCase) {
    case IvraLens::Case::today:
        return todayProjection(lens.key, now);
    case IvraLens::Case::project:
        return projectProjection(lens.projectID, now);
    case IvraLens::Case::dailyReview:
        return dailyReviewProjection(lens.key, now);
    case IvraLens::Case::weeklyFeedback:
        return weekProjection(lens.key, now);
    case IvraLens::Case::surface:
    case IvraLens::Case::object:
    case IvraLens::Case::free:
        break;
    }
    return std::nullopt;
}

std::vector<QUuid> RepositoryIvraContextSource::projectIDs(const QString& name)
{
    const std::lock_guard guard(m_lock);
    const QString query = TextContainment::folded(IvraText::joinedWords(name));
    if (query.isEmpty())
        return {};
    std::vector<QUuid> ids;
    for (const ProjectCatalogRecord& record : projectCatalog()) {
        if (TextContainment::folded(IvraText::joinedWords(record.name)) == query)
            ids.push_back(record.id);
    }
    return ids;
}

void RepositoryIvraContextSource::closePastAways(std::vector<TimeBlock>& blocks, const QDateTime& now) const
{
    const QDateTime todayStart = ZedeRiviDayBoundary::rangeContaining(now, m_calendar).start;
    for (TimeBlock& block : blocks) {
        if (!HistoricalZedeRiviDayBoundary::isOpenAwayBlock(block) || block.startAt >= todayStart)
            continue;
        const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(block.startAt, m_calendar);
        std::vector<CapturedActivityEvent> events;
        if (m_repository.activityEvents)
            events = m_repository.activityEvents->loadActivityEventsOverlapping(day.start, day.end);
        const std::vector<TimeBlock> closed = HistoricalZedeRiviDayBoundary::closingAwayLeftOpen({ block }, events, day.end);
        if (!closed.empty())
            block = closed.front();
    }
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::todayProjection(
    const QString& dayKey, const QDateTime& now)
{
    const auto day = date(dayKey);
    if (!day)
        return std::nullopt;
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(*day, m_calendar);

    std::vector<TimeBlock> blocks = m_repository.timeBlocks->loadTimeBlocks(range.start, range.end);
    closePastAways(blocks, now);
    std::erase_if(blocks, [](const TimeBlock& block) { return block.state == TimeBlockState::skipped; });
    std::stable_sort(blocks.begin(), blocks.end(),
        [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });

    std::vector<ActionTodo> todos = m_repository.actionFeedback->loadActionTodos();
    std::erase_if(todos, [&](const ActionTodo& todo) { return !todo.address.isDay(dayKey); });

    const std::vector<ProjectCatalogRecord> catalog = projectCatalog();
    const QHash<QUuid, ProjectCatalogRecord> projects = byID(catalog);

    QSet<QUuid> ids;
    for (const TimeBlock& block : blocks) {
        for (const TimeBlockProjectAllocation& allocation : block.projectAllocations())
            ids.insert(allocation.theme.id);
    }
    for (const ActionTodo& todo : todos) {
        if (todo.projectID)
            ids.insert(*todo.projectID);
    }
    const std::vector<ProjectCatalogRecord> referencedProjects = referenced(catalog, ids);

    const std::optional<DailyReview> review = m_repository.actionFeedback->loadDailyReview(dayKey);

    const auto blockEnd = [&](const TimeBlock& block) { return block.endAt.value_or(now); };
    QHash<QUuid, double> secondsByProject;
    for (const TimeBlock& block : blocks) {
        const QDateTime start = std::max(block.startAt, range.start);
        const QDateTime end = std::min(blockEnd(block), range.end);
        const double clipped = std::max(0.0, secondsBetween(start, end));
        for (const TimeBlockProjectAllocation& allocation : block.projectAllocations())
            secondsByProject[allocation.theme.id] += clipped * allocation.fraction;
    }

    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::today(dayKey);
    for (const ProjectCatalogRecord& project : referencedProjects)
        projection.sources.push_back(B::projectSource(project, std::nullopt, secondsByProject.value(project.id)));
    for (const TimeBlock& block : blocks)
        projection.sources.push_back(B::blockSource(block, now));
    for (const ActionTodo& todo : todos)
        projection.sources.push_back(B::todoSource(todo, projects));
    if (review)
        projection.sources.push_back(B::reviewSource(*review));

    const auto clock = [&](const QDateTime& moment) { return m_calendar.format(moment, QStringLiteral("HH:mm")); };
    for (const TimeBlock& block : blocks)
        projection.facts.push_back({ clock(block.startAt) + QStringLiteral("–") + clock(blockEnd(block))
                + QStringLiteral(" · ") + block.title,
            { Builders::timeBlock(block.id) } });
    for (const ActionTodo& todo : todos)
        projection.facts.push_back(
            { QStringLiteral("Today Todo · ") + todo.title + QStringLiteral(" · ") + Json::enumName(todo.state),
                { Builders::todo(todo.id) } });
    for (const ProjectCatalogRecord& project : referencedProjects)
        projection.facts.push_back({ QStringLiteral("Project ") + project.name + QStringLiteral(" 今日分配 ")
                + B::seconds(secondsByProject.value(project.id)) + QStringLiteral(" 秒"),
            { Builders::project(project.id) } });
    if (review)
        projection.facts.push_back({ QStringLiteral("这一天已有保存的 Daily Review"), { Builders::dailyReview(dayKey) } });

    for (const TimeBlock& block : blocks) {
        const IvraContextSourceState state = B::sourceState(block.state);
        if (state == IvraContextSourceState::settled)
            continue;
        projection.uncertainty.push_back({ state == IvraContextSourceState::recording
                ? QStringLiteral("这个 Time Block 仍在记录")
                : QStringLiteral("这个 Time Block 尚未确认"),
            { Builders::timeBlock(block.id) } });
    }
    return projection;
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::dailyReviewProjection(
    const QString& dayKey, const QDateTime& now)
{
    auto projection = todayProjection(dayKey, now);
    if (projection)
        projection->resolvedLens = IvraLens::dailyReview(dayKey);
    return projection;
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::weekProjection(
    const QString& weekKey, const QDateTime& now)
{
    const auto interval = WeekPlanCalendar::interval(weekKey, m_calendar);
    if (!interval)
        return std::nullopt;

    std::vector<TimeBlock> blocks = m_repository.timeBlocks->loadTimeBlocks(interval->start, interval->end);
    closePastAways(blocks, now);
    std::erase_if(blocks, [](const TimeBlock& block) { return block.state == TimeBlockState::skipped; });

    const std::vector<ProjectCatalogRecord> catalog = projectCatalog();
    const QHash<QUuid, ProjectCatalogRecord> projects = byID(catalog);
    const WeekActualAllocation allocation = WeekActualAllocation::make(blocks, *interval, now, m_calendar);

    QHash<QUuid, ProjectWeeklyContext> contexts;
    QSet<QUuid> ids;
    QHash<QUuid, double> durations;
    for (const WeekActualAllocation::ProjectItem& item : allocation.projects) {
        durations.insert(item.projectID, item.duration);
        ids.insert(item.projectID);
    }
    for (const ProjectWeeklyContext& context : m_repository.weekPlan->loadProjectWeeklyContexts(weekKey)) {
        contexts.insert(context.projectID, context);
        ids.insert(context.projectID);
    }
    const std::vector<ProjectCatalogRecord> referencedProjects = referenced(catalog, ids);

    std::vector<ActionTodo> todos = m_repository.actionFeedback->loadActionTodos();
    std::erase_if(todos, [&](const ActionTodo& todo) { return !todo.address.isWeek(weekKey); });

    const std::optional<WeeklyFeedbackJudgment> judgment = m_repository.weekPlan->loadWeeklyFeedbackJudgment(weekKey);

    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::weeklyFeedback(weekKey);
    for (const ProjectCatalogRecord& project : referencedProjects) {
        const auto context = contexts.constFind(project.id);
        const auto duration = durations.constFind(project.id);
        projection.sources.push_back(B::projectSource(project,
            context == contexts.constEnd() ? std::nullopt : std::optional(*context),
            duration == durations.constEnd() ? std::nullopt : std::optional(*duration)));
    }
    for (const ActionTodo& todo : todos)
        projection.sources.push_back(B::todoSource(todo, projects));
    if ((judgment && !judgment->isEmpty()) || allocation.unassignedDuration > 0)
        projection.sources.push_back(B::weeklyFeedbackSource(weekKey, judgment, allocation.unassignedDuration));

    for (const WeekActualAllocation::ProjectItem& item : allocation.projects) {
        const auto project = projects.constFind(item.projectID);
        if (project == projects.constEnd())
            continue;
        projection.facts.push_back({ QStringLiteral("Project ") + project->name + QStringLiteral(" 本周分配 ")
                + B::seconds(item.duration) + QStringLiteral(" 秒"),
            { Builders::project(item.projectID) } });
    }
    if (allocation.unassignedDuration > 0)
        projection.facts.push_back({ QStringLiteral("本周未分配 Project 的时间为 ")
                + B::seconds(allocation.unassignedDuration) + QStringLiteral(" 秒"),
            { Builders::weeklyFeedback(weekKey) } });
    return projection;
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::projectProjection(
    const QUuid& id, const QDateTime& now)
{
    const std::vector<ProjectCatalogRecord> catalog = projectCatalog();
    const ProjectCatalogRecord* project = firstProject(catalog, id);
    if (!project)
        return std::nullopt;
    const ProjectDetailSnapshot detail = m_repository.projectCatalog->loadProjectDetail(id, now, m_calendar);
    const double actual = detail.weeklyActuals.empty() ? 0.0 : detail.weeklyActuals.back().duration;

    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::project(id);
    projection.sources.push_back(B::projectSource(*project, detail.weeklyContext, actual));
    for (const ProjectRecentTimeBlock& block : detail.recentBlocks)
        projection.sources.push_back(B::recentBlockSource(block, *project));

    projection.facts.push_back({ QStringLiteral("Project ") + project->name + QStringLiteral(" 本周 Actual 为 ")
            + B::seconds(actual) + QStringLiteral(" 秒"),
        { Builders::project(id) } });
    for (const ProjectRecentTimeBlock& block : detail.recentBlocks)
        projection.facts.push_back({ QStringLiteral("最近 Time Block · ") + block.title + QStringLiteral(" · ")
                + B::seconds(std::max(0.0, secondsBetween(block.startAt, block.endAt)) * block.allocationFraction)
                + QStringLiteral(" 秒"),
            { Builders::timeBlock(block.id) } });
    return projection;
}

std::optional<IvraCanonicalContextProjection> RepositoryIvraContextSource::projectWeekProjection(
    const QUuid& projectID, const QString& weekKey, const QDateTime& now)
{
    const std::lock_guard guard(m_lock);
    const std::vector<ProjectCatalogRecord> catalog = projectCatalog();
    const ProjectCatalogRecord* project = firstProject(catalog, projectID);
    if (!project)
        return std::nullopt;
    const auto week = weekProjection(weekKey, now);
    if (!week)
        return std::nullopt;

    const IvraLocalSourceReference reference = Builders::project(projectID);
    const auto cites = [&](const auto& item) {
        return std::find(item.references.begin(), item.references.end(), reference) != item.references.end();
    };
    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::weeklyFeedback(weekKey);
    for (const IvraCanonicalContextSource& source : week->sources) {
        if (source.reference == reference)
            projection.sources.push_back(source);
    }
    if (projection.sources.empty())
        projection.sources.push_back(B::projectSource(*project, std::nullopt, std::nullopt));
    std::copy_if(week->facts.begin(), week->facts.end(), std::back_inserter(projection.facts), cites);
    std::copy_if(week->userTexts.begin(), week->userTexts.end(), std::back_inserter(projection.userTexts), cites);
    std::copy_if(week->uncertainty.begin(), week->uncertainty.end(), std::back_inserter(projection.uncertainty), cites);
    return projection;
}

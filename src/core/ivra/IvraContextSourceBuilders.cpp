#include "core/ivra/IvraContextSourceBuilders.h"

#include <cmath>

namespace IvraContextSourceBuilders {

namespace {

using Key = IvraContextFieldKey;

IvraCanonicalContextSource source(
    IvraLocalSourceReference reference, IvraContextSourceState state = IvraContextSourceState::settled)
{
    IvraCanonicalContextSource made;
    made.kind = sourceKindOf(reference);
    made.reference = std::move(reference);
    made.state = state;
    return made;
}

void add(IvraCanonicalContextSource& source, Key key, const QString& value, bool isUserAuthored = false)
{
    source.fields.push_back({ key, value, isUserAuthored });
}

double secondsBetween(const QDateTime& start, const QDateTime& end)
{
    return std::max(0.0, static_cast<double>(start.msecsTo(end)) / 1000.0);
}

} // namespace

QString instant(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

qint64 roundedSeconds(double duration)
{
    return std::isfinite(duration) ? std::llround(duration) : 0;
}

QString seconds(double duration)
{
    return QString::number(roundedSeconds(duration));
}

IvraContextSourceState sourceState(TimeBlockState state)
{
    switch (state) {
    case TimeBlockState::recording:
        return IvraContextSourceState::recording;
    case TimeBlockState::needsConfirmation:
    case TimeBlockState::idle:
    case TimeBlockState::mergeSuggested:
        return IvraContextSourceState::unresolved;
    case TimeBlockState::confirmed:
    case TimeBlockState::skipped:
    case TimeBlockState::deviated:
        break;
    }
    return IvraContextSourceState::settled;
}

IvraCanonicalContextSource blockSource(const TimeBlock& block, const QDateTime& now)
{
    const QDateTime end = block.endAt.value_or(now);
    auto made = source(IvraLocalSourceReference::timeBlock(block.id), sourceState(block.state));
    add(made, Key::start, instant(block.startAt));
    add(made, Key::end, instant(end));
    add(made, Key::durationSeconds, seconds(secondsBetween(block.startAt, end)));
    add(made, Key::description, block.title);
    add(made, Key::label, transportKey(block.label));
    add(made, Key::confirmation, Json::enumName(block.state));
    if (block.theme)
        add(made, Key::project, block.theme->name);
    if (block.userNote)
        add(made, Key::userNote, *block.userNote, true);
    return made;
}

IvraCanonicalContextSource recentBlockSource(const ProjectRecentTimeBlock& block, const ProjectCatalogRecord& project)
{
    auto made = source(IvraLocalSourceReference::timeBlock(block.id));
    add(made, Key::start, instant(block.startAt));
    add(made, Key::end, instant(block.endAt));
    add(made, Key::durationSeconds, seconds(secondsBetween(block.startAt, block.endAt) * block.allocationFraction));
    add(made, Key::description, block.title);
    add(made, Key::project, project.name);
    return made;
}

IvraCanonicalContextSource todoSource(const ActionTodo& todo, const QHash<QUuid, ProjectCatalogRecord>& projects)
{
    auto made = source(IvraLocalSourceReference::todo(todo.id));
    add(made, Key::title, todo.title, true);
    add(made, Key::placement, todo.address.key);
    add(made, Key::state, Json::enumName(todo.state));
    if (todo.note)
        add(made, Key::note, *todo.note, true);
    if (todo.projectID) {
        if (const auto found = projects.constFind(*todo.projectID); found != projects.constEnd())
            add(made, Key::project, found->name);
    }
    return made;
}

IvraCanonicalContextSource reviewSource(const DailyReview& review)
{
    auto made = source(IvraLocalSourceReference::dailyReview(review.localDateKey));
    add(made, Key::dayKey, review.localDateKey);
    add(made, Key::state, QStringLiteral("saved"));
    switch (review.progressDecision.kind) {
    case DailyProgressDecision::Kind::text:
        add(made, Key::judgment, review.progressDecision.text, true);
        break;
    case DailyProgressDecision::Kind::noClearProgress:
        add(made, Key::judgment, QStringLiteral("没有明确进展"), true);
        break;
    case DailyProgressDecision::Kind::notProvided:
        break;
    }
    if (review.signalText)
        add(made, Key::note, *review.signalText, true);
    return made;
}

IvraCanonicalContextSource weeklyFeedbackSource(
    const QString& weekKey, const std::optional<WeeklyFeedbackJudgment>& judgment, double unassignedDuration)
{
    auto made = source(IvraLocalSourceReference::weeklyFeedback(weekKey));
    add(made, Key::weekKey, weekKey);
    if (unassignedDuration > 0)
        add(made, Key::unassignedDurationSeconds, seconds(unassignedDuration));
    if (judgment) {
        if (judgment->keptJudgment)
            add(made, Key::judgment, *judgment->keptJudgment, true);
        QStringList notes;
        if (judgment->nextAdjustment)
            notes << *judgment->nextAdjustment;
        if (judgment->explicitNonAction)
            notes << *judgment->explicitNonAction;
        if (!notes.isEmpty())
            add(made, Key::note, notes.join(QStringLiteral("；")), true);
    }
    return made;
}

IvraCanonicalContextSource projectSource(const ProjectCatalogRecord& project,
    const std::optional<ProjectWeeklyContext>& weeklyContext, std::optional<double> actualDuration)
{
    auto made = source(IvraLocalSourceReference::project(project.id));
    add(made, Key::name, project.name);
    add(made, Key::lifecycle, Json::enumName(project.status));
    if (weeklyContext) {
        if (weeklyContext->goalText)
            add(made, Key::weeklyGoal, *weeklyContext->goalText, true);
        if (weeklyContext->timeReferenceKind && weeklyContext->durationMinutes)
            add(made, Key::timeReference,
                Json::enumName(*weeklyContext->timeReferenceKind) + QLatin1Char(':')
                    + QString::number(*weeklyContext->durationMinutes * 60),
                true);
    }
    if (actualDuration)
        add(made, Key::actualDurationSeconds, seconds(*actualDuration));
    return made;
}

} // namespace IvraContextSourceBuilders

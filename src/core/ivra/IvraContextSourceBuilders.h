#pragma once

#include "core/TimeBlock.h"
#include "core/ivra/IvraContextRecords.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"
#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectRecentTimeBlock.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeeklyFeedbackJudgment.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <optional>

// One local record as one canonical context source: which fields it carries, in which
// order, how each value is written and which count as the user's own words. Pure.
namespace IvraContextSourceBuilders {

// An instant in UTC with "Z" and whole seconds.
QString instant(const QDateTime& moment);
// Whole seconds, halves away from zero.
QString seconds(double duration);
qint64 roundedSeconds(double duration);
IvraContextSourceState sourceState(TimeBlockState state);

IvraCanonicalContextSource blockSource(const TimeBlock& block, const QDateTime& now);
IvraCanonicalContextSource recentBlockSource(const ProjectRecentTimeBlock& block, const ProjectCatalogRecord& project);
IvraCanonicalContextSource todoSource(const ActionTodo& todo, const QHash<QUuid, ProjectCatalogRecord>& projects);
IvraCanonicalContextSource reviewSource(const DailyReview& review);
IvraCanonicalContextSource weeklyFeedbackSource(
    const QString& weekKey, const std::optional<WeeklyFeedbackJudgment>& judgment, double unassignedDuration);
IvraCanonicalContextSource projectSource(const ProjectCatalogRecord& project,
    const std::optional<ProjectWeeklyContext>& weeklyContext, std::optional<double> actualDuration);

} // namespace IvraContextSourceBuilders

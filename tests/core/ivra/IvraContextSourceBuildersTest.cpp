#include "core/ivra/IvraContextSourceBuilders.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using Key = IvraContextFieldKey;
namespace B = IvraContextSourceBuilders;

const QUuid projectID(QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"));
const QDateTime start = QDateTime(QDate(2025, 3, 4), QTime(1, 15, 30, 123), QTimeZone::utc());

std::vector<std::pair<Key, QString>> pairs(const IvraCanonicalContextSource& source)
{
    std::vector<std::pair<Key, QString>> found;
    for (const IvraContextField& field : source.fields)
        found.emplace_back(field.key, field.value);
    return found;
}

std::vector<Key> userAuthored(const IvraCanonicalContextSource& source)
{
    std::vector<Key> found;
    for (const IvraContextField& field : source.fields) {
        if (field.isUserAuthored)
            found.push_back(field.key);
    }
    return found;
}

ProjectCatalogRecord project(ProjectLifecycleStatus status = ProjectLifecycleStatus::ongoing)
{
    ProjectCatalogRecord record;
    record.id = projectID;
    record.name = QStringLiteral("写作");
    record.status = status;
    return record;
}

TEST(IvraContextSourceBuildersTest, ABlockShowsItsWholeSpanInWholeSecondsAndOnlyItsNoteAsTheUsers)
{
    const struct {
        double seconds;
        QString written;
    } spans[] = { { 89.5, "90" }, { 89.4, "89" }, { -30, "0" }, { 1800, "1800" } };
    for (const auto& span : spans) {
        TimeBlock block;
        block.startAt = start;
        block.endAt = start.addMSecs(static_cast<qint64>(span.seconds * 1000));
        EXPECT_EQ(pairs(B::blockSource(block, start))[2], std::pair(Key::durationSeconds, span.written)) << span.seconds;
    }

    TimeBlock open;
    open.id = projectID;
    open.startAt = start;
    open.title = QStringLiteral("写稿");
    open.label = TimeBlockLabel::writing;
    open.state = TimeBlockState::recording;
    open.theme = Theme { projectID, QStringLiteral("写作") };
    open.userNote = QString();
    const auto source = B::blockSource(open, start.addSecs(1800));
    EXPECT_EQ(source.reference, IvraLocalSourceReference::timeBlock(projectID));
    EXPECT_EQ(source.state, IvraContextSourceState::recording);
    EXPECT_EQ(pairs(source),
        (std::vector<std::pair<Key, QString>> { { Key::start, "2025-03-04T01:15:30Z" },
            { Key::end, "2025-03-04T01:45:30Z" }, { Key::durationSeconds, "1800" }, { Key::description, "写稿" },
            { Key::label, "writing" }, { Key::confirmation, "recording" }, { Key::project, "写作" },
            { Key::userNote, "" } }));
    EXPECT_EQ(userAuthored(source), std::vector<Key> { Key::userNote });
}

TEST(IvraContextSourceBuildersTest, ARecentBlockCountsOnlyTheProjectsShare)
{
    const ProjectRecentTimeBlock block { projectID, start, start.addSecs(3600), QStringLiteral("写稿"), 0.25 };
    const auto source = B::recentBlockSource(block, project());
    EXPECT_EQ(source.state, IvraContextSourceState::settled);
    EXPECT_EQ(pairs(source),
        (std::vector<std::pair<Key, QString>> { { Key::start, "2025-03-04T01:15:30Z" },
            { Key::end, "2025-03-04T02:15:30Z" }, { Key::durationSeconds, "900" }, { Key::description, "写稿" },
            { Key::project, "写作" } }));
}

TEST(IvraContextSourceBuildersTest, ATodoShowsItsPlacementKeyAndItsProjectOnlyWhenKnown)
{
    ActionTodo todo;
    todo.title = QStringLiteral("交稿");
    todo.address = ActionTodoAddress::week(QStringLiteral("2025-03-03"));
    todo.state = ActionTodoState::dropped;
    todo.note = QStringLiteral("周五前");
    todo.projectID = QUuid::createUuid();
    const QHash<QUuid, ProjectCatalogRecord> projects { { projectID, project() } };
    const auto unknown = B::todoSource(todo, projects);
    EXPECT_EQ(pairs(unknown),
        (std::vector<std::pair<Key, QString>> {
            { Key::title, "交稿" }, { Key::placement, "2025-03-03" }, { Key::state, "dropped" }, { Key::note, "周五前" } }));
    EXPECT_EQ(userAuthored(unknown), (std::vector<Key> { Key::title, Key::note }));
    todo.projectID = projectID;
    EXPECT_EQ(pairs(B::todoSource(todo, projects)).back(), std::pair(Key::project, QStringLiteral("写作")));
}

TEST(IvraContextSourceBuildersTest, AReviewCarriesItsJudgmentAsTheUsersWordsWhenOneWasMade)
{
    DailyReview review;
    review.localDateKey = QStringLiteral("2025-03-04");
    EXPECT_EQ(pairs(B::reviewSource(review)),
        (std::vector<std::pair<Key, QString>> { { Key::dayKey, "2025-03-04" }, { Key::state, "saved" } }));
    review.progressDecision = DailyProgressDecision::noClearProgress();
    review.signalText = QStringLiteral("太累");
    const auto source = B::reviewSource(review);
    EXPECT_EQ(pairs(source),
        (std::vector<std::pair<Key, QString>> { { Key::dayKey, "2025-03-04" }, { Key::state, "saved" },
            { Key::judgment, "没有明确进展" }, { Key::note, "太累" } }));
    EXPECT_EQ(userAuthored(source), (std::vector<Key> { Key::judgment, Key::note }));
}

TEST(IvraContextSourceBuildersTest, AWeeksFeedbackJoinsItsAdjustmentsAndShowsOnlyUnassignedTime)
{
    const QString week = QStringLiteral("2025-03-03");
    EXPECT_EQ(pairs(B::weeklyFeedbackSource(week, std::nullopt, 0)),
        (std::vector<std::pair<Key, QString>> { { Key::weekKey, week } }));
    WeeklyFeedbackJudgment judgment;
    judgment.explicitNonAction = QStringLiteral("不加班");
    EXPECT_EQ(pairs(B::weeklyFeedbackSource(week, judgment, 7200)),
        (std::vector<std::pair<Key, QString>> {
            { Key::weekKey, week }, { Key::unassignedDurationSeconds, "7200" }, { Key::note, "不加班" } }));
    judgment.keptJudgment = QStringLiteral("早起");
    judgment.nextAdjustment = QStringLiteral("少开会");
    const auto source = B::weeklyFeedbackSource(week, judgment, 0);
    EXPECT_EQ(pairs(source),
        (std::vector<std::pair<Key, QString>> {
            { Key::weekKey, week }, { Key::judgment, "早起" }, { Key::note, "少开会；不加班" } }));
    EXPECT_EQ(userAuthored(source), (std::vector<Key> { Key::judgment, Key::note }));
}

TEST(IvraContextSourceBuildersTest, AProjectShowsItsWeeklyReferenceOnlyWithBothKindAndDuration)
{
    ProjectWeeklyContext context;
    context.timeReferenceKind = WeeklyTimeReferenceKind::maximum;
    context.durationMinutes = 120;
    EXPECT_EQ(pairs(B::projectSource(project(ProjectLifecycleStatus::ended), context, 0.0)),
        (std::vector<std::pair<Key, QString>> { { Key::name, "写作" }, { Key::lifecycle, "ended" },
            { Key::timeReference, "maximum:7200" }, { Key::actualDurationSeconds, "0" } }));
    context.durationMinutes.reset();
    context.goalText = QStringLiteral("写完");
    const auto source = B::projectSource(project(), context, std::nullopt);
    EXPECT_EQ(pairs(source),
        (std::vector<std::pair<Key, QString>> {
            { Key::name, "写作" }, { Key::lifecycle, "ongoing" }, { Key::weeklyGoal, "写完" } }));
    EXPECT_EQ(userAuthored(source), std::vector<Key> { Key::weeklyGoal });
}

} // namespace

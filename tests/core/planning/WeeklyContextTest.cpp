#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeekPlanContextSource.h"
#include "core/planning/WeekPlanMode.h"
#include "core/planning/WeekPlanPersistenceIssue.h"
#include "core/planning/WeeklyFeedbackJudgment.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

ProjectWeeklyContext context()
{
    return { QStringLiteral("2025-03-03"), id(1), std::nullopt, std::nullopt, std::nullopt, 0, true, utc(2025, 3, 3, 9) };
}

TEST(ProjectWeeklyContextNormalized, DurationFollowsTheKind)
{
    struct Case {
        std::optional<WeeklyTimeReferenceKind> kind;
        std::optional<std::int64_t> minutes;
        std::optional<std::int64_t> normalized;
    };
    const auto desired = WeeklyTimeReferenceKind::desired;
    const Case cases[] = {
        { desired, std::nullopt, 60 },
        { desired, 20, 30 },
        { desired, 30, 30 },
        { desired, 10080, 10080 },
        { desired, 20000, 10080 },
        { desired, -5, 30 },
        { WeeklyTimeReferenceKind::maximum, std::nullopt, 60 },
        { std::nullopt, 90, std::nullopt },
    };
    for (const Case& c : cases) {
        ProjectWeeklyContext input = context();
        input.timeReferenceKind = c.kind;
        input.durationMinutes = c.minutes;
        const ProjectWeeklyContext out = input.normalized();
        EXPECT_EQ(out.durationMinutes, c.normalized) << c.minutes.value_or(-1);
        EXPECT_EQ(out.timeReferenceKind, c.kind);
        EXPECT_EQ(out.updatedAt, input.updatedAt);
        EXPECT_EQ(out.normalized(), out);
    }
}

TEST(ProjectWeeklyContextNormalized, OrderAndGoal)
{
    ProjectWeeklyContext input = context();
    input.order = -3;
    input.goalText = QStringLiteral(" \n ");
    EXPECT_EQ(input.normalized().order, 0);
    EXPECT_EQ(input.normalized().goalText, std::nullopt);
    input.order = 7;
    input.goalText = QStringLiteral("  写完 第二章 \n");
    EXPECT_EQ(input.normalized().order, 7);
    EXPECT_EQ(input.normalized().goalText, QStringLiteral("写完 第二章"));
}

TEST(ProjectWeeklyContextJson, AbsentFieldsAndKinds)
{
    const QJsonObject json = context().toJson();
    for (const char* key : { "goalText", "timeReferenceKind", "durationMinutes" })
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    EXPECT_EQ(Json::decode<ProjectWeeklyContext>(json), context());

    ProjectWeeklyContext full = context();
    full.goalText = QStringLiteral("目标");
    full.timeReferenceKind = WeeklyTimeReferenceKind::maximum;
    full.durationMinutes = 120;
    EXPECT_EQ(full.toJson().value("timeReferenceKind").toString(), "maximum");
    EXPECT_EQ(Json::decodeText<ProjectWeeklyContext>(Json::encodeText(full)), full);

    QJsonObject bad = json;
    bad.insert("timeReferenceKind", "Maximum");
    EXPECT_THROW(Json::decode<ProjectWeeklyContext>(bad), Json::DecodingError);
    EXPECT_EQ(Json::enumFromName<WeeklyTimeReferenceKind>("maximum"), WeeklyTimeReferenceKind::maximum);
    EXPECT_EQ(Json::enumFromName<WeeklyTimeReferenceKind>("Maximum"), std::nullopt);
}

TEST(WeeklyFeedbackJudgment, EmptinessAndTrimming)
{
    WeeklyFeedbackJudgment j { QStringLiteral("2025-03-03"), std::nullopt, std::nullopt, std::nullopt, utc(2025, 3, 9) };
    EXPECT_TRUE(j.isEmpty());
    j.nextAdjustment = QStringLiteral("\n");
    EXPECT_TRUE(j.isEmpty());
    for (WeeklyFeedbackField field :
        { WeeklyFeedbackField::keptJudgment, WeeklyFeedbackField::nextAdjustment, WeeklyFeedbackField::explicitNonAction }) {
        WeeklyFeedbackJudgment one = j;
        one.setText(field, QStringLiteral("x"));
        EXPECT_FALSE(one.isEmpty());
    }
    j.keptJudgment = QStringLiteral(" ");
    j.explicitNonAction = QStringLiteral("  少开会 ");
    const WeeklyFeedbackJudgment trimmed = j.trimmed();
    EXPECT_EQ(trimmed.keptJudgment, std::nullopt);
    EXPECT_EQ(trimmed.nextAdjustment, std::nullopt);
    EXPECT_EQ(trimmed.explicitNonAction, QStringLiteral("少开会"));
    EXPECT_EQ(Json::decodeText<WeeklyFeedbackJudgment>(Json::encodeText(j)), j);
}

TEST(WeekPlanVocabulary, RawValuesAndIssues)
{
    EXPECT_EQ(Json::enumFromName<WeekPlanMode>(QStringLiteral("计划")), WeekPlanMode::plan);
    EXPECT_EQ(Json::enumFromName<WeekPlanMode>(QStringLiteral("plan")), std::nullopt);
    EXPECT_EQ(Json::enumFromName<WeekPlanContextSource>("previousJudgment"), WeekPlanContextSource::previousJudgment);
    EXPECT_EQ(Json::enumFromName<WeekPlanContextSource>("PreviousJudgment"), std::nullopt);

    using O = WeekPlanPersistenceIssue::Operation;
    const std::pair<O, const char*> banners[] = { { O::load, "这周的内容暂时无法读取" },
        { O::saveContext, "这次计划调整还没有保存" }, { O::removeContext, "这次计划调整还没有保存" },
        { O::saveJudgment, "这次判断还没有保存" } };
    for (const auto& [operation, text] : banners)
        EXPECT_EQ((WeekPlanPersistenceIssue { operation, {}, {}, {} }.bannerText()), QString::fromUtf8(text));
    const WeekPlanPersistenceIssue a { O::load, QStringLiteral("2025-03-03"), std::nullopt, QStringLiteral("a") };
    WeekPlanPersistenceIssue b = a;
    b.diagnosticMessage = QStringLiteral("b");
    EXPECT_NE(a, b);
}

} // namespace

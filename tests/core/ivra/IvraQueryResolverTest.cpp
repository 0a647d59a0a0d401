#include "core/ivra/IvraQueryResolver.h"
#include "core/ivra/IvraText.h"

#include "IvraQueryPlanningTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace IvraQueryPlanningTest;
using C = IvraEvidenceCapability;
using T = IvraSymbolicTimeKind;
using Scope = IvraResolvedEvidenceScope;
using SurfaceKind = IvraSurfaceContext::Kind;

const QString zone = QStringLiteral("Asia/Shanghai");
const QUuid p(QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"));
const QUuid q(QStringLiteral("{00000000-0000-4000-8000-0000000000A2}"));

class IvraQueryResolverTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedEvidence> evidence = std::make_shared<ScriptedEvidence>();
    IvraQueryResolver resolver { evidence, Calendar(zone) };
    // Wednesday 5 March 2025, 12:00 in Shanghai.
    QDateTime now = *Calendar(zone).date(2025, 3, 5, 12);
    IvraSurfaceContext surface {};

    std::variant<IvraQueryResolution, IvraContractError> resolve(std::vector<IvraPlanQuery> queries)
    {
        try {
            return resolver.resolve(evidencePlan(std::move(queries)), surface, now);
        } catch (const IvraContractFailure& failure) {
            return failure.error;
        }
    }
    // The one scope a single query resolves to, or its error.
    std::variant<Scope, IvraContractError> scope(const IvraPlanQuery& single)
    {
        const auto result = resolve({ single });
        if (const auto* error = std::get_if<IvraContractError>(&result))
            return *error;
        const auto& resolution = std::get<IvraQueryResolution>(result);
        if (resolution.plan.queries.size() != 1)
            return IvraContractError::unsupportedLens; // stands for "not one query"
        return resolution.plan.queries[0].scope;
    }
};

TEST_F(IvraQueryResolverTest, QueryIDsAreALowerCaseQAndANumberFromOneToNinetyNine)
{
    for (const char* id : { "q1", "q9", "q10", "q99" })
        EXPECT_TRUE(IvraQueryResolver::isQueryID(QString::fromLatin1(id))) << id;
    for (const char* id : { "q0", "q01", "q100", "Q1", "q", "", "q1\n", " q1", "q1a" })
        EXPECT_FALSE(IvraQueryResolver::isQueryID(QString::fromLatin1(id))) << id;
    EXPECT_EQ(resolve({ query("q01", C::todos) }), (std::variant<IvraQueryResolution, IvraContractError>(IvraContractError::invalidPlan)));
    EXPECT_EQ(resolve({ query("q1", C::todos), query("q1", C::timePlacement) }),
        (std::variant<IvraQueryResolution, IvraContractError>(IvraContractError::invalidPlan)));
}

TEST_F(IvraQueryResolverTest, APlanMustBeAnEvidencePlanOfOneToSixQueriesWithoutAnAnswer)
{
    std::vector<IvraPlanQuery> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back(query(QStringLiteral("q%1").arg(i), C::timePlacement, time(T::relativeDay, -i)));
    EXPECT_TRUE(std::holds_alternative<IvraQueryResolution>(resolve(six)));
    six.push_back(query("q7", C::todos));
    EXPECT_EQ(std::get<IvraContractError>(resolve(six)), IvraContractError::invalidPlan);
    EXPECT_EQ(std::get<IvraContractError>(resolve({})), IvraContractError::invalidPlan);

    auto withAnswer = evidencePlan({ query("q1", C::todos) });
    withAnswer.answer = QStringLiteral("好");
    EXPECT_THROW(resolver.resolve(withAnswer, surface, now), IvraContractFailure);
    auto direct = evidencePlan({ query("q1", C::todos) });
    direct.outcome = IvraPlanOutcomeKind::direct;
    EXPECT_THROW(resolver.resolve(direct, surface, now), IvraContractFailure);
}

TEST_F(IvraQueryResolverTest, SymbolicTimesBecomeDayAndWeekKeys)
{
    const IvraSurfaceContext week { SurfaceKind::weekPlan, QStringLiteral("2025-02-24"), true };
    const IvraSurfaceContext day { SurfaceKind::zedeRivi, QStringLiteral("2025-3-1"), false };
    const IvraSurfaceContext settings { SurfaceKind::settings, {}, false };
    const struct {
        IvraPlanQuery query;
        IvraSurfaceContext surface;
        std::variant<Scope, IvraContractError> expected;
    } cases[] = {
        { query("q1", C::todos), {}, Scope::day("2025-03-05") },
        { query("q1", C::timePlacement, time(T::relativeDay, -366)), {}, Scope::day("2024-03-04") },
        { query("q1", C::timePlacement, time(T::relativeDay, 366)), {}, Scope::day("2026-03-06") },
        { query("q1", C::timePlacement, time(T::relativeDay, -367)), {}, IvraContractError::invalidPlan },
        { query("q1", C::timePlacement, time(T::relativeDay, 367)), {}, IvraContractError::invalidPlan },
        { query("q1", C::timePlacement, time(T::relativeDay)), {}, IvraContractError::invalidPlan },
        { query("q1", C::dailyReview, date(2025, 2, 30)), {}, IvraContractError::invalidDate },
        { query("q1", C::dailyReview, date(2025, 13, 1)), {}, IvraContractError::invalidDate },
        { query("q1", C::dailyReview, date(2025, 2, std::nullopt)), {}, IvraContractError::invalidPlan },
        { query("q1", C::dailyReview, date(2024, 2, 29)), {}, Scope::day("2024-02-29") },
        // The year of `now` decides; a given year is ignored.
        { query("q1", C::todos, date(2024, 2, 29, T::monthDay)), {}, IvraContractError::invalidDate },
        { query("q1", C::todos, date(std::nullopt, 3, 1, T::monthDay)), {}, Scope::day("2025-03-01") },
        { query("q1", C::todos, time(T::currentWeek)), {}, IvraContractError::invalidPlan },
        { query("q1", C::todos, time(T::surfaceSelection)), day, Scope::day("2025-3-1") },
        { query("q1", C::todos, time(T::surfaceSelection)), { SurfaceKind::dayPlan, {}, false }, Scope::day("2025-03-05") },
        { query("q1", C::todos, time(T::surfaceSelection)), week, IvraContractError::unresolvedReference },
        { query("q1", C::weeklyAllocation), {}, Scope::week("2025-03-03") },
        { query("q1", C::weeklyAllocation, time(T::relativeWeek, -52)), {}, Scope::week("2024-03-04") },
        { query("q1", C::weeklyAllocation, time(T::relativeWeek, 52)), {}, Scope::week("2026-03-02") },
        { query("q1", C::weeklyAllocation, time(T::relativeWeek, 53)), {}, IvraContractError::invalidPlan },
        { query("q1", C::weeklyAllocation, date(2025, 3, 6)), {}, Scope::week("2025-03-03") },
        { query("q1", C::weeklyAllocation, time(T::surfaceSelection)), week, Scope::week("2025-02-24") },
        { query("q1", C::weeklyAllocation, time(T::surfaceSelection)), day, IvraContractError::unresolvedReference },
        { query("q1", C::recentSources, date(2025, 2, 30)), settings, Scope::sources() },
    };
    for (const auto& c : cases) {
        surface = c.surface;
        EXPECT_EQ(scope(c.query), c.expected) << c.query.id.toStdString() << " " << Json::enumName(c.query.capability).toStdString()
                                              << " " << (c.query.time ? Json::enumName(c.query.time->kind).toStdString() : "none");
    }
}

TEST_F(IvraQueryResolverTest, ProjectNamesAreLookedUpNormalisedAndAnsweredWhenNoneOrSeveralMatch)
{
    evidence->projectsByName = { { QStringLiteral("Deep Work"), { p } }, { QStringLiteral("写作"), { p, q } } };
    EXPECT_EQ(scope(query("q1", C::project, date(2025, 2, 30), QStringLiteral("  Deep   Work "))), (std::variant<Scope, IvraContractError>(Scope::project(p))));
    EXPECT_EQ(scope(query("q1", C::project, time(T::relativeWeek, -1), QStringLiteral("Deep Work"))),
        (std::variant<Scope, IvraContractError>(Scope::projectWeek(p, QStringLiteral("2025-02-24")))));
    EXPECT_EQ(scope(query("q1", C::project, {}, QStringLiteral(" \n"))), (std::variant<Scope, IvraContractError>(IvraContractError::invalidPlan)));
    EXPECT_EQ(scope(query("q1", C::project)), (std::variant<Scope, IvraContractError>(IvraContractError::invalidPlan)));

    const auto missing = std::get<IvraQueryResolution>(resolve({ query("q1", C::todos),
        query("q2", C::project, {}, QStringLiteral(" 新  项目 ")), query("q3", C::todos, date(2025, 2, 30)) }));
    EXPECT_EQ(missing.kind, IvraQueryResolution::Kind::projectNotFound);
    EXPECT_EQ(missing.text, QStringLiteral("没有找到名为“新 项目”的 Project。"));
    // An ambiguous name ends resolution before a later query's bad id is seen.
    const auto ambiguous
        = std::get<IvraQueryResolution>(resolve({ query("q1", C::project, {}, QStringLiteral("写作")), query("q0", C::todos) }));
    EXPECT_EQ(ambiguous, (IvraQueryResolution { IvraQueryResolution::Kind::ambiguousProject, {},
                             QStringLiteral("有多个同名 Project。请告诉我你指的是哪一个。") }));

    evidence->failing = true;
    EXPECT_THROW(resolve({ query("q1", C::project, {}, QStringLiteral("写作")) }), std::runtime_error);
}

TEST_F(IvraQueryResolverTest, RepeatedQueriesKeepTheFirstIDAndDifferentCapabilitiesStay)
{
    const auto resolution = std::get<IvraQueryResolution>(resolve({ query("q1", C::todos), query("q2", C::todos,
        time(T::currentDay)), query("q3", C::timePlacement), query("q4", C::todos, time(T::relativeDay, -1)) }));
    EXPECT_EQ(resolution.plan,
        (IvraResolvedQueryPlan { QStringLiteral("回顾"),
            { { "q1", C::todos, Scope::day("2025-03-05") }, { "q3", C::timePlacement, Scope::day("2025-03-05") },
                { "q4", C::todos, Scope::day("2025-03-04") } } }));
}

TEST_F(IvraQueryResolverTest, KeysAreReadBackToNoonWithoutACheck)
{
    const Calendar calendar(zone);
    EXPECT_EQ(IvraQueryResolver::date(QStringLiteral("2025-3-5"), calendar), calendar.date(2025, 3, 5, 12));
    EXPECT_EQ(IvraQueryResolver::date(QStringLiteral("2025-03"), calendar), std::nullopt);
    EXPECT_EQ(resolver.validatedDate(2024, 2, 29), *calendar.date(2024, 2, 29, 12));
    EXPECT_THROW(resolver.validatedDate(2025, 0, 10), IvraContractFailure);
    EXPECT_THROW(resolver.validatedDate(5000000000LL, 1, 1), IvraContractFailure);
    EXPECT_TRUE(IvraQueryResolver::isWeek(T::relativeWeek));
    EXPECT_FALSE(IvraQueryResolver::isWeek(T::surfaceSelection));
}

// The one integer reading of the companion's keys: a sign, digits, 64 bits, nothing else.
TEST(IvraTextTest, DecimalIntegersTakeOneSignDigitsAndTheWhole64BitRange)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        { "0", 0 },
        { "+7", 7 },
        { "-12", -12 },
        { "007", 7 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775809", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "--1", std::nullopt },
        { " 1", std::nullopt },
        { "1.0", std::nullopt },
        { "\u0661", std::nullopt }, // an Arabic-Indic one is not a decimal digit here
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IvraText::decimalInteger(QString::fromUtf8(text)), expected) << text;
    }
}

} // namespace

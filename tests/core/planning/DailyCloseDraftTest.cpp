#include "core/planning/DailyCloseDraft.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

using D = DailyCloseTomorrowDecision;
using E = DailyCloseExtraTodo;
using R = DailyCloseTodoResolution;

// X (1) and Y (2) are todos of the closed day; Z (3) is not.
const QUuid X = id(1);
const QUuid Y = id(2);
const QUuid Z = id(3);

DailyCloseDraft draft()
{
    DailyCloseDraft d;
    d.reviewID = id(100);
    d.localDateKey = QStringLiteral("2025-03-05");
    d.firstOpenedAt = utc(2025, 3, 5, 20);
    d.currentTodayTodoIDs = { X, Y };
    return d;
}

struct ReadinessCase {
    const char* name;
    std::optional<D> primary;
    std::map<QUuid, R> resolutions;
    std::vector<E> additional;
    bool ready;
};

void PrintTo(const ReadinessCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyCloseDraftReadiness : public ::testing::TestWithParam<ReadinessCase> { };

TEST_P(DailyCloseDraftReadiness, FollowsTheTomorrowDecision)
{
    const ReadinessCase& c = GetParam();
    DailyCloseDraft d = draft();
    d.tomorrowDecision = c.primary;
    d.todoResolutions = c.resolutions;
    d.additionalTodos = c.additional;
    EXPECT_EQ(d.isReady(), c.ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, DailyCloseDraftReadiness,
    ::testing::Values(ReadinessCase { "nothing chosen", std::nullopt, { { X, R::tomorrow } }, { E::existing(Z) }, true },
        ReadinessCase { "outside todo", D::todo(Z), { { Z, R::dropped } }, {}, true },
        ReadinessCase { "today todo unresolved", D::todo(X), {}, {}, false },
        ReadinessCase { "today todo completed", D::todo(X), { { X, R::completed } }, {}, false },
        ReadinessCase { "today todo this week", D::todo(X), { { X, R::thisWeek } }, {}, false },
        ReadinessCase { "today todo dropped", D::todo(X), { { X, R::dropped } }, {}, false },
        ReadinessCase { "today todo tomorrow", D::todo(X), { { X, R::tomorrow } }, {}, true },
        ReadinessCase { "new blank", D::newTodo(QStringLiteral(" \n "), id(9)), {}, {}, false },
        ReadinessCase { "new titled", D::newTodo(QStringLiteral("写"), std::nullopt), {}, {}, true },
        ReadinessCase { "none alone", D::none(), { { X, R::completed } }, {}, true },
        ReadinessCase { "none with blank new", D::none(), {}, { E::newTodo(id(8), QStringLiteral("  "), std::nullopt) },
            true },
        ReadinessCase { "none with existing", D::none(), {}, { E::existing(Z) }, false },
        ReadinessCase { "none with titled new", D::none(), {}, { E::newTodo(id(8), QStringLiteral("t"), std::nullopt) },
            false },
        ReadinessCase { "none with a tomorrow resolution", D::none(), { { Z, R::tomorrow } }, {}, false }),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DailyCloseDraftEvidence, ReportFirstThenCuesWithoutRepeats)
{
    DailyCloseDraft d = draft();
    EXPECT_TRUE(d.evidenceBlockIDs().empty());
    DailyHandoffCue first;
    first.sourceBlockIDs = { id(11), id(12) };
    DailyHandoffCue second;
    second.sourceBlockIDs = { id(12), id(13) };
    d.cues = { first, second };
    EXPECT_EQ(d.evidenceBlockIDs(), (std::vector { id(11), id(12), id(13) }));
    d.reportEvidenceBlockIDs = { id(21), id(22), id(21) };
    EXPECT_EQ(d.evidenceBlockIDs(), (std::vector { id(21), id(22) }));
}

TEST(DailyCloseDraftMoves, PromotingSwapsPrimaryAndFurtherTodo)
{
    DailyCloseDraft d = draft();
    d.tomorrowDecision = D::todo(Y);
    d.todoResolutions = { { Y, R::tomorrow } };
    d.additionalTodos = { E::existing(X), E::existing(Z) };
    d.promoteAdditionalToPrimary(X, idSource());
    EXPECT_EQ(d.tomorrowDecision, D::todo(X));
    EXPECT_EQ(d.additionalTodos, (std::vector { E::existing(Z), E::existing(Y) }));
    EXPECT_EQ(d.todoResolutions, (std::map<QUuid, R> { { X, R::tomorrow }, { Y, R::tomorrow } }));

    // A todo from outside the closed day gets no resolution.
    d.promoteAdditionalToPrimary(Z, idSource());
    EXPECT_EQ(d.tomorrowDecision, D::todo(Z));
    EXPECT_EQ(d.additionalTodos, (std::vector { E::existing(Y), E::existing(X) }));
    EXPECT_FALSE(d.todoResolutions.contains(Z));
}

TEST(DailyCloseDraftMoves, PromotionThatCannotHappenChangesNothing)
{
    DailyCloseDraft d = draft();
    d.tomorrowDecision = D::todo(Y);
    d.additionalTodos = { E::newTodo(id(8), QStringLiteral(" \n"), std::nullopt), E::existing(Z) };
    d.promoteAdditionalToPrimary(id(77), idSource());
    d.promoteAdditionalToPrimary(id(8), idSource());
    EXPECT_EQ(d.tomorrowDecision, D::todo(Y));
    EXPECT_EQ(d.additionalTodos, (std::vector { E::newTodo(id(8), QStringLiteral(" \n"), std::nullopt), E::existing(Z) }));
    EXPECT_TRUE(d.todoResolutions.empty());
}

TEST(DailyCloseDraftMoves, NewTodosTrimAndGetFreshIdentifiers)
{
    DailyCloseDraft d = draft();
    d.tomorrowDecision = D::newTodo(QStringLiteral("  写周报 "), id(9));
    d.additionalTodos = { E::newTodo(id(8), QStringLiteral(" 读书 "), std::nullopt) };
    const auto ids = idSource();

    d.promoteAdditionalToPrimary(id(8), ids);
    EXPECT_EQ(d.tomorrowDecision, D::newTodo(QStringLiteral("读书"), std::nullopt));
    EXPECT_EQ(d.additionalTodos, (std::vector { E::newTodo(id(1000), QStringLiteral("写周报"), id(9)) }));

    // Back and forth: the second demotion mints another identifier.
    d.promoteAdditionalToPrimary(id(1000), ids);
    EXPECT_EQ(d.tomorrowDecision, D::newTodo(QStringLiteral("写周报"), id(9)));
    d.demoteCurrentPrimaryToAdditional(ids);
    EXPECT_EQ(d.additionalTodos,
        (std::vector { E::newTodo(id(1001), QStringLiteral("读书"), std::nullopt),
            E::newTodo(id(1002), QStringLiteral("写周报"), id(9)) }));
}

TEST(DailyCloseDraftMoves, BlankPrimaryIsDroppedOnPromotion)
{
    DailyCloseDraft d = draft();
    d.tomorrowDecision = D::newTodo(QStringLiteral("   "), std::nullopt);
    d.additionalTodos = { E::existing(Z) };
    d.promoteAdditionalToPrimary(Z, idSource());
    EXPECT_EQ(d.tomorrowDecision, D::todo(Z));
    EXPECT_TRUE(d.additionalTodos.empty());
}

TEST(DailyCloseDraftMoves, DemotionNeverRepeatsAnExistingTodo)
{
    DailyCloseDraft d = draft();
    d.tomorrowDecision = D::todo(Y);
    d.additionalTodos = { E::existing(Y) };
    d.demoteCurrentPrimaryToAdditional(idSource());
    EXPECT_EQ(d.additionalTodos, (std::vector { E::existing(Y) }));
    EXPECT_EQ(d.tomorrowDecision, D::todo(Y)); // the primary itself stays

    for (std::optional<D> primary : { std::optional<D>(), std::optional(D::none()) }) {
        DailyCloseDraft empty = draft();
        empty.tomorrowDecision = primary;
        empty.demoteCurrentPrimaryToAdditional(idSource());
        EXPECT_TRUE(empty.additionalTodos.empty());
    }
}

} // namespace

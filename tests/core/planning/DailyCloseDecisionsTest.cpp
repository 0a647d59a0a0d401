#include "core/planning/DailyCloseExtraTodo.h"
#include "core/planning/DailyCloseTodoResolution.h"
#include "core/planning/DailyCloseTomorrowDecision.h"

#include "PlanningTestSupport.h"
#include "core/planning/PayloadCase.h"

using namespace planning_test;

namespace {

const QString invalidKeyCount = QString::fromLatin1(PayloadCase::invalidKeyCountMessage);

TEST(DailyCloseTomorrowDecisionJson, Forms)
{
    using D = DailyCloseTomorrowDecision;
    struct Case {
        D decision;
        const char* json;
    };
    const Case cases[] = {
        { D::todo(id(1)), R"({"todo":{"_0":"00000000-0000-0000-0000-000000000001"}})" },
        { D::newTodo(QStringLiteral("  写周报 "), std::nullopt), R"({"new":{"title":"  写周报 "}})" },
        { D::newTodo(QStringLiteral("写"), id(2)),
            R"({"new":{"title":"写","projectID":"00000000-0000-0000-0000-000000000002"}})" },
        { D::none(), R"({"none":{}})" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decision.toJson(), object(c.json)) << c.json;
        EXPECT_EQ(decodeObject<D>(c.json), c.decision) << c.json;
    }
}

TEST(DailyCloseTomorrowDecisionJson, Reading)
{
    using D = DailyCloseTomorrowDecision;
    EXPECT_EQ(decodeObject<D>(R"({"new":{"title":"a","projectID":null,"extra":1}})"), D::newTodo("a", std::nullopt));
    EXPECT_EQ(decodeObject<D>(R"({"none":{"whatever":1}})"), D::none());
    EXPECT_EQ(decodeObject<D>(R"({"todo":{"_0":"00000000-0000-0000-0000-000000000001"},"other":1})"), D::todo(id(1)));
    for (const char* json : { R"({"todo":{"_0":"00000000-0000-0000-0000-000000000001"},"none":{}})", "{}" })
        EXPECT_EQ(decodingFailure<D>(json).detail(), invalidKeyCount) << json;
    for (const char* json : { R"({"none":true})", R"({"none":null})", R"({"new":{}})", R"({"todo":{"_0":"x"}})" })
        decodingFailure<D>(json);
}

TEST(DailyCloseExtraTodoJson, FormsAndIdentity)
{
    using E = DailyCloseExtraTodo;
    EXPECT_EQ(E::existing(id(1)).toJson(), object(R"({"existing":{"_0":"00000000-0000-0000-0000-000000000001"}})"));
    EXPECT_EQ(E::newTodo(id(2), "t", std::nullopt).toJson(),
        object(R"({"new":{"id":"00000000-0000-0000-0000-000000000002","title":"t"}})"));
    EXPECT_EQ(decodeObject<E>(R"({"new":{"id":"00000000-0000-0000-0000-000000000002","title":"t"}})"),
        E::newTodo(id(2), "t", std::nullopt));
    const E withProject = E::newTodo(id(2), " t ", id(3));
    EXPECT_EQ(Json::decode<E>(withProject.toJson()), withProject);
    decodingFailure<E>(R"({"new":{"title":"t"}})");
    EXPECT_EQ(decodingFailure<E>(R"({"existing":{"_0":"00000000-0000-0000-0000-000000000001"},"new":{}})").detail(),
        invalidKeyCount);

    EXPECT_EQ(E::existing(id(1)).id, id(1));
    const E a = E::newTodo(id(4), "a", std::nullopt);
    const E b = E::newTodo(id(4), "b", std::nullopt);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);
}

TEST(DailyCloseTodoResolution, RawValuesAreExact)
{
    EXPECT_EQ(Json::enumFromName<DailyCloseTodoResolution>("thisWeek"), DailyCloseTodoResolution::thisWeek);
    for (const char* text : { "ThisWeek", "thisweek", "", "later" })
        EXPECT_EQ(Json::enumFromName<DailyCloseTodoResolution>(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(Json::allCases<DailyCloseTodoResolution>(),
        (std::array { DailyCloseTodoResolution::completed, DailyCloseTodoResolution::tomorrow,
            DailyCloseTodoResolution::thisWeek, DailyCloseTodoResolution::dropped }));
}

} // namespace

#include "core/planning/DailyCloseValidation.h"

#include "PlanningTestSupport.h"
#include "core/planning/ActionFeedbackError.h"

#include <set>

using namespace planning_test;

namespace {

namespace V = DailyCloseValidation;

DailyReview review()
{
    return { id(1), QStringLiteral("2025-03-05"), utc(2025, 3, 5, 20), utc(2025, 3, 5, 21),
        DailyProgressDecision::notProvided(), std::nullopt, DailyTomorrowDecision::notProvided(), {}, {},
        utc(2025, 3, 5, 21) };
}

// The message thrown by `check`, or empty when it passes.
QString failure(const std::function<void()>& check)
{
    try {
        check();
    } catch (const ActionFeedbackError& error) {
        EXPECT_EQ(error.kind(), ActionFeedbackError::Kind::invalidDailyClose);
        EXPECT_EQ(error.localizedDescription(), error.message());
        return error.message();
    }
    return {};
}

TEST(DailyCloseValidation, ReviewChecksInOrder)
{
    struct Case {
        const char* name;
        std::function<void(DailyReview&, QString&)> change;
        const char* message; // nullptr: passes
    };
    const std::vector<QUuid> five { id(11), id(12), id(13), id(14), id(15) };
    const Case cases[] = {
        { "all open questions", [](DailyReview&, QString&) {}, nullptr },
        { "five evidence blocks", [&](DailyReview& r, QString&) { r.evidenceBlockIDs = five; }, nullptr },
        { "six evidence blocks",
            [&](DailyReview& r, QString&) {
                r.evidenceBlockIDs = five;
                r.evidenceBlockIDs.push_back(id(16));
            },
            V::invalidDateOrEvidence },
        { "short day key", [](DailyReview& r, QString&) { r.localDateKey = QStringLiteral("2025-3-05"); },
            V::invalidDateOrEvidence },
        { "bad next day key", [](DailyReview&, QString& next) { next = QStringLiteral("2025-03-06 "); },
            V::invalidDateOrEvidence },
        { "blank progress",
            [](DailyReview& r, QString&) { r.progressDecision = DailyProgressDecision::makeText(QStringLiteral(" \n ")); },
            V::blankProgress },
        { "no clear progress",
            [](DailyReview& r, QString&) { r.progressDecision = DailyProgressDecision::noClearProgress(); }, nullptr },
        { "repeated additional", [](DailyReview& r, QString&) { r.additionalTodoIDs = { id(2), id(2) }; },
            V::additionalNotDistinct },
        { "additional repeats the next todo",
            [](DailyReview& r, QString&) {
                r.tomorrowDecision = DailyTomorrowDecision::todo(id(2));
                r.additionalTodoIDs = { id(2) };
            },
            V::additionalNotDistinct },
        { "none with additional",
            [](DailyReview& r, QString&) {
                r.tomorrowDecision = DailyTomorrowDecision::none();
                r.additionalTodoIDs = { id(3) };
            },
            V::noneWithAdditional },
        { "not provided with additional", [](DailyReview& r, QString&) { r.additionalTodoIDs = { id(3), id(4) }; },
            nullptr },
        { "the date check comes first",
            [](DailyReview& r, QString&) {
                r.localDateKey = QString();
                r.progressDecision = DailyProgressDecision::makeText(QString());
            },
            V::invalidDateOrEvidence },
    };
    for (const Case& c : cases) {
        DailyReview r = review();
        QString next = QStringLiteral("2025-03-06");
        c.change(r, next);
        EXPECT_EQ(failure([&] { V::validateDailyReview(r, next); }), c.message ? QString::fromLatin1(c.message) : QString())
            << c.name;
    }
}

TEST(DailyCloseValidation, TodoUpdates)
{
    ActionTodo t = todo(id(1), ActionTodoAddress::day(QStringLiteral("2025-03-06")));
    EXPECT_EQ(failure([&] { V::validateTodoUpdate(t); }), QString());
    t.title = QStringLiteral("   ");
    t.address = ActionTodoAddress::day(QStringLiteral("tomorrow"));
    EXPECT_EQ(failure([&] { V::validateTodoUpdate(t); }), QString::fromLatin1(V::blankTodoTitle));
    t.title = QStringLiteral("t");
    EXPECT_EQ(failure([&] { V::validateTodoUpdate(t); }), QString::fromLatin1(V::invalidTodoAddress));
}

TEST(DailyCloseValidation, TomorrowTodosMustBeOpenOnTheNextDay)
{
    const std::set<QUuid> openTomorrow { id(2), id(3) };
    const auto isOpen = [&](const QUuid& todo) { return openTomorrow.contains(todo); };
    DailyReview r = review();
    r.tomorrowDecision = DailyTomorrowDecision::todo(id(2));
    r.additionalTodoIDs = { id(3) };
    EXPECT_EQ(failure([&] { V::validateTomorrowTodos(r, isOpen); }), QString());

    r.tomorrowDecision = DailyTomorrowDecision::todo(id(9));
    EXPECT_EQ(failure([&] { V::validateTomorrowTodos(r, isOpen); }), QString::fromLatin1(V::nextTodoNotOpenTomorrow));

    r.tomorrowDecision = DailyTomorrowDecision::notProvided();
    r.additionalTodoIDs = { id(3), id(9) };
    EXPECT_EQ(failure([&] { V::validateTomorrowTodos(r, isOpen); }), QString::fromLatin1(V::additionalNotOpenTomorrow));
}

} // namespace

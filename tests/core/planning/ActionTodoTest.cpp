#include "core/planning/ActionTodo.h"

#include "PlanningTestSupport.h"
#include "core/planning/PayloadCase.h"

using namespace planning_test;

namespace {

TEST(ActionTodoNote, IsTrimmedAndBlankBecomesAbsent)
{
    struct Case {
        std::optional<QString> note;
        std::optional<QString> normalized;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QStringLiteral(" \n\t \n"), std::nullopt },
        { QStringLiteral("  a b\n"), QStringLiteral("a b") },
        { QStringLiteral("\u3000a\u3000"), QStringLiteral("a") }, // ideographic space counts as white space
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionTodo::normalizedNote(c.note), c.normalized);
}

TEST(ActionTodoAddress, RebuildsOnlyFromWellFormedKeys)
{
    EXPECT_EQ(ActionTodoAddress::make(ActionTodoAddressKind::week, QStringLiteral("2025-03-03")),
        ActionTodoAddress::week(QStringLiteral("2025-03-03")));
    EXPECT_EQ(ActionTodoAddress::make(ActionTodoAddressKind::week, QStringLiteral("2025-3-3")), std::nullopt);
    EXPECT_EQ(ActionTodoAddress::make(ActionTodoAddressKind::day, QStringLiteral("2025-02-31")),
        ActionTodoAddress::day(QStringLiteral("2025-02-31")));
    EXPECT_NE(ActionTodoAddress::day(QStringLiteral("2025-03-03")), ActionTodoAddress::week(QStringLiteral("2025-03-03")));
}

TEST(ActionTodoAddress, JsonHoldsOneCaseKey)
{
    EXPECT_EQ(ActionTodoAddress::day(QStringLiteral("2025-03-05")).toJson(), object(R"({"day":{"_0":"2025-03-05"}})"));
    EXPECT_EQ(ActionTodoAddress::week(QStringLiteral("2025-03-03")).toJson(), object(R"({"week":{"_0":"2025-03-03"}})"));
    EXPECT_EQ(decodeObject<ActionTodoAddress>(R"({"day":{"_0":"2025-03-05"},"month":{"_0":"x"}})"),
        ActionTodoAddress::day(QStringLiteral("2025-03-05")));
    // The shape of the key is the repository's concern, not the reader's.
    EXPECT_EQ(decodeObject<ActionTodoAddress>(R"({"week":{"_0":"soon"}})"), ActionTodoAddress::week(QStringLiteral("soon")));
}

TEST(ActionTodoAddress, NotExactlyOneCaseFails)
{
    for (const char* json : { R"({"day":{"_0":"2025-03-05"},"week":{"_0":"2025-03-03"}})", "{}", R"({"month":{}})" }) {
        const Json::DecodingError error = decodingFailure<ActionTodoAddress>(json);
        EXPECT_EQ(error.kind(), Json::DecodingErrorKind::typeMismatch) << json;
        EXPECT_EQ(error.detail(), QString::fromLatin1(PayloadCase::invalidKeyCountMessage)) << json;
    }
    EXPECT_EQ(decodingFailure<ActionTodoAddress>(R"({"day":{}})").kind(), Json::DecodingErrorKind::keyNotFound);
}

ActionTodo sample()
{
    ActionTodo t = todo(id(1), ActionTodoAddress::day(QStringLiteral("2025-03-05")), ActionTodoState::completed,
        utc(2025, 3, 5, 8, 30));
    t.title = QStringLiteral("写周报");
    t.updatedAt = utc(2025, 3, 5, 9);
    t.stateChangedAt = utc(2025, 3, 5, 9);
    return t;
}

TEST(ActionTodoJson, LeavesAbsentFieldsOutAndRoundTrips)
{
    const ActionTodo t = sample();
    const QJsonObject json = t.toJson();
    for (const char* key : { "note", "projectID", "recurrence" })
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    EXPECT_EQ(json.value("createdAt").toString(), "2025-03-05T08:30:00Z");
    EXPECT_EQ(json.value("state").toString(), "completed");
    EXPECT_EQ(json.value("id").toString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(Json::decodeText<ActionTodo>(Json::encodeText(t)), t);

    ActionTodo full = t;
    full.note = QStringLiteral("带上材料");
    full.projectID = id(9);
    full.recurrence = ActionTodoRecurrenceSnapshot { id(7), ActionTodoRecurrenceSchedule::onWeekdays({ 2, 4 }) };
    EXPECT_EQ(Json::decodeText<ActionTodo>(Json::encodeText(full)), full);
}

TEST(ActionTodoJson, FractionsOfASecondAreDropped)
{
    ActionTodo t = sample();
    t.createdAt = t.createdAt.addMSecs(750);
    const ActionTodo back = Json::decodeText<ActionTodo>(Json::encodeText(t));
    EXPECT_EQ(back.createdAt, utc(2025, 3, 5, 8, 30));
    EXPECT_NE(back, t);
}

TEST(ActionTodoJson, TypedFailures)
{
    const QJsonObject good = sample().toJson();
    struct Case {
        const char* key;
        QJsonValue value; // undefined removes the key
        Json::DecodingErrorKind kind;
    };
    const Case cases[] = {
        { "state", QStringLiteral("done"), Json::DecodingErrorKind::unknownValue },
        { "title", QJsonValue::Undefined, Json::DecodingErrorKind::keyNotFound },
        { "title", 3, Json::DecodingErrorKind::typeMismatch },
        { "address", QJsonValue::Undefined, Json::DecodingErrorKind::keyNotFound },
        { "createdAt", QStringLiteral("2025-03-05T08:30:00.250Z"), Json::DecodingErrorKind::dataCorrupted },
        { "id", QStringLiteral("not-a-uuid"), Json::DecodingErrorKind::dataCorrupted },
    };
    for (const Case& c : cases) {
        QJsonObject json = good;
        if (c.value.isUndefined())
            json.remove(QLatin1String(c.key));
        else
            json.insert(QLatin1String(c.key), c.value);
        try {
            Json::decode<ActionTodo>(json);
            ADD_FAILURE() << "decoded with " << c.key;
        } catch (const Json::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.key;
            EXPECT_EQ(error.codingPath(), QLatin1String(c.key));
        }
    }
    QJsonObject withNulls = good;
    withNulls.insert("note", QJsonValue::Null);
    withNulls.insert("recurrence", QJsonValue::Null);
    EXPECT_EQ(Json::decode<ActionTodo>(withNulls), sample());
}

TEST(ActionTodo, EqualityCoversEveryField)
{
    ActionTodo a = sample();
    ActionTodo b = a;
    b.updatedAt = b.updatedAt.addSecs(1);
    EXPECT_NE(a, b);
}

TEST(ActionTodo, StorableNeedsTitleAndWellFormedKey)
{
    ActionTodo t = sample();
    EXPECT_TRUE(t.isStorable());
    t.title = QStringLiteral("   ");
    EXPECT_FALSE(t.isStorable());
    t = sample();
    t.address = ActionTodoAddress::week(QStringLiteral("2025-3-3"));
    EXPECT_FALSE(t.isStorable());
}

} // namespace

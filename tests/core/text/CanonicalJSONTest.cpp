#include "core/text/CanonicalJSON.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace {

std::string encoded(const QJsonValue& value)
{
    const auto bytes = CanonicalJSON::encode(value);
    return bytes ? bytes->toStdString() : std::string("<none>");
}

TEST(CanonicalJSONTest, WritesCompactSortedJSONWithEscapedSlashes)
{
    struct Case {
        QJsonValue value;
        std::string expected;
    };
    const std::vector<Case> cases {
        { QJsonObject { { "b", 1 }, { "a", QJsonArray { true, false, QJsonValue() } } },
            R"({"a":[true,false,null],"b":1})" },
        { QStringLiteral("a/b \"q\" \\ \n\t\x01"), R"("a\/b \"q\" \\ \n\t\u0001")" },
        { QStringLiteral("写作 é"), "\"写作 é\"" },
        { 0.1, "0.1" },
        { 1800.0, "1800" },
        { -2.5, "-2.5" },
        { 1e21, "1e+21" },
        { qint64(9007199254740993), "9007199254740993" },
        { QJsonObject { { QStringLiteral("é"), 1 }, { QStringLiteral("z"), 2 }, { QStringLiteral("Z"), 3 } },
            "{\"Z\":3,\"z\":2,\"é\":1}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoded(c.value), c.expected);
}

TEST(CanonicalJSONTest, ANumberWithoutJSONFormFailsTheWholeEncoding)
{
    for (const double bad :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        EXPECT_FALSE(
            CanonicalJSON::encode(QJsonObject { { "ok", 1 }, { "nested", QJsonArray { bad } } }).has_value());
}

TEST(CanonicalJSONTest, KeysAndTextsOrderByScalarsAfterComposition)
{
    // "é" decomposed sorts as the composed form would, after every ASCII letter.
    const QString decomposed = QStringLiteral("e\u0301");
    EXPECT_FALSE(CanonicalJSON::textLess(decomposed, QStringLiteral("z")));
    EXPECT_TRUE(CanonicalJSON::textLess(QStringLiteral("Z"), QStringLiteral("a")));
    EXPECT_TRUE(CanonicalJSON::textLess(QStringLiteral("1PASSWORD"), QStringLiteral("1password")));
}

TEST(CanonicalJSONTest, DatesAreWholeSecondUTCAndDigestsLowercaseHex)
{
    const QDateTime moment(QDate(2026, 3, 2), QTime(17, 4, 5, 999), QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(CanonicalJSON::wholeSecondDate(moment), "2026-03-02T09:04:05Z");
    EXPECT_EQ(CanonicalJSON::sha256Hex(QByteArray()),
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace

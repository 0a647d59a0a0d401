#include "core/Json.h"
#include "core/StableID.h"

#include <gtest/gtest.h>

namespace {

QString text(const QUuid& id)
{
    return Json::uuidText(id);
}

TEST(StableID, Fnv1a64KnownValues)
{
    EXPECT_EQ(StableID::fnv1a64(QString()), 0xCBF29CE484222325ULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("a")), 0xAF63DC4C8601EC8CULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("demo|a|b")), 0x517C30683FF64C13ULL);
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("Pallamo|demo|a|b")), 0xACEB3EECF7DFB1FDULL);
}

TEST(StableID, WorkedExamples)
{
    EXPECT_EQ(text(StableID::uuid(QStringLiteral("demo"), { QStringLiteral("a"), QStringLiteral("b") })),
        QStringLiteral("517C3068-3FF6-5C13-ACEB-3EECF7DFB1FD"));
    EXPECT_EQ(text(StableID::uuid(QString(), {})), QStringLiteral("CBF29CE4-8422-5325-9F1A-A1B84EFCA957"));
}

TEST(StableID, SeparatorIsNotEscaped)
{
    EXPECT_EQ(StableID::uuid(QStringLiteral("a"), { QStringLiteral("b|c") }),
        StableID::uuid(QStringLiteral("a|b"), { QStringLiteral("c") }));
}

TEST(StableID, EmptyPartStillAddsSeparator)
{
    EXPECT_NE(StableID::uuid(QStringLiteral("a"), { QStringLiteral("b"), QString() }),
        StableID::uuid(QStringLiteral("a"), { QStringLiteral("b") }));
}

TEST(StableID, ChineseHashesUtf8AndNormalizationMatters)
{
    const QString composed = QStringLiteral("é写");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    EXPECT_NE(StableID::uuid(QStringLiteral("ns"), { composed }), StableID::uuid(QStringLiteral("ns"), { decomposed }));
    // Each CJK character feeds its three UTF-8 bytes.
    EXPECT_EQ(StableID::fnv1a64(QStringLiteral("写")), StableID::fnv1a64(QByteArray("\xE5\x86\x99")));
}

TEST(StableID, VersionAndVariantAlwaysMarked)
{
    for (int i = 0; i < 200; ++i) {
        const QString id = text(StableID::uuid(QStringLiteral("time-block-draft"), { QString::number(i) }));
        EXPECT_EQ(id.at(14), QLatin1Char('5')) << id.toStdString();
        EXPECT_TRUE(QStringLiteral("89AB").contains(id.at(19))) << id.toStdString();
    }
}

TEST(StableID, SecondsTextHasThreeDecimals)
{
    EXPECT_EQ(StableID::secondsText(QDateTime::fromMSecsSinceEpoch(1740816930123)), QStringLiteral("1740816930.123"));
    EXPECT_EQ(StableID::secondsText(QDateTime::fromMSecsSinceEpoch(0)), QStringLiteral("0.000"));
}

} // namespace

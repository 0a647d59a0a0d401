#include "core/TimeBlockLabel.h"
#include "ui/direction/DirectionSurfacePresentation.h"

#include <gtest/gtest.h>

namespace {

Direction direction(DirectionKind kind, std::optional<DirectionExpectation> expectation = std::nullopt)
{
    Direction d;
    d.id = QUuid::createUuid();
    d.name = QStringLiteral("方向");
    d.kind = kind;
    d.expectation = expectation;
    return d;
}

DirectionLabel systemLabel(TimeBlockLabel label)
{
    return { *stableDirectionLabelID(label), QStringLiteral("开发"), {}, false, true, true, label };
}

} // namespace

TEST(DirectionPresentation, ExpectationTexts)
{
    using K = ExpectationKind;
    using P = ExpectationPeriod;
    using U = ExpectationUnit;
    const std::vector<std::pair<std::optional<DirectionExpectation>, QString>> cases = {
        { DirectionExpectation { K::invest, P::daily, 2, U::hour }, "每天 2h" },
        { DirectionExpectation { K::boundary, P::weekly, 30, U::minute }, "每周上限 30m" },
        { DirectionExpectation { K::invest, P::daily, 1500, U::minute }, "每天 1500m" },
        { DirectionExpectation { K::boundary, P::daily, 1, U::hour }, "每天上限 1h" },
        { DirectionExpectation { K::invest, P::daily, 0, U::hour }, "每天 0h" },
        { std::nullopt, "未设置预期" },
    };
    for (const auto& [expectation, text] : cases)
        EXPECT_EQ(DirectionSurfacePresentation::expectationText(direction(DirectionKind::boundary, expectation)), text);

    EXPECT_EQ(DirectionSurfacePresentation::expectationTitle(direction(DirectionKind::boundary)), QStringLiteral("时间预期（上限）"));
    EXPECT_EQ(DirectionSurfacePresentation::expectationTitle(
                  direction(DirectionKind::invest, DirectionExpectation { K::boundary, P::daily, 1, U::hour })),
        QStringLiteral("时间预期（上限）"));
    EXPECT_EQ(DirectionSurfacePresentation::expectationTitle(direction(DirectionKind::life)), QStringLiteral("时间预期"));
}

TEST(DirectionPresentation, TheValueFieldKeepsOnlyDigits)
{
    const std::vector<std::pair<QString, std::int64_t>> cases = {
        { "12a3", 123 }, { "-5", 5 }, { "", 0 }, { "abc", 0 }, { "1 000", 1000 },
        { "9223372036854775807", 9223372036854775807LL }, { "9223372036854775808", 0 },
        { QString::fromUtf8("١٢"), 0 }, // numeric, but not ASCII digits
        { QString::fromUtf8("4\U0001D7D9"), 0 }, // a numeric character beyond the basic plane
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DirectionSurfacePresentation::expectationValue(text), value) << text.toStdString();
}

TEST(DirectionPresentation, ListedDirectionsLabelsAndUsage)
{
    const Direction a = direction(DirectionKind::invest), b = direction(DirectionKind::pending),
                    c = direction(DirectionKind::life), d = direction(DirectionKind::boundary);
    const auto visible = DirectionSurfacePresentation::visibleDirections({ a, b, c, d });
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].id, a.id);
    EXPECT_EQ(visible[1].id, c.id);
    EXPECT_TRUE(DirectionSurfacePresentation::visibleDirections({ b, b }).empty());

    const DirectionLabel coding = systemLabel(TimeBlockLabel::coding);
    const DirectionLabel user { QUuid::createUuid(), QStringLiteral("我的"), {}, false, true, true, std::nullopt };
    const DirectionLabel copy { QUuid::createUuid(), QStringLiteral("开发副本"), {}, false, true, true, TimeBlockLabel::coding };
    const DirectionLabel research = systemLabel(TimeBlockLabel::research);
    const auto offered = DirectionSurfacePresentation::activeLabels({ research, user, copy, coding });
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, research.id);
    EXPECT_EQ(offered[1].id, coding.id);

    Direction twice = a, once = c, pendingUser = b, other = d;
    twice.labelIds = { coding.id, coding.id };
    once.labelIds = { research.id, coding.id };
    pendingUser.labelIds = { coding.id };
    EXPECT_EQ(DirectionSurfacePresentation::usageText(coding, { twice, once, pendingUser, other }), QStringLiteral("3 个方向"));
    EXPECT_EQ(DirectionSurfacePresentation::usageText(research, { once }), QStringLiteral("1 个方向"));
    EXPECT_EQ(DirectionSurfacePresentation::usageText(research, { twice }), QStringLiteral("未使用"));
}

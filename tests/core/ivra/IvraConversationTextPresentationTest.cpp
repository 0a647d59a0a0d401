#include "core/ivra/IvraConversationTextPresentation.h"

#include <gtest/gtest.h>

namespace {

using namespace IvraConversationTextPresentation;

IvraMessage answer(QString body, std::vector<IvraMessageSource> sources = {})
{
    IvraMessage m;
    m.role = IvraMessageRole::assistant;
    m.state = IvraMessageState::complete;
    m.body = std::move(body);
    m.sources = std::move(sources);
    return m;
}

TEST(IvraConversationTextPresentationTest, AnswersLoseTheirTagsAndWhatTheyLeaveBehind)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("你在写代码（b12，t3）上花了 2 小时。"), QStringLiteral("你在写代码上花了 2 小时。") },
        { QStringLiteral("共 3 个块 (b1, b2)"), QStringLiteral("共 3 个块") },
        { QStringLiteral("参考 b1、b2、t3。"), QStringLiteral("参考 。") },
        { QStringLiteral("A、b1、B"), QStringLiteral("AB") },
        { QStringLiteral("上午 b4 和 b5 都在开会。"), QStringLiteral("上午 和 都在开会。") },
        { QStringLiteral("b1"), QString() },
        { QStringLiteral("ab12 与 b12x 保留"), QStringLiteral("ab12 与 b12x 保留") },
        { QStringLiteral("大写 B12 不动"), QStringLiteral("大写 B12 不动") },
        { QStringLiteral("第 1 项：b1\n  第 2 项 \n"), QStringLiteral("第 1 项：\n 第 2 项") },
        // Full-width digits are digits too.
        { QStringLiteral("见 b１２。"), QStringLiteral("见 。") },
    };
    for (const auto& [body, visible] : cases)
        EXPECT_EQ(visibleBody(answer(body)), visible) << body.toStdString();
    IvraMessage user = answer(QStringLiteral("  b1  "));
    user.role = IvraMessageRole::user;
    EXPECT_EQ(visibleBody(user), QStringLiteral("  b1  "));
}

TEST(IvraConversationTextPresentationTest, SourceLineCountsDistinctSourcesByKind)
{
    using K = IvraSourceKind;
    const std::vector<IvraMessageSource> mixed { { K::surface, QStringLiteral("s") }, { K::timeBlock, QStringLiteral("a") },
        { K::todo, QStringLiteral("x") }, { K::timeBlock, QStringLiteral("a") }, { K::userMessage, QStringLiteral("u") } };
    EXPECT_EQ(sourceSummary(answer({}, mixed)), QStringLiteral("依据 · 1 个时间块 · 1 项 Todo · 1 处当前页面"));
    EXPECT_EQ(sourceSummary(answer({}, { { K::weeklyFeedback, QStringLiteral("w") }, { K::project, QStringLiteral("p") },
                  { K::project, QStringLiteral("q") }, { K::dailyReview, QStringLiteral("d") } })),
        QStringLiteral("依据 · 2 个 Project · 1 条日反馈 · 1 条周反馈"));
    EXPECT_EQ(sourceSummary(answer({}, { { K::userMessage, QStringLiteral("u") } })), std::nullopt);
    EXPECT_EQ(sourceSummary(answer({})), std::nullopt);
    IvraMessage user = answer({}, mixed);
    user.role = IvraMessageRole::user;
    EXPECT_EQ(sourceSummary(user), std::nullopt);
}

TEST(IvraConversationTextPresentationTest, UnavailableTurnsSayWhetherTheyWereInterrupted)
{
    EXPECT_EQ(unavailableText(IvraTurnErrorCategory::interrupted), QStringLiteral("上次回应被中断。你的消息已保存在本机。"));
    for (const auto category : { std::optional(IvraTurnErrorCategory::contractInvalid),
             std::optional(IvraTurnErrorCategory::routeUnavailable), std::optional<IvraTurnErrorCategory>() })
        EXPECT_EQ(unavailableText(category), QStringLiteral("Ivra 对话目前不可用。你的消息已保存在本机。"));
}

} // namespace

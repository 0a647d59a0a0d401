#include "app/today/ProjectColorPresentation.h"
#include "app/today/TimeBlockPresentation.h"

#include <gtest/gtest.h>

namespace {

QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

} // namespace

TEST(ProjectColorPresentation, TheDisplayedListWinsOverTheRecordsCopy)
{
    const Theme alpha { uuid(1), QStringLiteral("Alpha"), ThemeColorToken::research, false };
    const Theme alphaLater { uuid(1), QStringLiteral("Alpha"), ThemeColorToken::lime, false };
    const Theme archived { uuid(2), QStringLiteral("Old"), ThemeColorToken::plum, true };
    const auto resolved = ProjectColorPresentation::resolvedTokens(std::vector<Theme> { alpha, alphaLater, archived });
    EXPECT_EQ(resolved.size(), 2);
    EXPECT_EQ(ProjectColorPresentation::token(alphaLater, resolved), ThemeColorToken::research);
    EXPECT_EQ(ProjectColorPresentation::token(archived, resolved), ThemeColorToken::plum);
    const Theme missing { uuid(3), QStringLiteral("Elsewhere"), ThemeColorToken::orange, false };
    EXPECT_EQ(ProjectColorPresentation::token(missing, resolved), ThemeColorToken::orange);
    EXPECT_EQ(ProjectColorPresentation::token(std::optional<Theme> {}, {}), ThemeColorToken::unconfirmed);
    Direction direction;
    direction.id = uuid(1);
    direction.colorToken = ThemeColorToken::research;
    EXPECT_EQ(ProjectColorPresentation::resolvedTokens(std::vector<Direction> { direction }),
        ProjectColorPresentation::resolvedTokens(std::vector<Theme> { alpha }));
}

TEST(TimeBlockPresentation, TitlesFollowSuggestionStateAndTitle)
{
    auto suggestion = [](TimeBlockSuggestionStatus status, TimeBlockSuggestionSource source, QString description) {
        TimeBlockSuggestion s;
        s.status = status;
        s.source = source;
        s.proposedDescription = std::move(description);
        return std::optional<TimeBlockSuggestion>(s);
    };
    using S = TimeBlockState;
    using St = TimeBlockSuggestionStatus;
    using Src = TimeBlockSuggestionSource;
    struct Case {
        const char* name;
        QString title;
        S state;
        std::optional<TimeBlockSuggestion> suggestion;
        QString primary;
        std::optional<QString> timeline;
    };
    const Case cases[] = {
        { "accepted description, normalized", QStringLiteral("x"), S::recording,
            suggestion(St::accepted, Src::onlineAI, QStringLiteral("  写  周报\n ")), QStringLiteral("写 周报"),
            QStringLiteral("写 周报") },
        { "recording without suggestion", QStringLiteral("编码"), S::recording, std::nullopt, QStringLiteral("记录中"),
            QStringLiteral("记录中") },
        { "rejected falls back", QStringLiteral("编码"), S::confirmed,
            suggestion(St::rejected, Src::onlineAI, QStringLiteral("别的")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "pending local rule ignored", QStringLiteral("编码"), S::confirmed,
            suggestion(St::pending, Src::localRule, QStringLiteral("规则")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "pending online used", QStringLiteral("编码"), S::confirmed,
            suggestion(St::pending, Src::onlineAI, QStringLiteral("在线")), QStringLiteral("在线"), QStringLiteral("在线") },
        { "blank description falls through", QStringLiteral("编码"), S::confirmed,
            suggestion(St::accepted, Src::onlineAI, QStringLiteral(" \t")), QStringLiteral("编码"), QStringLiteral("编码") },
        { "blank title to confirm", QStringLiteral("  "), S::needsConfirmation, std::nullopt, QStringLiteral("待确认"),
            std::nullopt },
        { "blank title idle", QString(), S::idle, std::nullopt, QStringLiteral("未描述"), QStringLiteral("未描述") },
        { "title 记录中 not recording", QStringLiteral("记录中"), S::skipped, std::nullopt, QStringLiteral("未描述"),
            QStringLiteral("未描述") },
        { "many switches", QStringLiteral("切换较多"), S::confirmed, std::nullopt, QStringLiteral("待确认"),
            QStringLiteral("待确认") },
        { "many switches to confirm", QStringLiteral("切换较多"), S::needsConfirmation, std::nullopt,
            QStringLiteral("待确认"), std::nullopt },
        { "line breaks and doubled spaces", QStringLiteral("读\n论文  笔记"), S::confirmed, std::nullopt,
            QStringLiteral("读 论文 笔记"), QStringLiteral("读 论文 笔记") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBlockPresentation::primaryText(c.title, c.state, c.suggestion), c.primary) << c.name;
        EXPECT_EQ(TimeBlockPresentation::timelinePrimaryText(c.title, c.state, c.suggestion), c.timeline) << c.name;
    }
}

TEST(TimeBlockLabelPresentation, CustomLabelIsTrimmedNotNormalized)
{
    TimeBlock block;
    block.label = TimeBlockLabel::breakTime;
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), QStringLiteral("Break"));
    block.customLabel = TimeBlockCustomLabel { uuid(1), QStringLiteral("  深度  工作 ") };
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), QStringLiteral("深度  工作"));
    block.customLabel->name = QStringLiteral("   ");
    block.label = TimeBlockLabel::unclear;
    EXPECT_EQ(TimeBlockLabelPresentation::timelineText(block), std::nullopt);
}

#include "core/ShellSection.h"

#include <gtest/gtest.h>

namespace {

struct SectionRow {
    ShellSection section;
    const char* title;
    const char* icon;
    const char* question;
    QStringList planned;
};

const std::vector<SectionRow>& sectionRows()
{
    static const std::vector<SectionRow> rows {
        { ShellSection::zedeRivi, "时间流", "waveform.path.ecg", "发生了什么", {} },
        { ShellSection::dayPlan, "Day Plan", "checklist", "今天想让什么获得真实接触", {} },
        { ShellSection::weeklyFeedback, "周反馈", "chart.bar.xaxis", "这一周的时间去了哪里", {} },
        { ShellSection::weekPlan, "周计划", "calendar", "这周希望时间流向哪里", {} },
        { ShellSection::project, "Project", "square.stack.3d.up", "时间长期流向哪里", {} },
        { ShellSection::insights, "洞察", "chart.bar.xaxis", "这些时间说明了什么",
            { "今日洞察", "周洞察", "意图 vs 实际", "Ask Pallamo" } },
        { ShellSection::direction, "方向", "location.north.line", "我希望时间流向哪里",
            { "方向", "标签", "时间预期" } },
        { ShellSection::focus, "专注", "scope", "我如何进入状态", { "专注场景", "专注音乐", "默认时长", "Notch 状态" } },
        { ShellSection::dailyShutdown, "收好今天", "checkmark.rectangle.stack", "今天如何收好", {} },
        { ShellSection::records, "记录", "list.bullet.rectangle", "系统凭什么这样判断",
            { "App 使用记录", "网站记录", "原始事件", "判断依据" } },
        { ShellSection::settings, "设置", "gearshape", "我如何控制它", { "权限", "隐私", "识别规则", "AI", "通知与快捷键" } },
    };
    return rows;
}

TEST(ShellSection, AllCasesInDeclarationOrderWithTheirTexts)
{
    const auto all = Json::allCases<ShellSection>();
    ASSERT_EQ(all.size(), sectionRows().size());
    for (size_t i = 0; i < all.size(); ++i) {
        const SectionRow& row = sectionRows()[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(all[i], row.section);
        EXPECT_EQ(ShellSections::title(row.section), QString::fromUtf8(row.title));
        EXPECT_EQ(ShellSections::iconName(row.section), QString::fromUtf8(row.icon));
        EXPECT_EQ(ShellSections::moduleQuestion(row.section), QString::fromUtf8(row.question));
        EXPECT_EQ(ShellSections::plannedItems(row.section), row.planned);
        EXPECT_EQ(ShellSections::fromTitle(QString::fromUtf8(row.title)), row.section);
    }
}

TEST(ShellSection, ConstructionFromTitleIsExact)
{
    EXPECT_EQ(ShellSections::fromTitle(QStringLiteral("Day Plan")), ShellSection::dayPlan);
    EXPECT_EQ(ShellSections::fromTitle(QStringLiteral("时间流")), ShellSection::zedeRivi);
    for (const char* text : { "day plan", "DAY PLAN", "dayPlan", "Day Plan ", "zedeRivi", "" })
        EXPECT_FALSE(ShellSections::fromTitle(QString::fromUtf8(text)).has_value()) << text;
}

TEST(ShellSection, SidebarListsEightWithFocusThird)
{
    const std::vector<ShellSection> sidebar(ShellSections::sidebar.begin(), ShellSections::sidebar.end());
    const std::vector<ShellSection> expected { ShellSection::zedeRivi, ShellSection::dayPlan, ShellSection::focus,
        ShellSection::weeklyFeedback, ShellSection::weekPlan, ShellSection::project, ShellSection::records,
        ShellSection::settings };
    EXPECT_EQ(sidebar, expected);
}

TEST(ShellSection, JsonFormIsTheTitle)
{
    EXPECT_EQ(Json::encode(ShellSection::dayPlan), QJsonValue(QStringLiteral("Day Plan")));
    EXPECT_EQ(Json::decode<ShellSection>(QJsonValue(QStringLiteral("收好今天"))), ShellSection::dailyShutdown);
    EXPECT_THROW(Json::decode<ShellSection>(QJsonValue(QStringLiteral("dailyShutdown"))), Json::DecodingError);
}

} // namespace

#include "app/onboarding/GettingStartedGuideContent.h"

#include <map>

namespace GettingStartedGuideContent {

const std::vector<GettingStartedGuideSection>& sections()
{
    static const std::vector<GettingStartedGuideSection> value {
        { QStringLiteral("setup"), QStringLiteral("开始前"),
            {
                { QStringLiteral("visual-assistance"), QStringLiteral("提升识别准确度"),
                    QStringLiteral("不开启也能正常记录。开启视觉辅助后，Pallamo 会在标题和域名不足时分析前台窗口单帧，帮助识别通用 App 里的具体内容；画面不会上传。"),
                    QStringLiteral("去开启视觉辅助"), ShellSection::settings },
            } },
        { QStringLiteral("daily"), QStringLiteral("每天"),
            {
                { QStringLiteral("time-flow"), QStringLiteral("看懂时间流"),
                    QStringLiteral("先正常使用电脑。Pallamo 会把真实 Activity 和形成的 Time Block 放在同一条时间线上。"),
                    QStringLiteral("打开时间流"), ShellSection::zedeRivi },
                { QStringLiteral("day-plan"), QStringLiteral("用 Day Plan 选出今天"),
                    QStringLiteral("从右侧查看昨晚留下、周目标和习惯，再明确选择今天想接触的事；它不会自动变成计划时间块。"),
                    QStringLiteral("打开 Day Plan"), ShellSection::dayPlan },
                { QStringLiteral("time-block"), QStringLiteral("补上少掉的 Time Block"),
                    QStringLiteral("如果时间轴上少了一段，可以在 Time Block 列的空白处按住并上下拖动，选好起止时间后创建。"),
                    QStringLiteral("去时间流试试"), ShellSection::zedeRivi },
                { QStringLiteral("daily-review"), QStringLiteral("收好今天"),
                    QStringLiteral("回看时间去了哪里。需要时，也可以给明天留一个明确的起点。"),
                    QStringLiteral("去收好今天"), ShellSection::dailyShutdown },
                { QStringLiteral("handoff"), QStringLiteral("接住昨晚留下"),
                    QStringLiteral("昨晚留下的事不会自动进入今天，只有再次确认后才会出现在 Day Plan。"),
                    QStringLiteral("打开 Day Plan"), ShellSection::dayPlan },
            } },
        { QStringLiteral("weekly"), QStringLiteral("每周"),
            {
                { QStringLiteral("project"), QStringLiteral("用 Project 看时间流向哪里"),
                    QStringLiteral("给长期投入一个稳定的归处，再从实际时间看它最近是否得到接触。"),
                    QStringLiteral("打开 Project"), ShellSection::project },
                { QStringLiteral("week-plan"), QStringLiteral("用 Week Plan 放下这一周的方向"),
                    QStringLiteral("选出本周想推进的 Project，把方向放在实际时间旁边，而不是排满日历。"),
                    QStringLiteral("打开 Week Plan"), ShellSection::weekPlan },
                { QStringLiteral("weekly-feedback"), QStringLiteral("在 Weekly Feedback 回看这一周"),
                    QStringLiteral("从整周的 Project 时间分配开始，结合本周方向，再决定下周是否调整。"),
                    QStringLiteral("打开 Weekly Feedback"), ShellSection::weeklyFeedback },
            } },
    };
    return value;
}

const QSet<QString>& allTopicIDs()
{
    static const QSet<QString> value = [] {
        QSet<QString> ids;
        for (const auto& section : sections())
            for (const auto& topic : section.topics)
                ids.insert(topic.id);
        return ids;
    }();
    return value;
}

int topicCount()
{
    return int(allTopicIDs().size());
}

std::vector<GettingStartedGuideTopic> guidedOrder(
    const std::vector<GettingStartedGuideSection>& sections, const std::vector<QString>& ids)
{
    std::map<QString, const GettingStartedGuideTopic*> byID;
    for (const auto& section : sections)
        for (const auto& topic : section.topics)
            byID.emplace(topic.id, &topic);
    std::vector<GettingStartedGuideTopic> order;
    for (const QString& id : ids) {
        if (const auto found = byID.find(id); found != byID.end())
            order.push_back(*found->second);
    }
    return order;
}

const std::vector<GettingStartedGuideTopic>& guidedTopicOrder()
{
    static const std::vector<GettingStartedGuideTopic> value = guidedOrder(sections(),
        { QStringLiteral("time-flow"), QStringLiteral("day-plan"), QStringLiteral("time-block"),
            QStringLiteral("daily-review"), QStringLiteral("handoff"), QStringLiteral("project"),
            QStringLiteral("week-plan"), QStringLiteral("weekly-feedback"), QStringLiteral("visual-assistance") });
    return value;
}

} // namespace GettingStartedGuideContent

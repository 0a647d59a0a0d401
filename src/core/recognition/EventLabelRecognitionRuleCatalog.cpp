#include "core/recognition/EventLabelRecognitionRuleCatalog.h"

#include "core/recognition/EventLabelAppCatalog.h"

#include <algorithm>

namespace EventLabelRecognitionRuleCatalog {

namespace {

using Kind = EventLabelRecognitionRuleMatchKind;
using L = TimeBlockLabel;

std::vector<EventLabelRecognitionRule> build()
{
    struct Row {
        const char* id;
        Kind kind;
        QStringList patterns;
        LabelProbabilities distribution;
        double confidence;
    };
    const Row rows[] = {
        // The first pattern is this platform's build manifest, the one native projects carry.
        { "system.title.code-material.coding", Kind::title,
            { "CMakeLists.txt", ".xcodeproj", "sqlite", "repository", "debug", "test suite", "代码", "开发" },
            { { L::coding, 1 } }, 0.92 },
        { "system.domain.github.engineering", Kind::domain, { "github.com" },
            { { L::coding, 0.65 }, { L::research, 0.35 } }, 0.82 },
        { "system.domain.figma.design", Kind::domain, { "figma.com" }, { { L::design, 1 } }, 1.0 },
        { "system.domain.dresk.design", Kind::domain, { "app.dresk.ai", "studio.dresk.ai", "share.dresk.ai" },
            { { L::design, 1 } }, 1.0 },
        { "system.title.design-material.design", Kind::title,
            { "design system", "prototype", "wireframe", "ui/ux", "界面设计", "原型", "视觉设计", "dresk" },
            { { L::design, 1 } }, 0.92 },
        { "system.domain.technical-docs.research", Kind::domain,
            { "doc.qt.io", "docs.github.com", "stackoverflow.com", "isocpp.org" }, { { L::research, 1 } },
            0.98 },
        { "system.domain.research-tools.research", Kind::domain, { "perplexity.ai" }, { { L::research, 1 } },
            0.82 },
        { "system.title.research-material.research", Kind::title,
            { "documentation", "api reference", "deep research", "competitive analysis", "segmentation",
                "竞品", "调研", "资料对比", "分块" },
            { { L::research, 1 } }, 0.9 },
        { "system.domain.notion.writing", Kind::domain, { "notion.so", "notion.site" },
            { { L::writing, 0.6 }, { L::planning, 0.4 } }, 0.72 },
        { "system.title.writing-material.writing", Kind::title,
            { "draft", "markdown", "article", "writing", "写作", "文章", "文案", "笔记" },
            { { L::writing, 1 } }, 0.88 },
        { "system.domain.communication.communication", Kind::domain,
            { "mail.google.com", "slack.com", "discord.com", "feishu.cn", "larksuite.com" },
            { { L::communication, 1 } }, 0.95 },
        { "system.title.message-material.communication", Kind::title,
            { "群聊", "消息", "message", "inbox", "邮件", "收件箱" }, { { L::communication, 1 } }, 0.82 },
        { "system.domain.meeting.meeting", Kind::domain,
            { "zoom.us", "meet.google.com", "teams.microsoft.com" }, { { L::meeting, 1 } }, 1.0 },
        { "system.title.meeting-material.meeting", Kind::title,
            { "会议", "meeting", "standup", "video call", "评审会" }, { { L::meeting, 1 } }, 0.92 },
        { "system.domain.linear.planning", Kind::domain, { "linear.app" },
            { { L::planning, 0.75 }, { L::admin, 0.25 } }, 0.82 },
        { "system.title.planning-material.planning", Kind::title,
            { "roadmap", "backlog", "sprint planning", "任务规划", "路线图", "优先级" },
            { { L::planning, 1 } }, 0.9 },
        { "system.title.admin-material.admin", Kind::title,
            { "expense report", "报销", "发票", "账号设置", "timesheet", "行政" }, { { L::admin, 1 } }, 0.9 },
        { "system.title.marketing-material.marketing", Kind::title,
            { "campaign", "seo", "newsletter", "内容发布", "营销", "推广" }, { { L::marketing, 1 } }, 0.9 },
        { "system.domain.entertainment.entertainment", Kind::domain,
            { "bilibili.com", "douyin.com", "xiaohongshu.com", "youtube.com", "tiktok.com", "instagram.com" },
            { { L::entertainment, 1 } }, 0.98 },
        { "system.title.personal-material.personal", Kind::title,
            { "健身", "医院", "家庭", "个人事务", "购物清单" }, { { L::personal, 1 } }, 0.86 },
    };
    std::vector<EventLabelRecognitionRule> result = EventLabelAppCatalog::rules(catalogVersion);
    for (const Row& row : rows)
        result.push_back(EventLabelRecognitionRule::make(QString::fromUtf8(row.id),
            EventLabelRecognitionRuleMatcher::make(row.kind, row.patterns),
            EventLabelRecognitionRuleDistribution::make(row.distribution),
            EventLabelRecognitionRuleSource::systemDefault, row.confidence, 1, catalogVersion, true));
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return result;
}

} // namespace

const std::vector<EventLabelRecognitionRule>& rules()
{
    static const std::vector<EventLabelRecognitionRule> list = build();
    return list;
}

} // namespace EventLabelRecognitionRuleCatalog

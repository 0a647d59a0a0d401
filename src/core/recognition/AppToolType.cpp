#include "core/recognition/AppToolType.h"

QString displayName(AppToolType type)
{
    switch (type) {
    case AppToolType::development:
        return QStringLiteral("开发工具");
    case AppToolType::design:
        return QStringLiteral("设计工具");
    case AppToolType::research:
        return QStringLiteral("研究工具");
    case AppToolType::documentKnowledge:
        return QStringLiteral("文档与知识工具");
    case AppToolType::planning:
        return QStringLiteral("计划工具");
    case AppToolType::communication:
        return QStringLiteral("沟通工具");
    case AppToolType::meeting:
        return QStringLiteral("会议工具");
    case AppToolType::timeAwareness:
        return QStringLiteral("时间记录工具");
    case AppToolType::system:
        return QStringLiteral("系统工具");
    case AppToolType::file:
        return QStringLiteral("文件工具");
    case AppToolType::media:
        return QStringLiteral("媒体工具");
    case AppToolType::generalAI:
        return QStringLiteral("通用 AI 工具");
    case AppToolType::browser:
        return QStringLiteral("浏览器");
    case AppToolType::commandLine:
        return QStringLiteral("命令行工具");
    case AppToolType::personal:
        return QStringLiteral("生活工具");
    case AppToolType::marketing:
        return QStringLiteral("营销工具");
    case AppToolType::unrecognized:
        break;
    }
    return QStringLiteral("未识别");
}

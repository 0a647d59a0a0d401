#include "app/ivra/IvraPanelPresentation.h"

#include <algorithm>
#include <cmath>

namespace IvraPanelPresentation {

QSize cardSize(QSize area, bool expanded)
{
    if (!expanded)
        return { std::clamp(area.width(), 400, 460), 260 };
    const int height = int(std::lround(std::clamp(0.78 * area.height(), 420.0, 620.0)));
    return { std::clamp(area.width(), 520, 724), height };
}

QStringList suggestedQuestions(const IvraSurfaceContext& surface)
{
    using Kind = IvraSurfaceContext::Kind;
    switch (surface.kind) {
    case Kind::zedeRivi:
        return { QStringLiteral("帮我总结一下今天"), QStringLiteral("昨天主要发生了什么？"),
            QStringLiteral("这里为什么这么碎？") };
    case Kind::weekPlan:
        return { QStringLiteral("这周的时间主要放在哪里？"), QStringLiteral("这周和上周有什么不同？"),
            QStringLiteral("哪些 Project 最近没有碰到？") };
    case Kind::dailyReview:
    case Kind::dayPlan:
        return { QStringLiteral("今天想推进的事碰到了吗？"), QStringLiteral("帮我看看今天的 Todo"),
            QStringLiteral("昨天留下了什么？") };
    case Kind::project:
        return { QStringLiteral("这周各个 Project 投入了多少时间？"), QStringLiteral("哪个 Project 最近收到的时间最多？"),
            QStringLiteral("这周和上周有什么不同？") };
    default:
        return { QStringLiteral("帮我总结一下今天"), QStringLiteral("昨天主要发生了什么？"),
            QStringLiteral("这周的时间主要放在哪里？") };
    }
}

bool canSend(const QString& composerText, const IvraConversationProjection& projection)
{
    return !composerText.trimmed().isEmpty() && !projection.isTurnInFlight
        && projection.lastErrorCategory != IvraTurnErrorCategory::persistence;
}

bool isExpanded(bool showsHistory, const IvraConversationProjection& projection)
{
    return showsHistory || projection.presentationMode == IvraConversationPresentationMode::expanded;
}

std::optional<QUuid> retryableMessage(const std::vector<IvraMessage>& messages)
{
    if (messages.empty())
        return std::nullopt;
    const IvraMessage& last = messages.back();
    if (last.role != IvraMessageRole::user || last.state != IvraMessageState::unavailable)
        return std::nullopt;
    return last.id;
}

std::optional<QString> routeMessage(bool hasRoute, bool canAnswer, bool needsHttps)
{
    if (!hasRoute)
        return needsHttps ? httpsRouteMessage : noRouteMessage;
    if (!canAnswer)
        return unauthenticatedMessage;
    return std::nullopt;
}

namespace {

ReportPhase askablePhase(ReportPhase phase, bool canAsk)
{
    if (canAsk || phase == ReportPhase::loading || phase == ReportPhase::ready)
        return phase;
    return ReportPhase::unavailable;
}

} // namespace

BubbleTexts dailyReview(ReportPhase phase, bool canAsk)
{
    switch (askablePhase(phase, canAsk)) {
    case ReportPhase::loading:
        return { QStringLiteral("正在根据今天可见的事实梳理。"), QStringLiteral("正在梳理"), false };
    case ReportPhase::unavailable:
        return { QStringLiteral("AI 梳理当前不可用，本地事实仍可正常使用。"), QStringLiteral("AI 梳理"), false, false };
    case ReportPhase::failed:
        return { QStringLiteral("这次没有梳理完成，本地事实不受影响。"), QStringLiteral("重试"), true };
    case ReportPhase::idle:
    case ReportPhase::ready:
        break;
    }
    return { QStringLiteral("要不要一起理一理今天？"), QStringLiteral("AI 梳理"), true };
}

BubbleTexts weeklyFeedback(ReportPhase phase, bool canAsk)
{
    switch (askablePhase(phase, canAsk)) {
    case ReportPhase::loading:
        return { QStringLiteral("正在结合本周时间、Todo、Note 与已保存的日反馈形成看法。"), QStringLiteral("正在梳理"), false };
    case ReportPhase::unavailable:
        return { QStringLiteral("AI 报告当前不可用，基础报告仍可正常使用。"), QStringLiteral("AI 报告"), false, false };
    case ReportPhase::failed:
        return { QStringLiteral("这次没有梳理完成，基础报告不受影响。"), QStringLiteral("重试"), true };
    case ReportPhase::idle:
    case ReportPhase::ready:
        break;
    }
    return { QStringLiteral("让 AI 结合本周时间、Todo、Note 与日反馈说说它的看法？"), QStringLiteral("AI 报告"), true };
}

} // namespace IvraPanelPresentation

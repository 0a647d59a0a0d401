#pragma once

#include "app/online/ReportStates.h"
#include "core/ivra/IvraConversationProjection.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the companion's panel and bubbles show, without widgets.
namespace IvraPanelPresentation {

// The card inside an area of `area` pixels: expanded 520..724 wide and 0.78 of the height
// in 420..620; compact 400..460 wide and 260 high.
QSize cardSize(QSize area, bool expanded);
// The three suggested questions of a surface.
QStringList suggestedQuestions(const IvraSurfaceContext& surface);
// A non-empty trimmed text, no turn in flight and storage usable.
bool canSend(const QString& composerText, const IvraConversationProjection& projection);
// The panel's own form: the history list forces the expanded one.
bool isExpanded(bool showsHistory, const IvraConversationProjection& projection);
// The one message a retry would send again: the last message, when it is the user's and
// unavailable; none once anything followed it.
std::optional<QUuid> retryableMessage(const std::vector<IvraMessage>& messages);

// The composer's hint: Return alone is a new line.
inline const QString sendHint = QStringLiteral("发送（Ctrl+Return）；Return 换行");
inline const QString storageMessage = QStringLiteral("本地存储当前不可用，暂时无法开始对话。");
inline const QString noRouteMessage = QStringLiteral("此版本未配置在线服务，Ivra 无法回答；对话仍保存在本机。");
inline const QString unauthenticatedMessage
    = QStringLiteral("Ivra 对话目前不可用：在线服务需要登录账号或访问令牌，Ivra 无法回答；对话仍保存在本机。");
inline const QString httpsRouteMessage = QStringLiteral(
    "配置的在线服务地址必须使用 https（只有本机地址可以用 http），Ivra 无法回答；对话仍保存在本机。");
// The line that says turns cannot be answered: no route (`needsHttps`: the configured address
// is plain http to another machine), or a route that cannot authenticate now; none while
// turns can be answered.
std::optional<QString> routeMessage(bool hasRoute, bool canAnswer, bool needsHttps = false);

struct BubbleTexts {
    QString message;
    QString button;
    bool enabled = true;
    // False once the report is known to be unavailable: nothing could answer the button.
    bool offered = true;
    friend bool operator==(const BubbleTexts&, const BubbleTexts&) = default;
};
// `canAsk` false: no service could answer (none configured, or insights switched off); the
// bubble then says so in the unavailable words from the start, without a button.
BubbleTexts dailyReview(ReportPhase phase, bool canAsk = true);
BubbleTexts weeklyFeedback(ReportPhase phase, bool canAsk = true);
inline const QString dailyPrivacyNote = QStringLiteral(
    "会发送今天的时间块摘要与随手记、Todo 与 Note、周目标与时间参考和当前日反馈草稿；不发送原始活动、窗口标题或网址。");

} // namespace IvraPanelPresentation

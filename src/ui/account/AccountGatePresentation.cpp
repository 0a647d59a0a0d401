#include "ui/account/AccountGatePresentation.h"

namespace AccountGatePresentation {

QString failureMessage(AccountSessionFailure stage)
{
    switch (stage) {
    case AccountSessionFailure::browserLogin:
        return QStringLiteral("登录没有完成，请重试。");
    case AccountSessionFailure::tokenExchange:
        return QStringLiteral("这次登录会话已失效，请重新打开浏览器。");
    case AccountSessionFailure::accountBootstrap:
        return QStringLiteral("暂时无法确认账户，请稍后重试。");
    case AccountSessionFailure::sessionRestore:
        return QStringLiteral("暂时无法恢复登录，请稍后重试。");
    }
    return {};
}

bool retryOpensBrowser(AccountSessionFailure stage)
{
    return stage == AccountSessionFailure::browserLogin || stage == AccountSessionFailure::tokenExchange;
}

QString retryTitle(AccountSessionFailure stage)
{
    return retryOpensBrowser(stage) ? QStringLiteral("重新打开浏览器") : QStringLiteral("重试");
}

Content content(const AccountSessionPhase& phase, bool keyringUnavailable)
{
    using Kind = AccountSessionPhase::Kind;
    Content c;
    const bool opening = phase.kind == Kind::ready || phase.kind == Kind::restoring;
    c.headline = QString::fromUtf8(opening ? openingHeadline : signInHeadline);
    if (!opening)
        c.subtitle = QString::fromUtf8(subtitle);
    c.showsPrivacyNote = !opening;
    switch (phase.kind) {
    case Kind::signedOut:
        c.action = Action::signIn;
        c.buttonTitle = QStringLiteral("在浏览器中登录");
        break;
    case Kind::signingIn:
        c.action = Action::waitingForBrowser;
        c.progressText = QStringLiteral("等待浏览器登录");
        break;
    case Kind::restoring:
        c.action = Action::waiting;
        c.progressText = QStringLiteral("正在确认登录状态");
        break;
    case Kind::ready:
        c.action = Action::waiting;
        c.progressText = QStringLiteral("正在进入 Pallamo");
        break;
    case Kind::failed:
        c.action = Action::retry;
        c.message = failureMessage(phase.failure);
        c.buttonTitle = retryTitle(phase.failure);
        c.retryStage = phase.failure;
        if (keyringUnavailable)
            c.keyringNote = QString::fromUtf8(keyringNote);
        break;
    }
    return c;
}

} // namespace AccountGatePresentation

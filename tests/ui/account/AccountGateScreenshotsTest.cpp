#include "app/account/AccountSessionController.h"
#include "support/AccountTestDoubles.h"
#include "ui/account/AccountGateView.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/icons/AppIcons.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace AccountTestDoubles;

// Renders the gate in each state and checks what each shows; writes them as PNG files when
// PALLAMO_SCREENSHOT_DIR names a folder (scripts/screenshot-account).
TEST(AccountGateScreenshots, RenderEachState)
{
    DrawerScreenshotSupport::prepareApplication();

    auto* store = new InMemoryAccountCredentialStore;
    auto* oauth = new FakeOAuthService;
    auto* bootstrap = new FakeBootstrapClient;
    AccountSessionController::Collaborators c;
    c.oauth.reset(oauth);
    c.bootstrapClient.reset(bootstrap);
    c.credentialStore.reset(store);
    AccountSessionController session(std::move(c), [] { return QDateTime::currentDateTimeUtc(); });
    settle();
    const QPixmap icon = AppIcons::applicationIcon().pixmap(QSize(56, 56), 2.0);
    AccountGateView gate(session, icon);
    gate.resize(720, 520);
    auto shot = [&](const char* name, const QStringList& texts) {
        SCOPED_TRACE(name);
        DrawerScreenshotSupport::expectScreen(&gate, QString::fromLatin1(name), texts);
    };

    shot("gate-restoring.png", { QStringLiteral("正在确认登录状态") });
    session.restoreIfNeeded();
    settle();
    shot("gate-signed-out.png", { QStringLiteral("在浏览器中登录") });
    session.signIn();
    shot("gate-signing-in.png", { QStringLiteral("等待浏览器登录") });
    oauth->finishAuthorization(OAuthServiceError::invalidGrant);
    settle();
    shot("gate-failed-token-exchange.png", { QStringLiteral("这次登录会话已失效，请重新打开浏览器。"), QStringLiteral("重新打开浏览器") });
    store->loadStatus = 4;
    session.retry(AccountSessionFailure::sessionRestore);
    settle();
    shot("gate-failed-session-restore.png", { QStringLiteral("暂时无法恢复登录，请稍后重试。"), QStringLiteral("重试") });
    EXPECT_EQ(session.phase(), AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
    store->keyringUnavailable = true;
    session.retry(AccountSessionFailure::sessionRestore);
    settle();
    shot("gate-no-keyring.png", { QStringLiteral("需要系统密钥环（如 GNOME Keyring 或 KWallet）才能保持登录。") });
    // The note's wrapped lines show whole, above the retry button.
    QLabel* note = gate.keyringNoteLabel();
    ASSERT_TRUE(note);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    QAbstractButton* retry = nullptr;
    for (auto* button : gate.findChildren<QAbstractButton*>())
        retry = button->isVisible() && button->text().contains(QStringLiteral("重试")) ? button : retry;
    ASSERT_TRUE(retry);
    EXPECT_LE(note->mapTo(&gate, QPoint(0, note->height())).y(), retry->mapTo(&gate, QPoint(0, 0)).y());
}

} // namespace

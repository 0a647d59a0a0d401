#include "app/account/AccountSessionController.h"
#include "support/AccountTestDoubles.h"
#include "ui/account/AccountGateView.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/icons/AppIcons.h"

#include <gtest/gtest.h>

namespace {

using namespace AccountTestDoubles;

// Renders the gate in each state to PNG files when PALLAMO_SCREENSHOT_DIR names a folder
// (scripts/screenshot-account).
TEST(AccountGateScreenshots, RenderEachState)
{
    const QString folder = DrawerScreenshotSupport::outputFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "PALLAMO_SCREENSHOT_DIR is not set";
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

    DrawerScreenshotSupport::save(&gate, folder + QStringLiteral("/gate-restoring.png"));
    session.restoreIfNeeded();
    settle();
    DrawerScreenshotSupport::save(&gate, folder + QStringLiteral("/gate-signed-out.png"));
    session.signIn();
    DrawerScreenshotSupport::save(&gate, folder + QStringLiteral("/gate-signing-in.png"));
    oauth->finishAuthorization(OAuthServiceError::invalidGrant);
    settle();
    DrawerScreenshotSupport::save(&gate, folder + QStringLiteral("/gate-failed-token-exchange.png"));
    store->loadStatus = 4;
    session.retry(AccountSessionFailure::sessionRestore);
    settle();
    DrawerScreenshotSupport::save(&gate, folder + QStringLiteral("/gate-failed-session-restore.png"));
    EXPECT_EQ(session.phase(), AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
}

} // namespace

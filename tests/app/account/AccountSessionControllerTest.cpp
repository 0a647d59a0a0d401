#include "app/account/AccountSessionController.h"
#include "support/AccountTestDoubles.h"
#include "support/LogCapture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace AccountTestDoubles;
using Kind = AccountSessionPhase::Kind;

const AccountIdentity otherAccount { QUuid("{9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d}") };

struct ControllerFixture {
    InMemoryAccountCredentialStore* store = new InMemoryAccountCredentialStore;
    FakeOAuthService* oauth = new FakeOAuthService;
    FakeBootstrapClient* bootstrap = new FakeBootstrapClient;
    FakeProfileClient* profile = new FakeProfileClient;
    QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC);
    std::unique_ptr<AccountSessionController> controller;

    explicit ControllerFixture(std::optional<QString> stored = std::nullopt, bool holdLoads = false)
    {
        store->token = stored;
        store->holdLoads = holdLoads;
        AccountSessionController::Collaborators c;
        c.oauth.reset(oauth);
        c.bootstrapClient.reset(bootstrap);
        c.credentialStore.reset(store);
        c.profileClient.reset(profile);
        controller = std::make_unique<AccountSessionController>(std::move(c), [this] { return now; });
    }

    Kind kind() const { return controller->phase().kind; }

    // Restored from "RT-0" to a ready session whose access token "AT-1" lives 3600 s.
    void makeReady()
    {
        store->token = QStringLiteral("RT-0");
        oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-1", "RT-1", 3600 });
        controller->restoreIfNeeded();
        settle();
        oauth->refreshAnswer.reset();
        ASSERT_TRUE(controller->isReady());
    }

    std::optional<AccountResult<QString>> token()
    {
        std::optional<AccountResult<QString>> result;
        controller->accessToken([&result](AccountResult<QString> r) { result = r; });
        settle();
        return result;
    }
};

std::optional<AccountAccessTokenError> tokenError(const std::optional<AccountResult<QString>>& result)
{
    if (!result || result->hasValue())
        return std::nullopt;
    const auto* e = accountErrorAs<AccountAccessTokenError>(result->error());
    return e ? std::optional(*e) : std::nullopt;
}

TEST(AccountSessionController, TheFirstLookAtTheStoreDecidesWhetherTheMainWindowShows)
{
    ControllerFixture stored(QStringLiteral("RT-0"));
    EXPECT_EQ(stored.kind(), Kind::restoring);
    // Not yet answered: the gate stays.
    EXPECT_FALSE(stored.controller->shouldShowMainInterface());
    EXPECT_FALSE(stored.controller->hasAnsweredCandidateRead());
    settle();
    EXPECT_TRUE(stored.controller->hasStoredSessionCandidate());
    EXPECT_TRUE(stored.controller->shouldShowMainInterface());
    EXPECT_TRUE(stored.oauth->refreshTokens.empty());

    ControllerFixture empty;
    settle();
    EXPECT_TRUE(empty.controller->hasAnsweredCandidateRead());
    EXPECT_FALSE(empty.controller->shouldShowMainInterface());

    ControllerFixture failing(QStringLiteral("RT-0"));
    failing.store->loadStatus = 5;
    settle();
    EXPECT_FALSE(failing.controller->hasStoredSessionCandidate());
    failing.controller->restoreIfNeeded();
    settle();
    EXPECT_EQ(
        failing.controller->phase(), AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
}

TEST(AccountSessionController, RestoresOnceAndLoadsTheProfile)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    LogCapture log;
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-1", "RT-1", 3600 });
    f.controller->restoreIfNeeded();
    f.controller->restoreIfNeeded();
    settle();
    EXPECT_EQ(f.oauth->refreshTokens, (std::vector<QString> { "RT-0" }));
    EXPECT_EQ(f.controller->phase(), AccountSessionPhase::ready(*f.bootstrap->identity));
    EXPECT_EQ(f.bootstrap->accessTokens, (std::vector<QString> { "AT-1" }));
    EXPECT_EQ(f.store->token, QStringLiteral("RT-1"));
    EXPECT_EQ(f.controller->profile(), (AccountProfile { "mei@example.org" }));
    EXPECT_EQ(f.profile->accessTokens, (std::vector<QString> { "AT-1" }));
    EXPECT_FALSE(f.controller->hasPendingTokens());
    EXPECT_TRUE(log.contains(QStringLiteral("account_bootstrap_completed")));
    for (const char* secret : { "RT-0", "RT-1", "AT-1", "mei@example.org" })
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
}

TEST(AccountSessionController, EachRestoreOutcomeHasItsPhaseAndKeepsOrDeletesTheToken)
{
    struct Case {
        const char* name;
        int loadStatus;
        std::optional<QString> stored;
        std::optional<AccountError> refreshError;
        AccountSessionPhase phase;
        std::optional<QString> storedAfter;
    };
    const Case cases[] = {
        { "read fails", 3, QStringLiteral("RT-0"), std::nullopt,
            AccountSessionPhase::failed(AccountSessionFailure::sessionRestore), QStringLiteral("RT-0") },
        { "nothing stored", 0, std::nullopt, std::nullopt, AccountSessionPhase::signedOut(), std::nullopt },
        { "grant rejected", 0, QStringLiteral("RT-0"), AccountError(OAuthServiceError::invalidGrant),
            AccountSessionPhase::signedOut(), std::nullopt },
        { "transport", 0, QStringLiteral("RT-0"), AccountError(AccountTransportError {}),
            AccountSessionPhase::failed(AccountSessionFailure::sessionRestore), QStringLiteral("RT-0") },
        { "server", 0, QStringLiteral("RT-0"), AccountError(OAuthServiceError::rejected),
            AccountSessionPhase::failed(AccountSessionFailure::sessionRestore), QStringLiteral("RT-0") },
    };
    for (const Case& c : cases) {
        ControllerFixture f(c.stored);
        settle();
        f.store->loadStatus = c.loadStatus;
        if (c.refreshError)
            f.oauth->refreshAnswer = AccountResult<OAuthTokens>(*c.refreshError);
        f.controller->restoreIfNeeded();
        settle();
        EXPECT_EQ(f.controller->phase(), c.phase) << c.name;
        EXPECT_EQ(f.store->token, c.storedAfter) << c.name;
        EXPECT_FALSE(f.controller->hasStoredSessionCandidate()) << c.name;
        EXPECT_FALSE(f.controller->shouldShowMainInterface()) << c.name;
        EXPECT_TRUE(f.bootstrap->accessTokens.empty()) << c.name;
    }
}

TEST(AccountSessionController, ASignInThatFailsInTheBrowserEndsInThePhaseOfItsError)
{
    struct Case {
        AccountError error;
        AccountSessionPhase phase;
        const char* line;
    };
    const Case cases[] = {
        { OAuthServiceError::invalidCallback,
            AccountSessionPhase::failed(AccountSessionFailure::browserLogin),
            "browser_authorization_failed category=invalid_callback" },
        { OAuthServiceError::stateMismatch, AccountSessionPhase::failed(AccountSessionFailure::browserLogin),
            "browser_authorization_failed category=state_mismatch" },
        { OAuthServiceError::authorizationDenied,
            AccountSessionPhase::failed(AccountSessionFailure::browserLogin),
            "browser_authorization_failed category=authorization_denied" },
        { OAuthServiceError::invalidGrant, AccountSessionPhase::failed(AccountSessionFailure::tokenExchange),
            "browser_authorization_failed category=invalid_grant" },
        { OAuthServiceError::rejected, AccountSessionPhase::failed(AccountSessionFailure::tokenExchange),
            "browser_authorization_failed category=rejected" },
        { OAuthServiceError::authorizationCancelled, AccountSessionPhase::signedOut(),
            "browser_authorization_failed category=authorization_cancelled" },
        { AccountTransportError {}, AccountSessionPhase::failed(AccountSessionFailure::browserLogin),
            "browser_authorization_failed category=unexpected" },
    };
    for (const Case& c : cases) {
        ControllerFixture f;
        settle();
        LogCapture log;
        f.controller->signIn();
        EXPECT_EQ(f.kind(), Kind::signingIn);
        EXPECT_TRUE(log.contains(QStringLiteral("sign_in_started")));
        f.controller->signIn(); // already signing in
        EXPECT_EQ(f.oauth->authorizeCalls, 1);
        f.oauth->finishAuthorization(c.error);
        settle();
        EXPECT_EQ(f.controller->phase(), c.phase) << c.line;
        EXPECT_EQ(log.count(QString::fromLatin1(c.line), QtCriticalMsg), 1) << c.line << " at the error level";
    }
}

TEST(AccountSessionController, ASignInIsConfirmedBeforeItsTokenIsStored)
{
    ControllerFixture f;
    settle();
    f.bootstrap->hold = true;
    f.controller->signIn();
    f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    EXPECT_EQ(f.kind(), Kind::signingIn);
    EXPECT_EQ(f.store->saves, 0);
    f.bootstrap->release();
    settle();
    EXPECT_TRUE(f.controller->isReady());
    EXPECT_EQ(f.store->token, QStringLiteral("RT-1"));
    EXPECT_TRUE(f.controller->hasStoredSessionCandidate());
}

TEST(AccountSessionController, CancellingEndsTheSignInAtOnceAndDropsWhatArrivesLater)
{
    ControllerFixture f;
    settle();
    LogCapture log;
    f.controller->cancelSignIn(); // not signing in
    EXPECT_EQ(f.oauth->cancelCalls, 0);
    f.controller->signIn();
    f.controller->cancelSignIn();
    EXPECT_EQ(f.kind(), Kind::signedOut);
    EXPECT_EQ(f.oauth->cancelCalls, 1);
    settle();
    EXPECT_EQ(f.kind(), Kind::signedOut);
    EXPECT_FALSE(log.contains(QStringLiteral("browser_authorization_failed")));

    // Cancelled while the bootstrap after the browser runs: nothing is stored.
    f.bootstrap->hold = true;
    f.controller->signIn();
    f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    f.controller->cancelSignIn();
    EXPECT_EQ(f.kind(), Kind::signedOut);
    f.bootstrap->release();
    settle();
    EXPECT_EQ(f.kind(), Kind::signedOut);
    EXPECT_EQ(f.store->saves, 0);
    EXPECT_FALSE(f.store->token);
}

TEST(AccountSessionController, AFailedBootstrapIsRetriedWithTheSameTokensWithoutTheBrowser)
{
    ControllerFixture f;
    settle();
    LogCapture log;
    f.bootstrap->failure = AccountBootstrapError::rejected;
    f.controller->signIn();
    f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    settle();
    EXPECT_EQ(f.controller->phase(), AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap));
    EXPECT_EQ(log.count(QStringLiteral("account_bootstrap_failed"), QtCriticalMsg), 1);
    EXPECT_TRUE(f.controller->hasPendingTokens());
    EXPECT_FALSE(f.store->token);

    f.bootstrap->failure.reset();
    f.bootstrap->hold = true;
    f.controller->retry(AccountSessionFailure::accountBootstrap);
    EXPECT_EQ(f.kind(), Kind::restoring);
    f.bootstrap->release();
    settle();
    EXPECT_TRUE(f.controller->isReady());
    EXPECT_EQ(f.bootstrap->accessTokens, (std::vector<QString> { "AT-1", "AT-1" }));
    EXPECT_EQ(f.oauth->authorizeCalls, 1);
    EXPECT_TRUE(f.oauth->refreshTokens.empty());
    EXPECT_EQ(f.store->token, QStringLiteral("RT-1"));
}

TEST(AccountSessionController, ABootstrapRetryWithAnExpiringPendingTokenRefreshesItFirst)
{
    struct Case {
        const char* name;
        std::optional<AccountError> refreshError;
        AccountSessionPhase phase;
        bool pendingKept;
    };
    const Case cases[] = {
        { "refreshed", std::nullopt, AccountSessionPhase::ready(FakeBootstrapClient().identity.value()),
            false },
        { "grant rejected", AccountError(OAuthServiceError::invalidGrant), AccountSessionPhase::signedOut(),
            false },
        { "transport", AccountError(AccountTransportError {}),
            AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap), true },
    };
    for (const Case& c : cases) {
        ControllerFixture f;
        settle();
        f.bootstrap->failure = AccountBootstrapError::rejected;
        f.controller->signIn();
        f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 600 });
        settle();
        f.bootstrap->failure.reset();
        f.now = f.now.addSecs(540); // 60 s left
        f.oauth->refreshAnswer = c.refreshError
            ? AccountResult<OAuthTokens>(*c.refreshError)
            : AccountResult<OAuthTokens>(OAuthTokens { "AT-2", "RT-2", 3600 });
        f.controller->retry(AccountSessionFailure::accountBootstrap);
        settle();
        EXPECT_EQ(f.oauth->refreshTokens, (std::vector<QString> { "RT-1" })) << c.name;
        EXPECT_EQ(f.controller->phase(), c.phase) << c.name;
        EXPECT_EQ(f.controller->hasPendingTokens(), c.pendingKept) << c.name;
        if (!c.refreshError) {
            EXPECT_EQ(f.bootstrap->accessTokens.back(), QStringLiteral("AT-2"));
            EXPECT_EQ(f.store->token, QStringLiteral("RT-2"));
        }
    }
}

TEST(AccountSessionController, AFailedSaveAfterTheBootstrapLoadsNoProfile)
{
    ControllerFixture f;
    settle();
    f.store->saveStatus = 7;
    f.controller->signIn();
    f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    settle();
    EXPECT_EQ(f.controller->phase(), AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap));
    EXPECT_FALSE(f.controller->hasStoredSessionCandidate());
    EXPECT_TRUE(f.profile->accessTokens.empty());
    EXPECT_TRUE(f.controller->hasPendingTokens());
}

TEST(AccountSessionController, LateAnswersOfAnAbandonedAttemptAreDropped)
{
    // A sign-in begun while the launch restore waits for the token endpoint.
    ControllerFixture f(QStringLiteral("RT-0"));
    settle();
    f.controller->restoreIfNeeded();
    settle();
    ASSERT_EQ(f.oauth->pendingRefreshes.size(), 1u);
    f.controller->signIn();
    f.oauth->finishRefresh(OAuthTokens { "AT-1", "RT-1", 3600 });
    settle();
    EXPECT_EQ(f.kind(), Kind::signingIn);
    EXPECT_TRUE(f.bootstrap->accessTokens.empty());

    // A profile that arrives once another account is ready.
    ControllerFixture g(QStringLiteral("RT-0"));
    g.profile->hold = true;
    g.makeReady();
    g.bootstrap->identity = otherAccount;
    g.controller->signIn();
    g.oauth->finishAuthorization(OAuthTokens { "AT-9", "RT-9", 3600 });
    settle();
    ASSERT_EQ(g.controller->phase(), AccountSessionPhase::ready(otherAccount));
    ASSERT_EQ(g.profile->held.size(), 2u);
    g.profile->held.front()(AccountProfile { "first@example.org" });
    EXPECT_FALSE(g.controller->profile());
    g.profile->held.back()(AccountProfile { "second@example.org" });
    EXPECT_EQ(g.controller->profile(), (AccountProfile { "second@example.org" }));
}

TEST(AccountSessionController, RetryingAFailedRestoreReadsTheStoreAgain)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    settle();
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(AccountTransportError {});
    f.controller->restoreIfNeeded();
    settle();
    ASSERT_EQ(f.controller->phase(), AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-1", "RT-1", 3600 });
    const int loads = f.store->loads;
    f.controller->retry(AccountSessionFailure::sessionRestore);
    EXPECT_EQ(f.kind(), Kind::restoring);
    settle();
    EXPECT_EQ(f.store->loads, loads + 1);
    EXPECT_TRUE(f.controller->isReady());
}

TEST(AccountSessionController, ARestoreThatDecidesFirstWinsOverTheFirstLook)
{
    ControllerFixture f(QStringLiteral("RT-0"), true);
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthServiceError::invalidGrant);
    f.controller->restoreIfNeeded();
    ASSERT_EQ(f.store->heldLoads.size(), 2u);
    const auto firstLook = f.store->heldLoads.front();
    f.store->heldLoads.pop_front();
    f.store->releaseLoad(); // the restore's read
    settle();
    ASSERT_EQ(f.kind(), Kind::signedOut);
    f.store->token = QStringLiteral("RT-0"); // what the first look saw
    firstLook();
    EXPECT_FALSE(f.controller->hasStoredSessionCandidate());
    EXPECT_TRUE(f.controller->hasAnsweredCandidateRead());
}

TEST(AccountSessionController, HandsOutTheCachedTokenUntilSixtySecondsAreLeft)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    f.makeReady();
    const int loads = f.store->loads;
    f.now = f.now.addSecs(3600 - 61);
    const auto fresh = f.token();
    ASSERT_TRUE(fresh && fresh->hasValue());
    EXPECT_EQ(fresh->value(), QStringLiteral("AT-1"));
    EXPECT_EQ(f.store->loads, loads);
    EXPECT_EQ(f.oauth->refreshTokens.size(), 1u);

    f.now = f.now.addSecs(1); // exactly 60 s left
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-2", "RT-2", 3600 });
    const auto renewed = f.token();
    ASSERT_TRUE(renewed && renewed->hasValue());
    EXPECT_EQ(renewed->value(), QStringLiteral("AT-2"));
    EXPECT_EQ(f.oauth->refreshTokens.back(), QStringLiteral("RT-1"));
    EXPECT_EQ(f.store->token, QStringLiteral("RT-2"));
    EXPECT_TRUE(f.controller->isReady());
}

TEST(AccountSessionController, ConcurrentCallersShareOneRefreshAndOneBootstrap)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    f.makeReady();
    f.now = f.now.addSecs(3590);
    const std::size_t bootstraps = f.bootstrap->accessTokens.size();
    std::vector<AccountResult<QString>> results;
    for (int i = 0; i < 3; ++i)
        f.controller->accessToken([&](AccountResult<QString> r) { results.push_back(r); });
    settle();
    ASSERT_EQ(f.oauth->pendingRefreshes.size(), 1u);
    EXPECT_TRUE(f.controller->hasAccessTokenRefreshTask());
    f.oauth->finishRefresh(OAuthTokens { "AT-2", "RT-2", 3600 });
    settle();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) {
        ASSERT_TRUE(r.hasValue());
        EXPECT_EQ(r.value(), QStringLiteral("AT-2"));
    }
    EXPECT_EQ(f.bootstrap->accessTokens.size(), bootstraps + 1);
    EXPECT_FALSE(f.controller->hasAccessTokenRefreshTask());
}

TEST(AccountSessionController, TokenRequestsOutsideAReadySessionAreUnavailable)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    settle();
    EXPECT_EQ(tokenError(f.token()), AccountAccessTokenError::unavailable); // restoring
    f.controller->signIn();
    EXPECT_EQ(tokenError(f.token()), AccountAccessTokenError::unavailable); // signing in
    f.controller->cancelSignIn();
    EXPECT_EQ(tokenError(f.token()), AccountAccessTokenError::unavailable); // signed out
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(AccountTransportError {});
    f.controller->retry(AccountSessionFailure::sessionRestore);
    settle();
    ASSERT_EQ(f.kind(), Kind::failed);
    EXPECT_EQ(tokenError(f.token()), AccountAccessTokenError::unavailable);
    EXPECT_EQ(f.oauth->refreshTokens.size(), 1u);

    const auto unconfigured = AccountSessionController::unconfigured();
    std::optional<AccountResult<QString>> result;
    unconfigured->accessToken([&](AccountResult<QString> r) { result = r; });
    EXPECT_EQ(tokenError(result), AccountAccessTokenError::unavailable);
    EXPECT_FALSE(unconfigured->isConfigured());
}

TEST(AccountSessionController, EachRefreshFailureHasItsErrorAndSession)
{
    struct Case {
        const char* name;
        int loadStatus;
        bool tokenStored;
        std::optional<AccountError> refreshError;
        int saveStatus;
        bool bootstrapFails;
        AccountAccessTokenError error;
        Kind kindAfter;
    };
    const Case cases[] = {
        { "read fails", 4, true, std::nullopt, 0, false, AccountAccessTokenError::refreshFailed,
            Kind::ready },
        { "nothing stored", 0, false, std::nullopt, 0, false, AccountAccessTokenError::unavailable,
            Kind::ready },
        { "grant rejected", 0, true, AccountError(OAuthServiceError::invalidGrant), 0, false,
            AccountAccessTokenError::unavailable, Kind::signedOut },
        { "transport", 0, true, AccountError(AccountTransportError {}), 0, false,
            AccountAccessTokenError::refreshFailed, Kind::ready },
        { "save fails", 0, true, std::nullopt, 9, false, AccountAccessTokenError::refreshFailed,
            Kind::ready },
        { "bootstrap fails", 0, true, std::nullopt, 0, true, AccountAccessTokenError::refreshFailed,
            Kind::ready },
    };
    for (const Case& c : cases) {
        ControllerFixture f(QStringLiteral("RT-0"));
        f.makeReady();
        f.now = f.now.addSecs(3590);
        f.store->loadStatus = c.loadStatus;
        if (!c.tokenStored)
            f.store->token.reset();
        f.store->saveStatus = c.saveStatus;
        if (c.bootstrapFails)
            f.bootstrap->failure = AccountTransportError {};
        f.oauth->refreshAnswer = c.refreshError
            ? AccountResult<OAuthTokens>(*c.refreshError)
            : AccountResult<OAuthTokens>(OAuthTokens { "AT-2", "RT-2", 3600 });
        EXPECT_EQ(tokenError(f.token()), c.error) << c.name;
        EXPECT_EQ(f.kind(), c.kindAfter) << c.name;
        EXPECT_FALSE(f.controller->hasAccessTokenRefreshTask()) << c.name;
        if (c.kindAfter == Kind::signedOut) {
            EXPECT_FALSE(f.store->token) << c.name;
            EXPECT_FALSE(f.controller->profile()) << c.name;
            EXPECT_FALSE(f.controller->hasStoredSessionCandidate());
        }
        if (c.bootstrapFails) {
            EXPECT_EQ(f.store->token, QStringLiteral("RT-2")); // rotated before the bootstrap
        }
    }

    // After a transport failure the next call tries again.
    ControllerFixture f(QStringLiteral("RT-0"));
    f.makeReady();
    f.now = f.now.addSecs(3590);
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(AccountTransportError {});
    EXPECT_EQ(tokenError(f.token()), AccountAccessTokenError::refreshFailed);
    f.oauth->refreshAnswer = AccountResult<OAuthTokens>(OAuthTokens { "AT-3", "RT-3", 3600 });
    const auto again = f.token();
    ASSERT_TRUE(again && again->hasValue());
    EXPECT_EQ(again->value(), QStringLiteral("AT-3"));
}

TEST(AccountSessionController, ASignInDuringARefreshMakesItsTokensUnavailableAndUnsaved)
{
    ControllerFixture f(QStringLiteral("RT-0"));
    f.makeReady();
    f.now = f.now.addSecs(3590);
    std::optional<AccountResult<QString>> result;
    f.controller->accessToken([&](AccountResult<QString> r) { result = r; });
    settle();
    ASSERT_EQ(f.oauth->pendingRefreshes.size(), 1u);
    const int saves = f.store->saves;
    f.controller->signIn();
    EXPECT_FALSE(f.controller->hasAccessTokenRefreshTask());
    f.oauth->finishRefresh(OAuthTokens { "AT-2", "RT-2", 3600 });
    settle();
    EXPECT_EQ(tokenError(result), AccountAccessTokenError::unavailable);
    EXPECT_EQ(f.store->saves, saves);
    EXPECT_EQ(f.store->token, QStringLiteral("RT-1"));
    EXPECT_EQ(f.kind(), Kind::signingIn);
}

TEST(AccountSessionController, TheTokensLifetimeCountsFromTheEndOfTheBootstrap)
{
    ControllerFixture f;
    settle();
    f.bootstrap->hold = true;
    f.controller->signIn();
    f.oauth->finishAuthorization(OAuthTokens { "AT-1", "RT-1", 3600 });
    f.now = f.now.addSecs(500); // a slow bootstrap
    f.bootstrap->release();
    settle();
    ASSERT_TRUE(f.controller->isReady());
    const int loads = f.store->loads;
    f.now = f.now.addSecs(3539);
    const auto cached = f.token();
    ASSERT_TRUE(cached && cached->hasValue());
    EXPECT_EQ(cached->value(), QStringLiteral("AT-1"));
    EXPECT_EQ(f.store->loads, loads);
    f.now = f.now.addSecs(1);
    f.controller->accessToken([](AccountResult<QString>) {});
    settle();
    EXPECT_EQ(f.store->loads, loads + 1);
}

TEST(AccountSessionController, TheUnconfiguredBuildHasNoSignIn)
{
    const auto controller = AccountSessionController::unconfigured();
    controller->signIn();
    controller->restoreIfNeeded();
    controller->retry(AccountSessionFailure::sessionRestore);
    EXPECT_EQ(controller->phase(), AccountSessionPhase::signedOut());
    EXPECT_FALSE(controller->shouldShowMainInterface());
}

} // namespace

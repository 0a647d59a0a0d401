#include "app/account/AccountSessionController.h"

#include "app/account/AccountClients.h"
#include "app/account/AccountConfiguration.h"
#include "app/account/AccountHttp.h"
#include "app/account/AccountLogging.h"
#include "app/account/ClerkOAuthService.h"
#include "app/account/KeychainAccountCredentialStore.h"

#include <QPointer>

namespace {

void call(const std::function<void()>& done)
{
    if (done)
        done();
}

AccountSessionPhase phaseAfterAuthorizationFailure(OAuthServiceError error)
{
    switch (error) {
    case OAuthServiceError::invalidCallback:
    case OAuthServiceError::stateMismatch:
    case OAuthServiceError::authorizationDenied:
        return AccountSessionPhase::failed(AccountSessionFailure::browserLogin);
    case OAuthServiceError::invalidGrant:
    case OAuthServiceError::rejected:
        return AccountSessionPhase::failed(AccountSessionFailure::tokenExchange);
    case OAuthServiceError::authorizationCancelled:
        return AccountSessionPhase::signedOut();
    }
    return AccountSessionPhase::failed(AccountSessionFailure::browserLogin);
}

bool isInvalidGrant(const AccountError& error)
{
    const OAuthServiceError* oauth = accountErrorAs<OAuthServiceError>(error);
    return oauth && *oauth == OAuthServiceError::invalidGrant;
}

} // namespace

AccountSessionController::AccountSessionController(QObject* parent)
    : QObject(parent)
{
    m_phase = AccountSessionPhase::signedOut();
    m_candidateReadAnswered = true;
}

AccountSessionController::AccountSessionController(Collaborators collaborators, Clock now, QObject* parent)
    : QObject(parent)
    , m_configured(true)
    , m_collaborators(std::move(collaborators))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    QPointer<AccountSessionController> self(this);
    m_collaborators.credentialStore->loadRefreshToken([self](AccountResult<std::optional<QString>> stored) {
        if (!self)
            return;
        self->m_candidateReadAnswered = true;
        // A restore or sign-in that has already decided wins over this first look.
        if (!self->m_candidateSetByOperation)
            self->setHasStoredSessionCandidate(stored.hasValue() && stored->has_value());
        Q_EMIT self->stateChanged();
    });
}

AccountSessionController::~AccountSessionController() = default;

std::unique_ptr<AccountSessionController> AccountSessionController::unconfigured()
{
    return std::unique_ptr<AccountSessionController>(new AccountSessionController(nullptr));
}

std::unique_ptr<AccountSessionController> AccountSessionController::live(
    const std::optional<AccountConfiguration>& configuration)
{
    if (!configuration)
        return unconfigured();
    // The bootstrap has a manager of its own that keeps nothing between calls.
    static QNetworkAccessManager* bootstrapSession = AccountHttp::makeEphemeralManager(nullptr);
    Collaborators collaborators;
    collaborators.oauth = std::make_unique<ClerkOAuthService>(
        configuration->oauth, AccountHttp::sharedManager(), &ClerkOAuthService::openWithDesktop);
    collaborators.bootstrapClient
        = std::make_unique<URLSessionAccountBootstrapClient>(configuration->bootstrapURL, *bootstrapSession);
    collaborators.credentialStore = std::make_unique<KeychainAccountCredentialStore>();
    collaborators.profileClient = std::make_unique<URLSessionAccountProfileClient>(
        configuration->userInfoURL, AccountHttp::sharedManager());
    return std::make_unique<AccountSessionController>(
        std::move(collaborators), [] { return QDateTime::currentDateTimeUtc(); });
}

AccountSessionController& AccountSessionController::shared()
{
    static AccountSessionController* controller = live(AccountConfiguration::live()).release();
    return *controller;
}

template <typename T> void AccountSessionController::noteKeyring(const AccountResult<T>& result)
{
    const KeychainCredentialError* keychain
        = result ? nullptr : accountErrorAs<KeychainCredentialError>(result.error());
    const bool unavailable = keychain && keychain->keyringUnavailable;
    if (unavailable == m_keyringUnavailable)
        return;
    m_keyringUnavailable = unavailable;
    Q_EMIT stateChanged();
}

bool AccountSessionController::shouldShowMainInterface() const
{
    if (isReady())
        return true;
    return m_phase.kind == AccountSessionPhase::Kind::restoring && m_hasStoredSessionCandidate;
}

void AccountSessionController::setPhase(AccountSessionPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
    Q_EMIT stateChanged();
}

void AccountSessionController::setProfile(std::optional<AccountProfile> profile)
{
    if (m_profile == profile)
        return;
    m_profile = std::move(profile);
    Q_EMIT profileChanged();
    Q_EMIT stateChanged();
}

void AccountSessionController::setHasStoredSessionCandidate(bool value)
{
    if (m_hasStoredSessionCandidate == value)
        return;
    m_hasStoredSessionCandidate = value;
    Q_EMIT hasStoredSessionCandidateChanged();
    Q_EMIT stateChanged();
}

void AccountSessionController::restoreIfNeeded(Done done)
{
    if (!m_configured || m_hasAttemptedRestore) {
        call(done);
        return;
    }
    m_hasAttemptedRestore = true;
    restore(std::move(done));
}

void AccountSessionController::restore(Done done)
{
    const std::uint64_t generation = m_sessionGeneration;
    setProfile(std::nullopt);
    QPointer<AccountSessionController> self(this);
    m_collaborators.credentialStore->loadRefreshToken(
        [self, generation, done](AccountResult<std::optional<QString>> stored) {
            if (!self)
                return;
            if (self->m_sessionGeneration != generation)
                return call(done);
            self->m_candidateSetByOperation = true;
            self->noteKeyring(stored);
            if (!stored) {
                self->setHasStoredSessionCandidate(false);
                self->setPhase(AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
                return call(done);
            }
            if (!stored->has_value()) {
                self->setHasStoredSessionCandidate(false);
                self->setPhase(AccountSessionPhase::signedOut());
                return call(done);
            }
            self->m_collaborators.oauth->refresh(
                **stored, [self, generation, done](AccountResult<OAuthTokens> tokens) {
                    if (!self)
                        return;
                    if (self->m_sessionGeneration != generation)
                        return call(done);
                    if (tokens)
                        return self->complete(*tokens, std::nullopt, done);
                    if (isInvalidGrant(tokens.error()))
                        return self->invalidateSession(done);
                    self->setHasStoredSessionCandidate(false);
                    self->setPhase(AccountSessionPhase::failed(AccountSessionFailure::sessionRestore));
                    call(done);
                });
        });
}

void AccountSessionController::signIn(Done done)
{
    if (!m_configured || m_phase.kind == AccountSessionPhase::Kind::signingIn) {
        call(done);
        return;
    }
    renewGeneration();
    m_accessTokenRefreshTask.reset();
    const std::uint64_t generation = m_sessionGeneration;
    setProfile(std::nullopt);
    setPhase(AccountSessionPhase::signingIn());
    qCInfo(accountAuthenticationLog, "sign_in_started");
    QPointer<AccountSessionController> self(this);
    m_collaborators.oauth->authorize([self, generation, done](AccountResult<OAuthTokens> tokens) {
        if (!self)
            return;
        if (self->m_sessionGeneration != generation)
            return call(done);
        if (tokens) {
            qCInfo(accountAuthenticationLog, "browser_authorization_completed");
            return self->complete(*tokens, std::nullopt, done);
        }
        if (const OAuthServiceError* oauth = accountErrorAs<OAuthServiceError>(tokens.error())) {
            self->setPhase(phaseAfterAuthorizationFailure(*oauth));
            qCCritical(accountAuthenticationLog, "browser_authorization_failed category=%s",
                qPrintable(diagnosticCategory(*oauth)));
        } else {
            self->setPhase(AccountSessionPhase::failed(AccountSessionFailure::browserLogin));
            qCCritical(accountAuthenticationLog, "browser_authorization_failed category=unexpected");
        }
        call(done);
    });
}

void AccountSessionController::cancelSignIn()
{
    if (m_phase.kind != AccountSessionPhase::Kind::signingIn)
        return;
    // Renewed first: the service may end the waiting authorization before it returns,
    // and that ending must find the sign-in already abandoned.
    renewGeneration();
    m_collaborators.oauth->cancelAuthorization();
    setPhase(AccountSessionPhase::signedOut());
}

void AccountSessionController::complete(
    const OAuthTokens& tokens, std::optional<QDateTime> receivedAt, Done done)
{
    const std::uint64_t generation = m_sessionGeneration;
    m_pendingTokens = PendingTokens { tokens, receivedAt.value_or(m_now()) };
    QPointer<AccountSessionController> self(this);
    const auto failBootstrap = [](AccountSessionController* controller) {
        controller->m_candidateSetByOperation = true;
        controller->setHasStoredSessionCandidate(false);
        controller->setPhase(AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap));
        qCCritical(accountAuthenticationLog, "account_bootstrap_failed");
    };
    m_collaborators.bootstrapClient->bootstrap(tokens.accessToken,
        [self, generation, tokens, receivedAt, done, failBootstrap](AccountResult<AccountIdentity> identity) {
            if (!self)
                return;
            if (self->m_sessionGeneration != generation)
                return call(done);
            if (!identity) {
                failBootstrap(self);
                return call(done);
            }
            const AccountIdentity confirmed = *identity;
            self->m_collaborators.credentialStore->saveRefreshToken(tokens.refreshToken,
                [self, generation, tokens, receivedAt, confirmed, done, failBootstrap](AccountStatus saved) {
                    if (!self)
                        return;
                    if (self->m_sessionGeneration != generation)
                        return call(done);
                    self->noteKeyring(saved);
                    if (!saved) {
                        failBootstrap(self);
                        return call(done);
                    }
                    self->m_candidateSetByOperation = true;
                    self->setHasStoredSessionCandidate(true);
                    self->m_pendingTokens.reset();
                    // The credential is in place before observers of the phase ask for it.
                    self->m_accessCredential = self->credential(tokens, receivedAt);
                    self->setPhase(AccountSessionPhase::ready(confirmed));
                    qCInfo(accountAuthenticationLog, "account_bootstrap_completed");
                    self->loadProfile(tokens.accessToken, confirmed.accountID);
                    call(done);
                });
        });
}

void AccountSessionController::invalidateSession(Done done)
{
    renewGeneration();
    m_accessTokenRefreshTask.reset();
    const std::uint64_t generation = m_sessionGeneration;
    QPointer<AccountSessionController> self(this);
    m_collaborators.credentialStore->deleteRefreshToken([self, generation, done](AccountStatus) {
        // A failed deletion changes nothing: the session ends all the same.
        if (!self)
            return;
        if (self->m_sessionGeneration != generation)
            return call(done);
        self->m_candidateSetByOperation = true;
        self->setHasStoredSessionCandidate(false);
        self->m_pendingTokens.reset();
        self->m_accessCredential.reset();
        self->setProfile(std::nullopt);
        self->setPhase(AccountSessionPhase::signedOut());
        call(done);
    });
}

void AccountSessionController::loadProfile(const QString& accessToken, const QUuid& accountID)
{
    if (!m_collaborators.profileClient)
        return;
    QPointer<AccountSessionController> self(this);
    m_collaborators.profileClient->loadProfile(
        accessToken, [self, accountID](AccountResult<AccountProfile> profile) {
            if (!self)
                return;
            if (!self->isReady() || self->m_phase.identity.accountID != accountID)
                return;
            self->setProfile(profile ? std::optional<AccountProfile>(*profile) : std::nullopt);
        });
}

void AccountSessionController::retry(AccountSessionFailure failure, Done done)
{
    if (!m_configured) {
        call(done);
        return;
    }
    switch (failure) {
    case AccountSessionFailure::browserLogin:
    case AccountSessionFailure::tokenExchange:
        signIn(std::move(done));
        return;
    case AccountSessionFailure::accountBootstrap:
    case AccountSessionFailure::sessionRestore:
        setPhase(AccountSessionPhase::restoring());
        if (m_pendingTokens)
            retryBootstrap(std::move(done));
        else
            restore(std::move(done));
        return;
    }
}

void AccountSessionController::retryBootstrap(Done done)
{
    const PendingTokens pending = *m_pendingTokens;
    const qint64 leftMilliseconds = m_now().msecsTo(pending.receivedAt.addSecs(pending.tokens.expiresIn));
    if (leftMilliseconds > refreshMarginSeconds * 1000) {
        complete(pending.tokens, pending.receivedAt, std::move(done));
        return;
    }
    // The pending access token is about to expire: renew it with the pending refresh token.
    const std::uint64_t generation = m_sessionGeneration;
    QPointer<AccountSessionController> self(this);
    m_collaborators.oauth->refresh(
        pending.tokens.refreshToken, [self, generation, done](AccountResult<OAuthTokens> tokens) {
            if (!self)
                return;
            if (self->m_sessionGeneration != generation)
                return call(done);
            if (tokens)
                return self->complete(*tokens, std::nullopt, done);
            if (isInvalidGrant(tokens.error()))
                return self->invalidateSession(done);
            self->setPhase(AccountSessionPhase::failed(AccountSessionFailure::accountBootstrap));
            call(done);
        });
}

void AccountSessionController::handleAuthorizationCallback(const QString& url, Done done)
{
    if (!m_configured) {
        call(done);
        return;
    }
    m_collaborators.oauth->handleAuthorizationCallback(url, std::move(done));
}

AccountSessionController::AccessCredential AccountSessionController::credential(
    const OAuthTokens& tokens, std::optional<QDateTime> receivedAt) const
{
    // Counted from now, after the bootstrap returned; a retried bootstrap counts from the
    // moment the tokens arrived.
    const QDateTime from = receivedAt.value_or(m_now());
    const QDateTime expiresAt = from.addSecs(tokens.expiresIn);
    return AccessCredential { tokens.accessToken, expiresAt, expiresAt.toMSecsSinceEpoch() };
}

void AccountSessionController::accessToken(AccountCallback<QString> done)
{
    if (!isReady() || !m_accessCredential) {
        done(AccountAccessTokenError::unavailable);
        return;
    }
    if (m_accessCredential->expiresAtMilliseconds - m_now().toMSecsSinceEpoch()
        > refreshMarginSeconds * 1000) {
        done(m_accessCredential->token);
        return;
    }
    if (m_accessTokenRefreshTask) {
        m_accessTokenRefreshTask->waiters.push_back(std::move(done));
        return;
    }
    auto task = std::make_shared<RefreshTask>();
    m_accessTokenRefreshTask = task;
    const std::uint64_t generation = m_sessionGeneration;
    QPointer<AccountSessionController> self(this);
    task->waiters.push_back([self, task, generation, done = std::move(done)](AccountResult<QString> token) {
        const bool current = self && self->m_sessionGeneration == generation;
        if (current && self->m_accessTokenRefreshTask == task)
            self->m_accessTokenRefreshTask.reset();
        if (token && !current)
            done(AccountAccessTokenError::unavailable);
        else
            done(token);
    });
    refreshAccessToken([task](AccountResult<QString> token) {
        // The refresh's own error passes as it is; anything else is a failed refresh.
        AccountResult<QString> answer = token;
        if (!token && !accountErrorAs<AccountAccessTokenError>(token.error()))
            answer = AccountResult<QString>(AccountAccessTokenError::refreshFailed);
        const std::vector<AccountCallback<QString>> waiters = std::move(task->waiters);
        task->waiters.clear();
        for (const auto& waiter : waiters)
            waiter(answer);
    });
}

void AccountSessionController::refreshAccessToken(AccountCallback<QString> done)
{
    const std::uint64_t generation = m_sessionGeneration;
    QPointer<AccountSessionController> self(this);
    const auto unavailable = [done] { done(AccountAccessTokenError::unavailable); };
    const auto failed = [done] { done(AccountAccessTokenError::refreshFailed); };
    m_collaborators.credentialStore->loadRefreshToken(
        [self, generation, done, unavailable, failed](AccountResult<std::optional<QString>> stored) {
            if (!self || self->m_sessionGeneration != generation)
                return unavailable();
            if (!stored)
                return failed();
            if (!stored->has_value())
                return unavailable();
            self->m_collaborators.oauth->refresh(
                **stored, [self, generation, done, unavailable, failed](AccountResult<OAuthTokens> tokens) {
                    if (!self)
                        return unavailable();
                    if (!tokens) {
                        if (!isInvalidGrant(tokens.error()))
                            return failed();
                        if (self->m_sessionGeneration != generation)
                            return unavailable();
                        return self->invalidateSession(unavailable);
                    }
                    if (self->m_sessionGeneration != generation)
                        return unavailable();
                    const OAuthTokens fresh = *tokens;
                    self->m_collaborators.credentialStore->saveRefreshToken(fresh.refreshToken,
                        [self, generation, fresh, done, unavailable, failed](AccountStatus saved) {
                            if (!self || self->m_sessionGeneration != generation)
                                return unavailable();
                            if (!saved)
                                return failed();
                            self->m_candidateSetByOperation = true;
                            self->setHasStoredSessionCandidate(true);
                            self->m_collaborators.bootstrapClient->bootstrap(fresh.accessToken,
                                [self, generation, fresh, done, unavailable, failed](
                                    AccountResult<AccountIdentity> identity) {
                                    if (!identity)
                                        return failed();
                                    if (!self || self->m_sessionGeneration != generation)
                                        return unavailable();
                                    self->m_accessCredential = self->credential(fresh, std::nullopt);
                                    if (self->m_phase.identity != *identity)
                                        self->setProfile(std::nullopt);
                                    self->setPhase(AccountSessionPhase::ready(*identity));
                                    done(fresh.accessToken);
                                });
                        });
                });
        });
}

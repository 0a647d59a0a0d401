#pragma once

#include "app/account/AccountServices.h"

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AccountConfiguration;

// The signed-in session of the program: the browser sign-in, the launch restore from the
// stored refresh token, the bootstrap that confirms the account, the profile, and the
// access-token source every online client asks. Main thread only; every operation copies
// the session generation before it waits and drops what comes back once the generation
// has moved on.
class AccountSessionController : public QObject, public AccountAccessTokenProviding {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Done = std::function<void()>;

    struct Collaborators {
        std::unique_ptr<OAuthServicing> oauth;
        std::unique_ptr<AccountBootstrapServing> bootstrapClient;
        std::unique_ptr<AccountCredentialStoring> credentialStore;
        std::unique_ptr<AccountProfileServing> profileClient; // optional
    };

    // A refresh starts once the cached token has this many seconds left or fewer.
    static constexpr std::int64_t refreshMarginSeconds = 60;

    // Reads the credential store once to learn whether a session is likely stored.
    AccountSessionController(Collaborators collaborators, Clock now, QObject* parent = nullptr);
    // A build without account settings: no sign-in, every token request is unavailable.
    static std::unique_ptr<AccountSessionController> unconfigured();
    // The live collaborators over the build's configuration (unconfigured without one).
    static std::unique_ptr<AccountSessionController> live(
        const std::optional<AccountConfiguration>& configuration);
    // The process's controller, made by live() on first use.
    static AccountSessionController& shared();
    ~AccountSessionController() override;

    bool isConfigured() const { return m_configured; }
    const AccountSessionPhase& phase() const { return m_phase; }
    const std::optional<AccountProfile>& profile() const { return m_profile; }
    bool hasStoredSessionCandidate() const { return m_hasStoredSessionCandidate; }
    // The construction's read of the credential store has answered.
    bool hasAnsweredCandidateRead() const { return m_candidateReadAnswered; }
    bool isReady() const { return m_phase.isReady(); }
    bool shouldShowMainInterface() const;
    // The last keyring call failed because the desktop's keyring is missing or locked.
    bool isKeyringUnavailable() const { return m_keyringUnavailable; }

    void restoreIfNeeded(Done done = {});
    void signIn(Done done = {});
    void cancelSignIn();
    void retry(AccountSessionFailure failure, Done done = {});
    void handleAuthorizationCallback(const QString& url, Done done = {});

    void accessToken(AccountCallback<QString> done) override;

    bool hasAccessTokenRefreshTask() const { return bool(m_accessTokenRefreshTask); }
    bool hasPendingTokens() const { return m_pendingTokens.has_value(); }

Q_SIGNALS:
    void phaseChanged();
    void profileChanged();
    void hasStoredSessionCandidateChanged();
    // After any of the above, and when the construction's read answers.
    void stateChanged();

private:
    // Remembers whether a keyring call failed for want of a usable keyring.
    template <typename T> void noteKeyring(const AccountResult<T>& result);
    struct AccessCredential {
        QString token;
        QDateTime expiresAt;
        qint64 expiresAtMilliseconds = 0; // the same moment, compared on every request
    };
    struct PendingTokens {
        OAuthTokens tokens;
        QDateTime receivedAt;
    };
    struct RefreshTask {
        std::vector<AccountCallback<QString>> waiters;
    };

    AccountSessionController(QObject* parent);

    void restore(Done done);
    void complete(const OAuthTokens& tokens, std::optional<QDateTime> receivedAt, Done done);
    void invalidateSession(Done done);
    void loadProfile(const QString& accessToken, const QUuid& accountID);
    void retryBootstrap(Done done);
    void refreshAccessToken(AccountCallback<QString> done);
    AccessCredential credential(const OAuthTokens& tokens, std::optional<QDateTime> receivedAt) const;

    void renewGeneration() { ++m_sessionGeneration; }
    void setPhase(AccountSessionPhase phase);
    void setProfile(std::optional<AccountProfile> profile);
    void setHasStoredSessionCandidate(bool value);

    bool m_keyringUnavailable = false;
    bool m_configured = false;
    AccountSessionPhase m_phase = AccountSessionPhase::restoring();
    std::optional<AccountProfile> m_profile;
    bool m_hasStoredSessionCandidate = false;
    bool m_candidateReadAnswered = false;
    bool m_candidateSetByOperation = false;

    Collaborators m_collaborators;
    Clock m_now;
    bool m_hasAttemptedRestore = false;
    std::optional<PendingTokens> m_pendingTokens;
    std::optional<AccessCredential> m_accessCredential;
    std::shared_ptr<RefreshTask> m_accessTokenRefreshTask;
    std::uint64_t m_sessionGeneration = 0;
};

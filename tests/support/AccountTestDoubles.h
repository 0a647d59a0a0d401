#pragma once

// Stand-ins for the session controller's collaborators. Each answers later on the event
// loop (like the real ones), or holds its answer until the test releases it.

#include "app/account/AccountServices.h"

#include <QCoreApplication>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace AccountTestDoubles {

inline void later(std::function<void()> work)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

// Runs the event loop until nothing queued is left.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One refresh token per store, kept in memory; statuses other than 0 make a call fail.
class InMemoryAccountCredentialStore : public AccountCredentialStoring {
public:
    std::optional<QString> token;
    int loadStatus = 0;
    int saveStatus = 0;
    int deleteStatus = 0;
    // Whether a failing call says the desktop's keyring is missing or locked.
    bool keyringUnavailable = false;
    int loads = 0;
    int saves = 0;
    int deletes = 0;
    // While set, loads wait in `heldLoads` until the test answers them.
    bool holdLoads = false;
    std::deque<std::function<void()>> heldLoads;

    void loadRefreshToken(AccountCallback<std::optional<QString>> done) override
    {
        ++loads;
        auto answer = [this, done] {
            if (loadStatus != 0)
                done(KeychainCredentialError { loadStatus, keyringUnavailable });
            else
                done(token);
        };
        if (holdLoads)
            heldLoads.push_back(answer);
        else
            later(answer);
    }
    void releaseLoad()
    {
        auto answer = heldLoads.front();
        heldLoads.pop_front();
        answer();
    }
    void saveRefreshToken(const QString& value, AccountCallback<AccountNothing> done) override
    {
        ++saves;
        later([this, value, done] {
            if (saveStatus != 0)
                return done(KeychainCredentialError { saveStatus, keyringUnavailable });
            token = value;
            done(AccountNothing {});
        });
    }
    void deleteRefreshToken(AccountCallback<AccountNothing> done) override
    {
        ++deletes;
        later([this, done] {
            if (deleteStatus != 0)
                return done(KeychainCredentialError { deleteStatus });
            token.reset();
            done(AccountNothing {});
        });
    }
};

// Holds every authorization and refresh until the test answers; a scripted refresh
// answer is given out at once (on the loop) instead.
class FakeOAuthService : public OAuthServicing {
public:
    int authorizeCalls = 0;
    int cancelCalls = 0;
    std::vector<QString> refreshTokens;
    std::vector<QString> callbacks;
    AccountCallback<OAuthTokens> pendingAuthorization;
    std::deque<AccountCallback<OAuthTokens>> pendingRefreshes;
    std::optional<AccountResult<OAuthTokens>> refreshAnswer;

    void authorize(AccountCallback<OAuthTokens> done) override
    {
        ++authorizeCalls;
        pendingAuthorization = std::move(done);
    }
    void finishAuthorization(AccountResult<OAuthTokens> result)
    {
        auto done = std::move(pendingAuthorization);
        pendingAuthorization = nullptr;
        done(result);
    }
    void handleAuthorizationCallback(const QString& url, std::function<void()> done) override
    {
        callbacks.push_back(url);
        if (done)
            later(done);
    }
    void refresh(const QString& refreshToken, AccountCallback<OAuthTokens> done) override
    {
        refreshTokens.push_back(refreshToken);
        if (refreshAnswer)
            later([done, answer = *refreshAnswer] { done(answer); });
        else
            pendingRefreshes.push_back(std::move(done));
    }
    void finishRefresh(AccountResult<OAuthTokens> result)
    {
        auto done = pendingRefreshes.front();
        pendingRefreshes.pop_front();
        done(result);
    }
    void cancelAuthorization() override
    {
        ++cancelCalls;
        if (pendingAuthorization)
            finishAuthorization(OAuthServiceError::authorizationCancelled);
    }
};

// Answers with `identity` (or `failure`) on the loop, or holds while `hold` is set.
class FakeBootstrapClient : public AccountBootstrapServing {
public:
    std::vector<QString> accessTokens;
    std::optional<AccountIdentity> identity
        = AccountIdentity { QUuid("{4c1e3a52-7d2b-4f0a-9a61-2f1c9b7e0d11}") };
    std::optional<AccountError> failure;
    bool hold = false;
    std::deque<std::function<void()>> held;
    std::function<void()> whileRunning; // runs when the call arrives

    void bootstrap(const QString& accessToken, AccountCallback<AccountIdentity> done) override
    {
        accessTokens.push_back(accessToken);
        if (whileRunning)
            whileRunning();
        auto answer = [this, done] {
            if (failure)
                done(*failure);
            else
                done(*identity);
        };
        if (hold)
            held.push_back(answer);
        else
            later(answer);
    }
    void release()
    {
        auto answer = held.front();
        held.pop_front();
        answer();
    }
};

class FakeProfileClient : public AccountProfileServing {
public:
    std::vector<QString> accessTokens;
    std::optional<AccountProfile> profile = AccountProfile { QStringLiteral("mei@example.org") };
    std::deque<AccountCallback<AccountProfile>> held;
    bool hold = false;

    void loadProfile(const QString& accessToken, AccountCallback<AccountProfile> done) override
    {
        accessTokens.push_back(accessToken);
        if (hold) {
            held.push_back(std::move(done));
            return;
        }
        later([this, done] {
            if (profile)
                done(*profile);
            else
                done(AccountProfileError::rejected);
        });
    }
};

} // namespace AccountTestDoubles

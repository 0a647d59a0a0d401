#pragma once

#include "core/ivra/IvraTurn.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AccountAccessTokenProviding;

// The bearer token of one request, asked on the turn's thread; blocks until it has an
// answer, the turn is cancelled or the deadline passes. None: no usable token.
class IvraCredentialSource {
public:
    virtual ~IvraCredentialSource() = default;
    virtual std::optional<QString> token(IvraTurnCancellation& cancellation, QDeadlineTimer deadline) = 0;
    // Whether a request could carry a token now (main thread); false: every turn would fail.
    virtual bool canAuthenticate() const = 0;
};

// A token read from the local configuration.
class StaticIvraCredentialSource final : public IvraCredentialSource {
public:
    explicit StaticIvraCredentialSource(QString token)
        : m_token(std::move(token))
    {
    }
    std::optional<QString> token(IvraTurnCancellation&, QDeadlineTimer) override { return m_token; }
    bool canAuthenticate() const override { return !m_token.trimmed().isEmpty(); }

private:
    QString m_token;
};

// The signed-in account's token. The provider lives on the main thread: it is asked by a
// queued call to `mainThread` and its answer comes back by a queued call, so the main
// thread never waits for the turn's thread.
class AccountIvraCredentialSource final : public IvraCredentialSource {
public:
    // `signedIn` says whether the account has a session (none: the provider alone decides).
    AccountIvraCredentialSource(
        AccountAccessTokenProviding* provider, QObject* mainThread, std::function<bool()> signedIn = {});
    std::optional<QString> token(IvraTurnCancellation& cancellation, QDeadlineTimer deadline) override;
    bool canAuthenticate() const override { return m_provider && (!m_signedIn || m_signedIn()); }

private:
    AccountAccessTokenProviding* m_provider;
    std::function<bool()> m_signedIn;
    QPointer<QObject> m_mainThread;
};

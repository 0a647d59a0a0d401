#pragma once

#include "core/ivra/IvraTurn.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QString>

#include <optional>

class AccountAccessTokenProviding;

// The bearer token of one request, asked on the turn's thread; blocks until it has an
// answer, the turn is cancelled or the deadline passes. None: no usable token.
class IvraCredentialSource {
public:
    virtual ~IvraCredentialSource() = default;
    virtual std::optional<QString> token(IvraTurnCancellation& cancellation, QDeadlineTimer deadline) = 0;
};

// A token read from the local configuration.
class StaticIvraCredentialSource final : public IvraCredentialSource {
public:
    explicit StaticIvraCredentialSource(QString token)
        : m_token(std::move(token))
    {
    }
    std::optional<QString> token(IvraTurnCancellation&, QDeadlineTimer) override { return m_token; }

private:
    QString m_token;
};

// The signed-in account's token. The provider lives on the main thread: it is asked by a
// queued call to `mainThread` and its answer comes back by a queued call, so the main
// thread never waits for the turn's thread.
class AccountIvraCredentialSource final : public IvraCredentialSource {
public:
    AccountIvraCredentialSource(AccountAccessTokenProviding* provider, QObject* mainThread);
    std::optional<QString> token(IvraTurnCancellation& cancellation, QDeadlineTimer deadline) override;

private:
    AccountAccessTokenProviding* m_provider;
    QPointer<QObject> m_mainThread;
};

#include "app/ivra/IvraCredentialSource.h"

#include "app/account/AccountServices.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

// Shared by the waiting turn thread and the main thread's answer.
struct TokenExchange {
    std::mutex mutex;
    QObject* waiter = nullptr; // lives on the turn thread while it waits; null once it stopped
    std::optional<QString> token;
    bool answered = false;
};

} // namespace

AccountIvraCredentialSource::AccountIvraCredentialSource(
    AccountAccessTokenProviding* provider, QObject* mainThread, std::function<bool()> signedIn)
    : m_provider(provider)
    , m_signedIn(std::move(signedIn))
    , m_mainThread(mainThread)
{
}

std::optional<QString> AccountIvraCredentialSource::token(IvraTurnCancellation& cancellation, QDeadlineTimer deadline)
{
    if (!m_provider || cancellation.isCancelled())
        return std::nullopt;
    QEventLoop loop;
    QObject waiter;
    auto exchange = std::make_shared<TokenExchange>();
    exchange->waiter = &waiter;
    AccountAccessTokenProviding* provider = m_provider;

    const bool asked = QMetaObject::invokeMethod(
        m_mainThread.data(),
        [provider, exchange] {
            try {
                provider->accessToken([exchange](AccountResult<QString> result) {
                    std::lock_guard lock(exchange->mutex);
                    if (result)
                        exchange->token = *result;
                    exchange->answered = true;
                    if (exchange->waiter)
                        QMetaObject::invokeMethod(exchange->waiter, [] { }, Qt::QueuedConnection);
                });
            } catch (...) {
                std::lock_guard lock(exchange->mutex);
                exchange->answered = true;
                if (exchange->waiter)
                    QMetaObject::invokeMethod(exchange->waiter, [] { }, Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
    if (!asked) {
        std::lock_guard lock(exchange->mutex);
        exchange->waiter = nullptr;
        return std::nullopt;
    }

    // Every answer, cancellation or time-out arrives as an event on this thread; the loop
    // looks at the exchange after each one.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &waiter, [&timedOut] { timedOut = true; });
    QObject::connect(&cancellation, &IvraTurnCancellation::cancelled, &waiter, [] { });
    if (!deadline.isForever())
        timer.start(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 1 << 30)));
    while (true) {
        {
            std::lock_guard lock(exchange->mutex);
            if (exchange->answered || cancellation.isCancelled() || timedOut) {
                exchange->waiter = nullptr;
                return exchange->answered && !cancellation.isCancelled() ? exchange->token : std::nullopt;
            }
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

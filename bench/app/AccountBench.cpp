#include "BenchCoreApplication.h"

#include "../../tests/support/GnomeKeyringSession.h"
#include "app/account/AccountSessionController.h"
#include "app/account/KeychainAccountCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QCoreApplication& application() { return benchCoreApplication(); }

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Collaborators that answer at once on the loop: enough to reach a ready session.
class Store : public AccountCredentialStoring {
public:
    void loadRefreshToken(AccountCallback<std::optional<QString>> done) override
    {
        QTimer::singleShot(0, [done] { done(std::optional<QString>(QStringLiteral("RT"))); });
    }
    void saveRefreshToken(const QString&, AccountCallback<AccountNothing> done) override
    {
        QTimer::singleShot(0, [done] { done(AccountNothing {}); });
    }
    void deleteRefreshToken(AccountCallback<AccountNothing> done) override { done(AccountNothing {}); }
};

class OAuth : public OAuthServicing {
public:
    void authorize(AccountCallback<OAuthTokens> done) override { done(OAuthServiceError::rejected); }
    void handleAuthorizationCallback(const QString&, std::function<void()> done) override { done(); }
    void refresh(const QString&, AccountCallback<OAuthTokens> done) override
    {
        QTimer::singleShot(0, [done] { done(OAuthTokens { "AT", "RT2", 3600 }); });
    }
    void cancelAuthorization() override { }
};

class Bootstrap : public AccountBootstrapServing {
public:
    void bootstrap(const QString&, AccountCallback<AccountIdentity> done) override
    {
        QTimer::singleShot(0, [done] { done(AccountIdentity { QUuid::createUuid() }); });
    }
};

// A fresh token costs a comparison of dates: no store, no network, no event loop.
void AccountAccessTokenFresh(benchmark::State& state)
{
    application();
    AccountSessionController::Collaborators c;
    c.oauth = std::make_unique<OAuth>();
    c.bootstrapClient = std::make_unique<Bootstrap>();
    c.credentialStore = std::make_unique<Store>();
    AccountSessionController controller(std::move(c), [] { return QDateTime::currentDateTimeUtc(); });
    controller.restoreIfNeeded();
    settle();
    if (!controller.isReady()) {
        state.SkipWithError("session not ready");
        return;
    }
    qsizetype length = 0;
    for (auto _ : state)
        controller.accessToken([&length](AccountResult<QString> token) { length += token.value().size(); });
    benchmark::DoNotOptimize(length);
}
BENCHMARK(AccountAccessTokenFresh)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// One read of the refresh token from gnome-keyring on a bus of the benchmark's own.
void SecretServiceRead(benchmark::State& state)
{
    application();
    // Stopped when the benchmark process ends.
    struct Bus {
        QProcess daemon;
        Bus()
        {
            daemon.start(QStringLiteral("dbus-daemon"),
                { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
            daemon.waitForStarted(5000);
            QByteArray address;
            while (!address.contains('\n') && daemon.waitForReadyRead(5000))
                address += daemon.readAllStandardOutput();
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        }
        ~Bus()
        {
            daemon.kill();
            daemon.waitForFinished(2000);
        }
    };
    static Bus bus;
    GnomeKeyringSession keyring;
    if (!keyring.start()) {
        state.SkipWithError("gnome-keyring-daemon did not start");
        return;
    }
    KeychainAccountCredentialStore store(
        QStringLiteral("app.pallamo.bench"), QStringLiteral("refresh-token"));
    bool saved = false;
    store.saveRefreshToken(QStringLiteral("bench-token"), [&](AccountStatus) { saved = true; });
    while (!saved)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        store.loadRefreshToken([&](AccountResult<std::optional<QString>>) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        state.counters["median_ms"] = times[times.size() / 2];
}
BENCHMARK(SecretServiceRead)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

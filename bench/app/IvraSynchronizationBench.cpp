// One synchronization of the shell with the companion (four events, each followed by the
// receipt pass and one publication) when nothing has changed, with 3,000 receipts stored.
// The counter "writes" must stay 0.

#include "app/ivra/IvraRuntime.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The real repository, counting receipt writes.
class CountingRepository final : public IvraSessionRepository {
public:
    explicit CountingRepository(std::shared_ptr<SQLiteZedeRiviRepository> real)
        : inner(std::move(real))
    {
    }
    std::shared_ptr<SQLiteZedeRiviRepository> inner;
    int writes = 0;
    std::vector<IvraConversation> loadIvraConversations() override { return inner->loadIvraConversations(); }
    std::vector<IvraInvitationReceipt> loadIvraInvitationReceipts() override { return inner->loadIvraInvitationReceipts(); }
    std::vector<IvraMessage> loadIvraMessages(const QUuid& id) override { return inner->loadIvraMessages(id); }
    void createIvraConversation(const IvraConversation& c, const IvraMessage& m) override { inner->createIvraConversation(c, m); }
    void appendIvraUserMessage(const IvraMessage& m) override { inner->appendIvraUserMessage(m); }
    void recoverInterruptedIvraTurns() override { inner->recoverInterruptedIvraTurns(); }
    void markIvraTurnPending(const QUuid& c, const QUuid& t) override { inner->markIvraTurnPending(c, t); }
    void completeIvraTurn(const QUuid& c, const QUuid& t, const IvraMessage& m) override { inner->completeIvraTurn(c, t, m); }
    void markIvraTurnUnavailable(const QUuid& c, const QUuid& t, IvraTurnErrorCategory k) override
    {
        inner->markIvraTurnUnavailable(c, t, k);
    }
    void renameIvraConversation(const QUuid& id, const QString& t, const QDateTime& at) override
    {
        inner->renameIvraConversation(id, t, at);
    }
    void deleteIvraConversation(const QUuid& id) override { inner->deleteIvraConversation(id); }
    void clearIvraConversations() override { inner->clearIvraConversations(); }
    void saveIvraInvitationReceipt(const IvraInvitationReceipt& r) override
    {
        ++writes;
        inner->saveIvraInvitationReceipt(r);
    }
    void clearAllIvraData() override { inner->clearAllIvraData(); }
};

void IvraSynchronizationWithNothingChanged(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    QTemporaryDir folder;
    auto real = std::make_shared<SQLiteZedeRiviRepository>(folder.filePath(QStringLiteral("pallamo.sqlite")));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1741140000000, Qt::UTC);
    // 3,000 receipts of earlier days, every kind, mostly closed.
    for (int i = 0; i < 3000; ++i) {
        const QString day = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i / 12 % 28, 2, 10, QLatin1Char('0'));
        QString key;
        switch (i % 4) {
        case 0: key = QStringLiteral("pending-review:%1:%2").arg(day).arg(1 + i / 336); break;
        case 1: key = QStringLiteral("daily-review:%1#%2").arg(day).arg(i); break;
        case 2: key = QStringLiteral("weekly-feedback:%1#%2").arg(day).arg(i); break;
        default: key = QStringLiteral("turn-ready:%1:%2").arg(QUuid::createUuid().toString()).arg(i); break;
        }
        real->saveIvraInvitationReceipt({ { key }, key.section(u':', 0, 0),
            i % 5 == 0 ? IvraInvitationReceiptDisposition::presented : IvraInvitationReceiptDisposition::dismissed, at });
    }
    auto repository = std::make_shared<CountingRepository>(real);
    IvraRuntime::Dependencies d;
    d.repository = repository;
    IvraRuntime runtime(std::move(d));
    const std::vector<IvraRuntimeEvent> events {
        { IvraRuntimeEvent::SurfaceChanged { { IvraSurfaceContext::Kind::zedeRivi, QStringLiteral("2025-03-05"), false } } },
        { IvraRuntimeEvent::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 4 } },
        { IvraRuntimeEvent::DailyReviewAvailability { QStringLiteral("2025-03-05"), false } },
        { IvraRuntimeEvent::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), false } },
    };
    // The first synchronization presents today's invitation; the measured ones change nothing.
    for (const auto& event : events)
        runtime.send(event);
    repository->writes = 0;
    for (auto _ : state) {
        for (const auto& event : events)
            runtime.send(event);
        benchmark::DoNotOptimize(runtime.projection());
    }
    state.counters["writes"] = repository->writes;
    state.counters["receipts"] = double(real->loadIvraInvitationReceipts().size());
}
BENCHMARK(IvraSynchronizationWithNothingChanged)->Unit(benchmark::kMicrosecond);

} // namespace

#pragma once

#include "app/ivra/IvraRuntime.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QSemaphore>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

// What the runtime tests share: a turn adapter whose answers a test scripts and releases,
// a repository over a real database file whose calls can be made to fail, and identifiers
// drawn from a counter.
namespace IvraRuntimeTestSupport {

// Answers each turn with the next scripted outcome; with `holds` set, only once released.
class ScriptedTurnAdapter final : public IvraTurnAdapter {
public:
    std::vector<IvraTurnOutcome> outcomes;
    bool holds = false;

    IvraTurnOutcome respond(const IvraTurnRequest& request, IvraTurnCancellation&) override
    {
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        if (holds)
            gate.acquire();
        std::lock_guard lock(mutex);
        if (outcomes.empty())
            return IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable);
        IvraTurnOutcome next = outcomes.front();
        outcomes.erase(outcomes.begin());
        return next;
    }
    void release() { gate.release(); }
    std::vector<IvraTurnRequest> seen()
    {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    std::mutex mutex;
    std::vector<IvraTurnRequest> requests;
    QSemaphore gate;
};

// The real repository, each call of which can be made to throw.
class FailingRepository final : public IvraSessionRepository {
public:
    explicit FailingRepository(std::shared_ptr<SQLiteZedeRiviRepository> real)
        : inner(std::move(real))
    {
    }
    std::shared_ptr<SQLiteZedeRiviRepository> inner;
    bool failWrites = false;
    bool failLoads = false;
    bool failReceipts = false;
    int receiptWrites = 0;

    std::vector<IvraConversation> loadIvraConversations() override { check(failLoads); return inner->loadIvraConversations(); }
    std::vector<IvraInvitationReceipt> loadIvraInvitationReceipts() override
    {
        check(failLoads);
        return inner->loadIvraInvitationReceipts();
    }
    std::vector<IvraMessage> loadIvraMessages(const QUuid& id) override { check(failLoads); return inner->loadIvraMessages(id); }
    void createIvraConversation(const IvraConversation& c, const IvraMessage& m) override
    {
        check(failWrites);
        inner->createIvraConversation(c, m);
    }
    void appendIvraUserMessage(const IvraMessage& m) override { check(failWrites); inner->appendIvraUserMessage(m); }
    void recoverInterruptedIvraTurns() override { check(failWrites); inner->recoverInterruptedIvraTurns(); }
    void markIvraTurnPending(const QUuid& c, const QUuid& t) override { check(failWrites); inner->markIvraTurnPending(c, t); }
    void completeIvraTurn(const QUuid& c, const QUuid& t, const IvraMessage& m) override
    {
        check(failWrites);
        inner->completeIvraTurn(c, t, m);
    }
    void markIvraTurnUnavailable(const QUuid& c, const QUuid& t, IvraTurnErrorCategory k) override
    {
        check(failWrites);
        inner->markIvraTurnUnavailable(c, t, k);
    }
    void renameIvraConversation(const QUuid& id, const QString& title, const QDateTime& at) override
    {
        check(failWrites);
        inner->renameIvraConversation(id, title, at);
    }
    void deleteIvraConversation(const QUuid& id) override { check(failWrites); inner->deleteIvraConversation(id); }
    void clearIvraConversations() override { check(failWrites); inner->clearIvraConversations(); }
    void saveIvraInvitationReceipt(const IvraInvitationReceipt& r) override
    {
        check(failWrites || failReceipts);
        ++receiptWrites;
        inner->saveIvraInvitationReceipt(r);
    }
    void clearAllIvraData() override { check(failWrites); inner->clearAllIvraData(); }

private:
    static void check(bool fail)
    {
        if (fail)
            throw PersistenceError::sqlite(QStringLiteral("disk I/O error"));
    }
};

// Identifiers 1, 2, 3, ... in the last group, so a test can say which was drawn when.
inline QUuid numbered(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

} // namespace IvraRuntimeTestSupport

#pragma once

#include "core/ivra/IvraTurn.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QThread;

// The one thread the companion's turns run on, with its own network manager. `start` hands
// a turn to the adapter there; the outcome comes back by a queued call on the worker's own
// thread, never before `start` returns. The calling thread never waits for a turn.
class IvraTurnWorker : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const IvraTurnRequest& request, const IvraTurnOutcome& outcome)>;

    explicit IvraTurnWorker(std::shared_ptr<IvraTurnAdapter> adapter, QObject* parent = nullptr);
    // Cancels what runs and joins the thread, waiting 1 s at most.
    ~IvraTurnWorker() override;

    void start(IvraTurnRequest request, Done done);
    // Every started turn that has not answered yet ends `cancelled` (or with what it had).
    void cancel();
    bool isBusy() const { return !m_active.empty(); }

    // The network manager of the calling thread when it is a worker's thread; else null.
    static QNetworkAccessManager* threadNetwork();

private:
    struct Mailbox;
    class Thread;

    std::shared_ptr<IvraTurnAdapter> m_adapter;
    std::shared_ptr<Mailbox> m_mailbox;
    Thread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives on the worker's thread
    std::vector<std::shared_ptr<IvraTurnCancellation>> m_active;
};

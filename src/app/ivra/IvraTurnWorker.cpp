#include "app/ivra/IvraTurnWorker.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QThread>

#include <mutex>

Q_LOGGING_CATEGORY(ivraTurnLog, "com.rostelm.keltari.ivra-turns")

namespace {
thread_local QNetworkAccessManager* workerNetwork = nullptr;
}

// The worker object as the turn thread may reach it: null once the worker is gone.
struct IvraTurnWorker::Mailbox {
    std::mutex mutex;
    IvraTurnWorker* worker = nullptr;
};

class IvraTurnWorker::Thread final : public QThread {
protected:
    void run() override
    {
        QNetworkAccessManager network;
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        workerNetwork = &network;
        exec();
        workerNetwork = nullptr;
    }
};

IvraTurnWorker::IvraTurnWorker(std::shared_ptr<IvraTurnAdapter> adapter, QObject* parent)
    : QObject(parent)
    , m_adapter(adapter ? std::move(adapter) : std::make_shared<UnavailableIvraTurnAdapter>())
    , m_mailbox(std::make_shared<Mailbox>())
    , m_thread(new Thread)
    , m_context(new QObject)
{
    m_mailbox->worker = this;
    m_thread->setObjectName(QStringLiteral("IvraTurns"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

IvraTurnWorker::~IvraTurnWorker()
{
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->worker = nullptr;
    }
    cancel();
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(1000))) {
        delete m_context;
        delete m_thread;
        return;
    }
    // A turn stuck below the network layer: leave the thread to end with the process rather
    // than destroy it while it runs.
    qCWarning(ivraTurnLog) << "turn thread did not stop within 1 s";
}

QNetworkAccessManager* IvraTurnWorker::threadNetwork()
{
    return workerNetwork;
}

void IvraTurnWorker::start(IvraTurnRequest request, Done done)
{
    auto cancellation = std::make_shared<IvraTurnCancellation>();
    m_active.push_back(cancellation);
    qCInfo(ivraTurnLog).noquote() << "turn started turn=" + request.turnID.toString(QUuid::WithoutBraces)
            + " messages=" + QString::number(request.messages.size());
    QMetaObject::invokeMethod(
        m_context,
        [adapter = m_adapter, mailbox = m_mailbox, request = std::move(request), cancellation,
            done = std::move(done)]() mutable {
            IvraTurnOutcome outcome = IvraTurnOutcome::unavailable(IvraTurnErrorCategory::unknown);
            try {
                outcome = adapter->respond(request, *cancellation);
            } catch (...) {
                // An adapter never throws; one that does still ends its turn.
            }
            std::lock_guard lock(mailbox->mutex);
            if (!mailbox->worker)
                return;
            QMetaObject::invokeMethod(
                mailbox->worker,
                [worker = mailbox->worker, request = std::move(request), outcome = std::move(outcome), cancellation,
                    done = std::move(done)] {
                    std::erase(worker->m_active, cancellation);
                    const auto category = outcome.category();
                    qCInfo(ivraTurnLog).noquote() << "turn finished turn=" + request.turnID.toString(QUuid::WithoutBraces)
                            + " outcome=" + (category ? Json::enumName(*category) : QStringLiteral("completed"))
                            + " sources="
                            + QString::number(outcome.completion() ? outcome.completion()->sources.size() : 0);
                    if (done)
                        done(request, outcome);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void IvraTurnWorker::cancel()
{
    for (const auto& cancellation : m_active)
        cancellation->cancel();
}

#pragma once

#include "app/account/AccountServices.h"
#include "core/ivra/IvraContractRecords.h"
#include "core/ivra/IvraPlanRecords.h"
#include "core/ivra/IvraTransportChecks.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <mutex>

// What the client tests share: a valid answer to whatever turn request arrives, and sinks
// and token sources that record how they were used.
namespace IvraTestSupport {

inline QJsonObject bodyOf(const LoopbackHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A turn answer that every check accepts, citing `sourceIds` in one fact segment.
inline QByteArray answerTo(const LoopbackHttpServer::Request& request, const QStringList& sourceIds = {},
    const QString& text = QStringLiteral("你今天主要在写作。"))
{
    const QJsonObject body = bodyOf(request);
    QJsonArray ids;
    for (const QString& id : sourceIds)
        ids.append(id);
    const QJsonObject answer { { "requestId", body.value("requestId") }, { "turnId", body.value("turnId") },
        { "source", "onlineAI" },
        { "segments", QJsonArray { QJsonObject { { "kind", "fact" }, { "text", text }, { "sourceIds", ids } } } },
        { "navigation", QJsonArray() },
        { "provenance", QJsonObject { { "routeVersion", "ivra-turns-v1" }, { "modelVersion", "model-a" } } } };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

inline LoopbackHttpServer::Answer okAnswer(const LoopbackHttpServer::Request& request, const QStringList& sourceIds = {})
{
    return LoopbackHttpServer::Answer::json(200, answerTo(request, sourceIds));
}

class CountingSink final : public IvraClientDiagnosticsSink {
public:
    void record(const IvraClientTurnDiagnostic& diagnostic) override
    {
        std::lock_guard lock(mutex);
        recorded.push_back(diagnostic);
    }
    std::vector<IvraClientTurnDiagnostic> all()
    {
        std::lock_guard lock(mutex);
        return recorded;
    }

private:
    std::mutex mutex;
    std::vector<IvraClientTurnDiagnostic> recorded;
};

// The account as the main thread knows it: answers with `token`, or fails without one;
// counts the threads it was asked on.
class MainThreadAccount final : public AccountAccessTokenProviding {
public:
    std::optional<QString> token;
    int calls = 0;
    bool askedOnItsThread = true;
    void accessToken(AccountCallback<QString> done) override
    {
        ++calls;
        askedOnItsThread = askedOnItsThread && QThread::currentThread() == thread;
        if (token)
            done(*token);
        else
            done(AccountAccessTokenError::unavailable);
    }
    QThread* thread = QThread::currentThread();
};

} // namespace IvraTestSupport

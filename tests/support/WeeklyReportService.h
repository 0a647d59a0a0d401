#pragma once

#include "app/online/OnlineClients.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <utility>
#include <vector>

// A stand-in weekly report service on a loopback port: each component request is answered
// from `replies` (status, the component's part of the answer, a delay), echoing the request's
// identity, so answers can be released in any order. `client()` is a real weekly report
// client pointed at it. Never shipped.
class WeeklyReportService {
public:
    struct Reply {
        int status = 200;
        QJsonObject part; // e.g. {"insights": [...]}
        int delayMilliseconds = 0;
        bool never = false;
    };
    static inline const QString path = QStringLiteral("/v1/weekly-feedback/reports");

    WeeklyReportService()
    {
        server.setResponder("POST", path, [this](const LoopbackHttpServer::Request& request) {
            const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            const QString component = sent.value(QStringLiteral("component")).toString();
            const Reply reply = replies.count(component) ? replies.at(component) : Reply {};
            QJsonObject root = reply.part;
            root.insert(QStringLiteral("requestId"), sent.value(QStringLiteral("requestId")));
            root.insert(QStringLiteral("generationBatchId"), sent.value(QStringLiteral("generationBatchId")));
            root.insert(QStringLiteral("component"), component);
            root.insert(QStringLiteral("source"), QStringLiteral("onlineAI"));
            root.insert(QStringLiteral("provenance"),
                QJsonObject { { "routeVersion", "weekly-feedback-reports-v4" }, { "modelVersion", "m1" } });
            auto answer = LoopbackHttpServer::Answer::json(
                reply.status, reply.status == 200 ? QJsonDocument(root).toJson(QJsonDocument::Compact) : QByteArray("{}"));
            answer.delayMilliseconds = reply.delayMilliseconds;
            answer.never = reply.never;
            return answer;
        });
        // The configuration's suggestion endpoint; the report path is its sibling.
        for (const char* key : { "PALLAMO_AI_SUGGESTION_URL", "PALLAMO_AI_ENDPOINT", "PALLAMO_AI_TOKEN" }) {
            if (qEnvironmentVariableIsSet(key))
                m_saved.emplace_back(key, qgetenv(key));
            qunsetenv(key);
        }
        qputenv("PALLAMO_AI_ENDPOINT", QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())).toEncoded());
        qputenv("PALLAMO_AI_TOKEN", "static-token");
        m_client = OnlineClients::makeWeeklyFeedbackReportClient();
    }
    ~WeeklyReportService()
    {
        qunsetenv("PALLAMO_AI_ENDPOINT");
        qunsetenv("PALLAMO_AI_TOKEN");
        for (const auto& [key, value] : m_saved)
            qputenv(key, value);
    }

    std::shared_ptr<WeeklyFeedbackReportClient> client() const { return m_client; }
    std::vector<QJsonObject> sent() const
    {
        std::vector<QJsonObject> bodies;
        for (const auto& request : server.requestsTo(path))
            bodies.push_back(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    static QJsonObject section(const char* headline, const char* body)
    {
        return QJsonObject { { "headline", QString::fromUtf8(headline) }, { "body", QString::fromUtf8(body) } };
    }
    static QJsonObject insights(std::initializer_list<std::pair<const char*, const char*>> items)
    {
        QJsonArray list;
        for (const auto& [headline, body] : items) {
            QJsonObject insight = section(headline, body);
            insight.insert(QStringLiteral("kind"), QStringLiteral("observation"));
            list.append(insight);
        }
        return QJsonObject { { "insights", list } };
    }
    static QJsonObject overall(const char* headline, const char* body)
    {
        return QJsonObject { { "overallView", section(headline, body) } };
    }
    static QJsonObject suggestions(std::initializer_list<std::pair<const char*, const char*>> items)
    {
        QJsonArray list;
        for (const auto& [text, rationale] : items)
            list.append(QJsonObject { { "text", QString::fromUtf8(text) }, { "rationale", QString::fromUtf8(rationale) } });
        return QJsonObject { { "suggestions", list } };
    }

    LoopbackHttpServer server;
    std::map<QString, Reply> replies;

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    std::shared_ptr<WeeklyFeedbackReportClient> m_client;
};

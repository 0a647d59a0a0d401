#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for tests of online clients: answers are set per
// method and path (the path without its query), each with a status, headers, a body and
// an optional delay; several answers for one route are given out in turn, the last one
// repeating. Every request is recorded with its headers in arrival order. Never shipped.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Answer {
        int status = 200;
        Headers headers;
        QByteArray body;
        int delayMilliseconds = 0;
        // Holds the connection open without ever answering.
        bool never = false;

        static Answer json(int status, const QByteArray& body);
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        Headers headers;
        QByteArray body;

        QString path() const;
        // The first header of that name, compared without case.
        std::optional<QByteArray> header(const QByteArray& name) const;
        // Header names in the order sent, lower-cased.
        QList<QByteArray> headerNames() const;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    void setAnswer(const QByteArray& method, const QString& path, Answer answer);
    void setAnswers(const QByteArray& method, const QString& path, std::vector<Answer> answers);
    // Answers each request to the path from what it carries; takes the place of set answers.
    using Responder = std::function<Answer(const Request&)>;
    void setResponder(const QByteArray& method, const QString& path, Responder responder);

    const std::vector<Request>& requests() const { return m_requests; }
    std::vector<Request> requestsTo(const QString& path) const;
    // Processes events until `count` requests have arrived or `timeoutMilliseconds` passed.
    bool waitForRequests(std::size_t count, int timeoutMilliseconds = 5000);
    // Answers written so far (a delayed one once its delay is over), and the wait for them.
    std::size_t answered() const { return m_answered; }
    bool waitForAnswers(std::size_t count, int timeoutMilliseconds = 20000);

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer* m_server = nullptr;
    std::map<std::pair<QByteArray, QString>, std::vector<Answer>> m_answers;
    std::map<std::pair<QByteArray, QString>, std::size_t> m_served;
    std::map<std::pair<QByteArray, QString>, Responder> m_responders;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::vector<Request> m_requests;
    std::size_t m_answered = 0;
};

#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::json(int status, const QByteArray& body)
{
    Answer answer;
    answer.status = status;
    answer.headers = { { "Content-Type", "application/json" } };
    answer.body = body;
    return answer;
}

QString LoopbackHttpServer::Request::path() const
{
    const qsizetype query = target.indexOf('?');
    return QString::fromLatin1(query < 0 ? target : target.left(query));
}

std::optional<QByteArray> LoopbackHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QList<QByteArray> LoopbackHttpServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers)
        names.append(header.first.toLower());
    return names;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            m_buffers[socket];
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const { return m_server->serverPort(); }

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::setAnswer(const QByteArray& method, const QString& path, Answer answer)
{
    setAnswers(method, path, { std::move(answer) });
}

void LoopbackHttpServer::setAnswers(
    const QByteArray& method, const QString& path, std::vector<Answer> answers)
{
    m_answers[{ method, path }] = std::move(answers);
    m_served[{ method, path }] = 0;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QString& path) const
{
    std::vector<Request> found;
    for (const Request& request : m_requests) {
        if (request.path() == path)
            found.push_back(request);
    }
    return found;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= count;
}

bool LoopbackHttpServer::waitForAnswers(std::size_t count, int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (m_answered < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_answered >= count;
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.push_back(request);
        Q_EMIT requestReceived();
        respond(socket, request);
    }
}

void LoopbackHttpServer::setResponder(const QByteArray& method, const QString& path, Responder responder)
{
    m_responders[std::make_pair(method, path)] = std::move(responder);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const Request& request)
{
    const auto key = std::make_pair(request.method, request.path());
    Answer answer;
    const auto found = m_answers.find(key);
    if (const auto responder = m_responders.find(key); responder != m_responders.end()) {
        answer = responder->second(request);
    } else if (found == m_answers.end() || found->second.empty()) {
        answer.status = 404;
    } else {
        std::size_t& served = m_served[key];
        answer = found->second[std::min(served, found->second.size() - 1)];
        ++served;
    }
    if (answer.never)
        return;
    QByteArray text
        = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    text += answer.body;
    QPointer<QTcpSocket> target(socket);
    const auto send = [this, target, text] {
        if (target) {
            target->write(text);
            target->flush();
        }
        ++m_answered;
    };
    if (answer.delayMilliseconds > 0)
        QTimer::singleShot(answer.delayMilliseconds, this, send);
    else
        send();
}

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <utility>

// Serves small HTML pages on a loopback address, each with the title `title` gives for its
// path, for the browser tests that look for a page by its title. Never shipped.
class LoopbackPageServer {
public:
    using Title = std::function<QByteArray(const QByteArray& path)>;

    explicit LoopbackPageServer(
        Title title, QByteArray body = "page", const QHostAddress& address = QHostAddress::LocalHost)
        : m_title(std::move(title))
        , m_body(std::move(body))
    {
        m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Answered once the whole request head is in.
                    const QByteArray request = socket->peek(4096);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
                    const QByteArray page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>"
                        + m_title(path) + "</title></head><body style=\"background:#fff\">" + m_body
                        + "</body></html>";
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    Title m_title;
    QByteArray m_body;
    QTcpServer m_server;
};
